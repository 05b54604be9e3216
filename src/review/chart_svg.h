// The review's chart as an SVG element: the percent of authorized power over time, drawn from the
// chart's columns (lowest to highest in each), with the lines at 90 and 105 %, the station's midnights,
// the excursions below and above as bands of two colours with their numbers and times, the gaps and the
// time off the air as bands of their own, the modes as a strip below with the runs in the wrong mode
// marked on it, and a legend for every mark. Labels never overprint: where they crowd, an excursion
// keeps its number alone, keyed to the table, and where even that has no room, only its band.
#pragma once

#include <cstdio>

#include "review/review.h"
#include "review/station_checks.h"

namespace review {

// The colours a reader (and the page's test) tells the parts by.
namespace chart_colour {
constexpr const char* plot = "#eef3f8";
constexpr const char* reading = "#1f4e99";
constexpr const char* bound = "#1a7f37";            // the lines at 90 and 105 %
constexpr const char* excursion = "#f08c78";        // below 90 %
constexpr const char* excursion_above = "#e0b030";  // above 105 %
constexpr const char* gap = "#b8b8b8";
constexpr const char* off_air = "#c9b38a";
constexpr const char* wrong_mode = "#c0392b";
constexpr const char* midnight = "#9aa7b5";
}  // namespace chart_colour

// `checks` may be null: then no time off the air and no wrong mode is drawn.
void write_chart_svg(std::FILE* out, const report& r, const checks_report* checks = nullptr);

}  // namespace review
