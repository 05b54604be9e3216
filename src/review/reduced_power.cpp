#include "review/reduced_power.h"

namespace review {

void reduced_power::start_day(std::int64_t date) {
    if (started_) close_day();
    started_ = true;
    date_ = date;
    readings_ = below_ = 0;
}

void reduced_power::close_day() {
    bool reduced = 2 * below_ > readings_;
    bool follows = run_.days > 0 && date_ == run_.from + run_.days;
    if (!reduced) {
        if (run_.days > 0) end_run(follows);
        return;
    }
    ++r_.reduced_days;
    if (run_.days > 0 && !follows) end_run(false);  // a day without readings came between
    if (run_.days == 0) run_.from = date_;
    ++run_.days;
    if (run_.days > r_.longest.days) r_.longest = run_;
}

void reduced_power::end_run(bool restored) {
    if (r_.longest.from == run_.from && r_.longest.days == run_.days) r_.longest.restored = restored;
    run_ = {};
}

reduced_power_report reduced_power::finish() {
    if (started_) close_day();
    started_ = false;
    r_.to_end = run_;  // what is still going on reaches the last day with readings
    return r_;
}

}  // namespace review
