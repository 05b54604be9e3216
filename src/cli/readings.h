// A plain readings file: a CSV whose header names its inputs by the command's own names, read by the
// log reader through the profile the options imply. What is its own is the header's check.
#pragma once

#include <cstdio>
#include <string_view>

#include "cli/command_text.h"
#include "logs/log_reader.h"
#include "logs/records.h"

namespace cli {

// The header of a plain readings file (named file in messages): every column that names an input is
// one of the method's, and named once. (An input also given as an option is the log reader's to
// refuse, as in any log.) Returns 0, or the exit status after the one line that tells why not.
int check_plain_header(std::string_view header, const logs::run_inputs& inputs, const char* file,
                       std::FILE* err);

// The longest row that is read whole, and the most columns a header may have: a log's own limits.
constexpr int max_row_bytes = logs::max_record_bytes;
constexpr int max_columns = logs::max_fields;

}  // namespace cli
