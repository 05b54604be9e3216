// Instants as the review prints them: ISO 8601 on the station's clock with its offset, and dates.
#pragma once

#include <cstdint>
#include <cstdio>

#include "review/review.h"

namespace review {

constexpr int time_chars = 32;

// "2025-03-09T03:30:00-05:00"; returns the length.
int format_iso8601(moment m, char (&text)[time_chars]);
// "2025-03-09" for days since 1970-01-01; returns the length.
int format_date(std::int64_t date, char (&text)[time_chars]);
// "2025-03-09 03:30" on the station's clock, for text a person reads, "2025-11-02 01:30 CDT" where the
// clock names two instants; returns the length.
int format_local(moment m, char (&text)[time_chars]);

// The same, written to a stream.
void put_iso8601(std::FILE* out, moment m);
void put_date(std::FILE* out, std::int64_t date);
void put_local(std::FILE* out, moment m);
// The same for the page: the date and the clock time (with its zone's mark) each in a span that never
// breaks, so that a narrow cell wraps between them and never inside a date.
void put_local_html(std::FILE* out, moment m);

}  // namespace review
