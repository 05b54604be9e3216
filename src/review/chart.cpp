/*
 * Makes room when a reading falls past the last column: widened_to doubles the columns' width
 * until it fits, and halve merges neighbours in place.
 */
#include "review/chart.h"

#include <algorithm>

namespace review {

namespace {

chart::column merged(const chart::column& left, const chart::column& right) {
    // An empty column's zeros must not enter the minimum.
    if (right.readings == 0) return left;
    if (left.readings == 0) return right;
    // The later column's mode, offset and last_utc stand.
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
int chart::widened_to(std::int64_t utc) {
    std::int64_t c = 0;
    // At 2000 seconds, one-second columns give 1000, then 500.
    do {
        halve();
        c = (utc - origin_) >> width_shift_;
    } while (c >= columns);
    return static_cast<int>(c);
}

void chart::halve() {
    for (int i = 0; i < columns / 2; ++i)
        columns_[static_cast<std::size_t>(i)] =
            merged(columns_[static_cast<std::size_t>(2 * i)], columns_[static_cast<std::size_t>(2 * i + 1)]);
    // Emptied, or new readings would add to stale ones.
    std::fill(columns_.begin() + columns / 2, columns_.end(), column{});
    ++width_shift_;
    used_ = (used_ + 1) / 2;
}

}  // namespace review
