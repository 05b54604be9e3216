// The page's table cells that hold a figure or a time, as every table of the page writes them.
#pragma once

#include <cstdio>

#include "review/review.h"

namespace review {

void put_number_cell(std::FILE* out, long long n);
// Two decimals, as the text gives them.
void put_percent_cell(std::FILE* out, double percent);
void put_minutes_cell(std::FILE* out, double minutes);
// A time on the station's clock, its date and its time each kept whole.
void put_time_cell(std::FILE* out, moment m);

}  // namespace review
