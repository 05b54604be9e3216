// `telvanix profile --from LOG [--station CALL]`: a starting station profile for a log, written from
// the log's first lines: how it is read (delimiter, decimal mark, header, time stamps, each input's
// column and unit, the status and the mode), with a comment on each guess and a TODO for what the log
// cannot tell (the nominal power, the antenna, the zone, a date whose day and month could change places).
#pragma once

#include <cstdio>

// The subcommand with its arguments (those after the word "profile"). Writes the profile to out, a
// refusal to err in one line. Returns 0, 2 for a usage error or a log with nothing to read, 1 for a
// failure to read or write. LOG "-" is `in`.
int profile_command(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);
extern const char* const profile_usage;
