#include "review/f_drift.h"

#include <algorithm>

#include "rule/rule.h"

namespace review {

namespace {

constexpr double f_step = 0.0001;
constexpr std::size_t f_steps = f_drift::f_steps;

// The step F falls in: from 0 up, a conversion cuts the fraction off as rounding down would.
std::size_t step_of(double f) {
    double step = f / f_step;
    return step <= 0 ? 0 : step >= static_cast<double>(f_steps) ? f_steps : static_cast<std::size_t>(step);
}

// The middle of a step: the median is told to three decimals, so it is never off by one of them but
// where the middle of a step and the F itself lie on either side of a rounding boundary.
double value_of(std::size_t step) { return (static_cast<double>(step) + 0.5) * f_step; }

}  // namespace

f_drift::f_drift(const logs::station_profile& profile, rule::method how)
    : measured_(how != rule::method::indirect), counts_(profile.modes.size()),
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
    counts_[m].add(step_of(f));
}

// The median as a person takes it: the middle value, or the mean of the two middle ones.
std::vector<f_figures> f_drift::finish() {
    std::vector<f_figures> out;
    for (std::size_t m = 0; m < figures_.size(); ++m) {
        f_figures fig = figures_[m];
        if (fig.readings == 0) continue;
        // The steps of the readings ranked n / 2 and (n + 1) / 2, counted from 1: one for an odd count.
        std::int64_t low_rank = (fig.readings + 1) / 2, high_rank = fig.readings / 2 + 1, seen = 0;
        double low = 0, high = 0;
        counts_[m].in_order([&](std::size_t step, std::int64_t here) {
            if (seen < low_rank && seen + here >= low_rank) low = value_of(step);
            if (seen + here >= high_rank) high = value_of(step);
            seen += here;
            return seen < high_rank;
        });
        fig.median = fig.readings % 2 ? low : (low + high) / 2;
        // Never outside what was read: one F alone is its own median.
        fig.median = std::clamp(fig.median, fig.lowest, fig.highest);
        if (fig.has_profile_f) fig.change = fig.median - fig.profile_f;
        out.push_back(std::move(fig));
    }
    return out;
}

}  // namespace review
