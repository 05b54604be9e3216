#include "logs/schedule.h"

#include <algorithm>

#include "logs/local_time.h"
#include "text/numbers.h"

namespace logs {

namespace {

constexpr std::int64_t seconds_per_day = 86400;

}  // namespace

int schedule_clock::required_mode(std::int64_t utc) {
    const mode_schedule& s = profile_.schedule;
    if (!s.given) return -1;
    if (utc >= known_from_ && utc < known_to_) return known_mode_;
    int year = 0, month = 0, day = 0;
    civil_from_days(texts::floor_div(utc + profile_.zone.offset_at(utc), seconds_per_day), year, month, day);
    if (year != cached_year_) {
        // Daylight time only ever adds to the standard offset, in either hemisphere.
        int january = profile_.zone.offset_at(days_from_civil(year, 1, 1) * seconds_per_day);
        int july = profile_.zone.offset_at(days_from_civil(year, 7, 1) * seconds_per_day);
        standard_offset_ = january < july ? january : july;
        cached_year_ = year;
    }
    std::int64_t standard = utc + standard_offset_;
    std::int64_t days = texts::floor_div(standard, seconds_per_day);
    civil_from_days(days, year, month, day);
    auto minute = static_cast<int>((standard - days * seconds_per_day) / 60);
    const int rise = s.sunrise[month - 1], set = s.sunset[month - 1];
    bool daytime = minute >= rise && minute < set;
    // The same answer holds to the next sunrise or sunset of this standard day, or its end. Not kept
    // within three days of a new year, where the day on the clock may be in another year than this
    // one (and the year gives the standard offset).
    if ((month != 1 || day > 3) && (month != 12 || day < 29)) {
        const std::int64_t start = days * seconds_per_day - standard_offset_;
        const int from = minute < rise ? 0 : daytime ? rise : std::max(rise, set);
        const int to = minute < rise ? rise : daytime ? set : 24 * 60;
        known_from_ = start + from * std::int64_t{60};
        known_to_ = start + to * std::int64_t{60};
        known_mode_ = daytime ? s.day_mode : s.night_mode;
    }
    return daytime ? s.day_mode : s.night_mode;
}

}  // namespace logs
