// A week of a two-mode station's log, one row a minute, with what a weekly review must find in it:
// an excursion of a single reading, one across midnight, one across the change from day to night, one
// above 105 %, a gap of 46 minutes, a dropout too short to be a gap, and half an hour off the air.
// The unit tests and the page's browser test (through review_week_log) read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "review/review.h"

namespace review_week {

// The station's clock: Central Standard Time, all week.
constexpr int offset = -6 * 3600;
// 2025-01-13T00:00-06:00, a Monday, and one row a minute for seven days.
constexpr std::int64_t first_utc = 1736748000;
constexpr int rows = 7 * 24 * 60;

struct row {
    std::int64_t utc;
    std::string mode;  // "day" from 06:00 to 18:00, else "night"
    review::sample::kind what;
    double percent;
};

std::vector<row> week();
// The rows as samples: within as the rule decides it, the powers of a 50 kW day and a 10 kW DA night.
std::vector<review::sample> samples(const std::vector<row>& rows);
review::report reviewed(std::int64_t gap_seconds = 0);

// UTC seconds of a time on the station's clock, "2025-01-14 10:15".
std::int64_t at(const char* local);

// The station's profile, and the week (or its first `days`) as the log its remote control writes: US
// dates and times on the station's clock in two columns, the pattern, the transmitter's state, the
// power in watts (empty where it dropped out), the plate volts in kV and amperes.
void write_profile(const std::string& path);
void write_log(const std::string& path, int days = 7);

}  // namespace review_week
