#include "review/f_drift.h"

#include <algorithm>

#include "rule/rule.h"

namespace review {

f_drift::f_drift(const logs::station_profile& profile, rule::method how)
    : profile_(profile), measured_(how != rule::method::indirect), values_(profile.modes.size()),
      figures_(profile.modes.size()) {
    for (std::size_t m = 0; m < profile.modes.size(); ++m) {
        figures_[m].mode = profile.modes[m].name;
        figures_[m].has_profile_f = profile.modes[m].has_f;
        figures_[m].profile_f = profile.modes[m].f;
    }
}

void f_drift::add(const logs::log_row& row) {
    if (!measured_ || row.what != logs::log_row::kind::reading || !(row.r.dc_input_kw > 0)) return;
    auto m = static_cast<std::size_t>(row.mode);
    double f = row.r.f;
    f_figures& fig = figures_[m];
    fig.lowest = fig.readings ? std::min(fig.lowest, f) : f;
    fig.highest = fig.readings ? std::max(fig.highest, f) : f;
    ++fig.readings;
    if (rule::f_above_plain(f)) ++fig.above_0_99;
    values_[m].push_back(f);
}

// The median as a person takes it: the middle value, or the mean of the two middle ones.
std::vector<f_figures> f_drift::finish() {
    std::vector<f_figures> out;
    for (std::size_t m = 0; m < figures_.size(); ++m) {
        std::vector<double>& v = values_[m];
        if (v.empty()) continue;
        auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        std::nth_element(v.begin(), middle, v.end());
        double median = *middle;
        if (v.size() % 2 == 0) median = (*std::max_element(v.begin(), middle) + median) / 2;
        f_figures fig = figures_[m];
        fig.median = median;
        if (fig.has_profile_f) fig.change = median - fig.profile_f;
        out.push_back(std::move(fig));
        v.clear();
    }
    return out;
}

}  // namespace review
