#include "review/time_text.h"

#include <cstdio>
#include <cstdlib>

namespace review {

namespace {

struct civil {
    std::int64_t year;
    int month, day;
};

// The proleptic Gregorian date of a day count (H. Hinnant's days-to-civil).
civil civil_of(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    auto of_era = static_cast<int>(days - era * 146097);
    int year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
    int day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    int m = (5 * day_of_year + 2) / 153;
    int d = day_of_year - (153 * m + 2) / 5 + 1;
    int month = m < 10 ? m + 3 : m - 9;
    return {year_of_era + era * 400 + (month <= 2), month, d};
}

struct clock_reading {
    civil date;
    int hour, minute, second;
};

clock_reading clock_of(moment m) {
    std::int64_t local = m.utc + m.offset;
    std::int64_t date = local_date(m);
    auto in_day = static_cast<int>(local - date * 86400);
    return {civil_of(date), in_day / 3600, in_day / 60 % 60, in_day % 60};
}

int length_of(int printed) { return printed < 0 ? 0 : printed; }

}  // namespace

int format_date(std::int64_t date, char (&text)[time_chars]) {
    civil c = civil_of(date);
    return length_of(std::snprintf(text, time_chars, "%04lld-%02d-%02d", static_cast<long long>(c.year), c.month,
                                   c.day));
}

int format_iso8601(moment m, char (&text)[time_chars]) {
    clock_reading c = clock_of(m);
    int east = std::abs(m.offset);
    return length_of(std::snprintf(text, time_chars, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                                   static_cast<long long>(c.date.year), c.date.month, c.date.day, c.hour, c.minute,
                                   c.second, m.offset < 0 ? '-' : '+', east / 3600, east / 60 % 60));
}

int format_local(moment m, char (&text)[time_chars]) {
    clock_reading c = clock_of(m);
    return length_of(std::snprintf(text, time_chars, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(c.date.year),
                                   c.date.month, c.date.day, c.hour, c.minute));
}

}  // namespace review
