// Reduced power (47 CFR 73.1560(d)): a day at reduced power is a station day on which more than half of
// the usable readings were below 90 % of the authorized power, so that a dip of a few minutes does not
// start the clock. Days at reduced power in a row make a run; a day without a usable reading ends it,
// since nothing says the power was low then. The run that reaches the log's last day wants the FCC told
// by its 10th day, and a request to go on past its 30th.
#pragma once

#include <cstdint>

namespace review {

struct reduced_run {
    std::int64_t days = 0;  // 0: none
    std::int64_t from = 0;  // its first day, days since 1970-01-01
    bool restored = false;  // the day after it had normal power
    std::int64_t tenth_day() const { return from + 9; }
    std::int64_t thirtieth_day() const { return from + 29; }
    std::int64_t restored_on() const { return from + days; }
};

struct reduced_power_report {
    reduced_run to_end;             // the run that reaches the log's last day, if there is one
    reduced_run longest;            // the longest run (the first of equal ones)
    std::int64_t reduced_days = 0;  // every day at reduced power, in a run or not
};

class reduced_power {
public:
    // One usable reading: its station day, and whether it was below 90 %.
    void add(std::int64_t date, bool below) {
        if (!started_ || date != date_) start_day(date);
        ++readings_;
        if (below) ++below_;
    }
    reduced_power_report finish();

private:
    void start_day(std::int64_t date);
    void close_day();
    void end_run(bool restored);

    bool started_ = false;
    std::int64_t date_ = 0, readings_ = 0, below_ = 0;
    reduced_run run_;  // the run going on, up to the last day closed
    reduced_power_report r_;
};

}  // namespace review
