// The review as text for the terminal, as one JSON object, and its excursions as CSV. Times are the
// station's own, with its offset. Percentages have two decimals, so that a worst reading of 89.97 % is
// not shown as the bound it missed. A failure to write is left in the stream's error flag.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "review/review.h"

namespace review {

struct checks_report;

// The summary, the days, then the excursions and the gaps; nothing about the readings that were fine.
// With the checks: what the figures rest on first, their sections after the power's.
void write_text(std::FILE* out, const report& r, const checks_report* checks = nullptr);
void write_json(std::FILE* out, const report& r, const checks_report* checks = nullptr);
// A header, then one excursion a row.
void write_csv(std::FILE* out, const report& r);

// ==== pieces the page and the checks share ===============================================================
void put_json_string(std::FILE* out, std::string_view s);
// A field quoted when it holds the delimiter, a quote or a line break, the quotes in it doubled.
void put_csv_field(std::FILE* out, std::string_view s);
const char* name_of(ending how);  // "back within", "other side", "transmitter off", "gap", "end of log"
// What a review without one usable reading says in place of a clean week.
constexpr const char* no_usable_reading = "no usable reading: nothing shows the power within 90 to 105 %";
// After the reason a read stopped: what the figures then leave out.
constexpr const char* not_read_on = "no row after it is reviewed";
// Hours to a tenth.
void put_hours(std::FILE* out, double hours);
constexpr int number_chars = 32;
// A percentage with two decimals.
int format_percent(double percent, char (&text)[number_chars]);
// Minutes, whole when they are ("45"), else to a tenth ("2.5").
int format_minutes(double minutes, char (&text)[number_chars]);
// A step between rows with its unit: seconds under a minute ("5 s"), else minutes with the fewest
// decimals that still give its seconds ("2.5 min", "16.65 min" for 999 s, "16.68 min" for 1001 s).
int format_step(std::int64_t seconds, char (&text)[number_chars]);
// Those seconds in minutes as a step is told, without the unit ("16.65"), as the JSON gives them.
int format_step_minutes(std::int64_t seconds, char (&text)[number_chars]);
void put_percent(std::FILE* out, double percent);
void put_minutes(std::FILE* out, double minutes);
void put_step(std::FILE* out, std::int64_t seconds);
// A mode's name as a person reads it, escaped: "-" for the one mode of a station without modes.
std::string shown_mode(const report& r, int mode);

}  // namespace review
