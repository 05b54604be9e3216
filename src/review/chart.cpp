#include "review/chart.h"

#include <algorithm>

namespace review {

namespace {

chart::column merged(const chart::column& left, const chart::column& right) {
    if (right.readings == 0) return left;
    if (left.readings == 0) return right;
    chart::column c = right;
    c.readings = left.readings + right.readings;
    c.lowest = std::min(left.lowest, right.lowest);
    c.highest = std::max(left.highest, right.highest);
    c.mode_change = left.mode_change || right.mode_change;
    c.first_utc = left.first_utc;
    return c;
}

}  // namespace

// Two columns become one until the instant falls within the columns.
int chart::column_of(std::int64_t utc) {
    std::int64_t c = (utc - origin_) >> width_shift_;
    while (c >= columns) {
        halve();
        c = (utc - origin_) >> width_shift_;
    }
    return static_cast<int>(c);
}

void chart::halve() {
    for (int i = 0; i < columns / 2; ++i)
        columns_[static_cast<std::size_t>(i)] =
            merged(columns_[static_cast<std::size_t>(2 * i)], columns_[static_cast<std::size_t>(2 * i + 1)]);
    std::fill(columns_.begin() + columns / 2, columns_.end(), column{});
    ++width_shift_;
    used_ = (used_ + 1) / 2;
}

void chart::add_reading(std::int64_t utc, int offset, double percent, int mode) {
    at(utc);
    int i = column_of(utc);
    column& c = columns_[static_cast<std::size_t>(i)];
    auto p = static_cast<float>(percent);
    if (c.readings == 0) {
        c.lowest = c.highest = p;
        c.first_utc = utc;
    } else {
        c.lowest = std::min(c.lowest, p);
        c.highest = std::max(c.highest, p);
    }
    ++c.readings;
    c.last_utc = utc;
    if (last_mode_ != -1 && mode != last_mode_) c.mode_change = true;
    c.mode = mode;
    c.offset = offset;
    last_mode_ = mode;
    used_ = std::max(used_, i + 1);
}

}  // namespace review
