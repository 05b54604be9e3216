// `telvanix review`: the weekly review of a station's log, read through its profile as `determine
// --station-file --readings` reads it: every excursion out of 90 to 105 %, every gap, the days, as
// text, JSON or CSV, and a page for the station records.
#pragma once

#include <cstdio>

// The subcommand with its arguments (those after the word "review"). Reads a log named "-" from in,
// prints the review to out and each refusal, one line, to err. Returns 0 no excursion, 3 one or more,
// 2 usage or refused input, 1 a failure to read or write; of several, 1 before 2 before 3.
int review_command(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);
extern const char* const review_usage;
