#include "logs/calendar.h"

#include <chrono>

#include "text/numbers.h"

namespace logs {

namespace {

// The calendar repeats every 400 years, to the weekday: std::chrono's dates, whose years stop at
// 32767, are used within one such era, and the era counted apart.
constexpr int years_per_era = 400;
constexpr std::int64_t days_per_era = 146097;

// The same year within the era that begins with year 0.
int year_of_era(int year) {
    return static_cast<int>(year - texts::floor_div(year, years_per_era) * years_per_era);
}

}  // namespace

std::int64_t days_from_civil(int year, int month, int day) {
    using namespace std::chrono;
    const std::int64_t era = texts::floor_div(year, years_per_era);
    const year_month_day date{std::chrono::year{year_of_era(year)},
                              std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    return era * days_per_era + sys_days{date}.time_since_epoch().count();
}

void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
    using namespace std::chrono;
    // 1970-01-01 and the 146097 days after it stay within std::chrono's years.
    const std::int64_t era = texts::floor_div(days, days_per_era);
    const year_month_day date{sys_days{std::chrono::days{days - era * days_per_era}}};
    year = static_cast<int>(era * years_per_era + static_cast<int>(date.year()));
    month = static_cast<int>(static_cast<unsigned>(date.month()));
    day = static_cast<int>(static_cast<unsigned>(date.day()));
}

bool is_leap_year(int year) { return std::chrono::year{year_of_era(year)}.is_leap(); }

int days_in_month(int year, int month) {
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year{year_of_era(year)},
                                   month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

int weekday_of(std::int64_t days) {
    return static_cast<int>(
        std::chrono::weekday{std::chrono::sys_days{std::chrono::days{days}}}.c_encoding());
}

}  // namespace logs
