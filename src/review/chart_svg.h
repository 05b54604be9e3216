// The review's chart as an SVG element: the percent of authorized power over time, drawn from the
// chart's columns (lowest to highest in each), with the lines at 90 and 105 %, the excursions as bands
// of their own colour with their times, the gaps as breaks in the line, and the modes as a strip below.
#pragma once

#include <cstdio>

#include "review/review.h"

namespace review {

// The colours a reader (and the page's test) tells the parts by.
namespace chart_colour {
constexpr const char* plot = "#eef3f8";
constexpr const char* reading = "#1f4e99";
constexpr const char* bound = "#1a7f37";  // the lines at 90 and 105 %
constexpr const char* excursion = "#f08c78";
constexpr const char* gap = "#b8b8b8";
}  // namespace chart_colour

void write_chart_svg(std::FILE* out, const report& r);

}  // namespace review
