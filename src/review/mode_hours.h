// The mode at the hours the licence gives (47 CFR 73.1560(a)(2)): with a [schedule] in the profile and a
// mode column in the log, every run of rows on the air in a mode other than the one the hour requires.
// A run starts at its first row in the wrong mode and ends at the first row in the right one (or off the
// air), so a change made one reading late shows as that reading's minutes.
#pragma once

#include <string>
#include <vector>

#include "logs/log_reader.h"
#include "logs/schedule.h"
#include "review/review.h"

namespace review {

struct wrong_mode_run {
    moment start, end;
    std::string logged, required;
    double minutes() const { return static_cast<double>(end.utc - start.utc) / 60; }
};

struct mode_hours_report {
    bool checked = false;    // a schedule and a mode column: the logged mode is compared
    bool scheduled = false;  // a schedule without a mode column: it gave each row's mode
    std::vector<wrong_mode_run> runs;
};

class mode_hours {
public:
    explicit mode_hours(const logs::station_profile& profile);
    void add(const logs::log_row& row);
    mode_hours_report finish();

private:
    void close(moment end);

    const logs::station_profile& profile_;
    logs::schedule_clock clock_;
    bool open_ = false;
    int logged_ = 0, required_ = 0;
    wrong_mode_run run_;
    moment last_;
    mode_hours_report r_;
};

}  // namespace review
