// Logged readings: one determination per row of a CSV file, streamed row by row in constant memory.
#pragma once

#include <cstdio>

#include "cli/command_text.h"
#include "logs/records.h"

namespace cli {

// What the options give for every row. An input given as an option has its text here (for messages)
// and its value; one without text must come from a column.
struct row_constants {
    method how;
    double nominal_kw;
    bool directional;
    const char* text[input_count];
    double value[input_count];
};

// Reads the readings from in (named in_name in messages), writes the CSV of their determinations to
// out and one line to err for every refused row. Returns the exit status.
int run_readings(const row_constants& constants, std::FILE* in, const char* in_name, std::FILE* out,
                 std::FILE* err);

// The longest row that is read whole, and the most columns a header may have: a log's own limits.
constexpr int max_row_bytes = logs::max_record_bytes;
constexpr int max_columns = logs::max_fields;

}  // namespace cli
