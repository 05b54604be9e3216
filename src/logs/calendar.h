// The proleptic Gregorian calendar: days since 1970-01-01 and the dates they fall on, for any year a
// log can name, however far from 1970.
#pragma once

#include <cstdint>

namespace logs {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t days_from_civil(int year, int month, int day);
void civil_from_days(std::int64_t days, int& year, int& month, int& day);

bool is_leap_year(int year);
int days_in_month(int year, int month);
// The weekday of a day since 1970-01-01: Sunday is 0.
int weekday_of(std::int64_t days);

}  // namespace logs
