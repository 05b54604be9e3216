// The chart's data: a fixed number of columns over the log's time, each keeping the lowest and highest
// percent of the readings it covers. The width of a column starts at one second and doubles (two
// columns merged into one) whenever the log outgrows the columns, so the size never grows with the log
// and a single reading outside the band still shows as its column's lowest or highest.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace review {

class chart {
public:
    static constexpr int columns = 960;

    struct column {
        std::uint32_t readings = 0;
        float lowest = 0, highest = 0;
        int mode = -1;                             // the mode of its last reading
        int offset = 0;                            // the station's UTC offset at its last reading
        bool mode_change = false;                  // a reading in it runs in another mode than the one before
        std::int64_t first_utc = 0, last_utc = 0;  // its first and last reading
    };

    // Every row of the log, in time order: the first one fixes where the columns start.
    void at(std::int64_t utc) {
        if (started_) return;
        started_ = true;
        origin_ = utc;
    }
    void add_reading(std::int64_t utc, int offset, double percent, int mode) {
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

    bool started() const { return started_; }
    std::int64_t origin() const { return origin_; }
    std::int64_t seconds_per_column() const { return std::int64_t{1} << width_shift_; }
    // The columns up to the last one that holds a reading.
    int used() const { return used_; }
    const column& operator[](int i) const { return columns_[static_cast<std::size_t>(i)]; }

private:
    int column_of(std::int64_t utc) {
        std::int64_t c = (utc - origin_) >> width_shift_;
        return c < columns ? static_cast<int>(c) : widened_to(utc);
    }
    int widened_to(std::int64_t utc);
    void halve();

    bool started_ = false;
    std::int64_t origin_ = 0;
    int width_shift_ = 0;  // a column is 2^width_shift_ seconds wide, so its place takes no division
    int used_ = 0;
    int last_mode_ = -1;
    std::array<column, columns> columns_{};
};

}  // namespace review
