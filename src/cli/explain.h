// `telvanix determine --station-file P --readings LOG --explain`: how the profile reads the log, told
// to a person writing the profile: the header line found, each input's column and unit, the time
// stamps and their form, the modes and status values of the first rows, and the first reading's
// figures. A profile that reads nothing from the log says why in one line.
#pragma once

#include <cstdio>

#include "cli/options.h"

namespace cli {

// The rows looked at for the modes and status values seen.
constexpr int explained_rows = 20;

// Returns 0 when a reading is among the first rows, 2 when the profile reads none there or cannot read
// the log at all (the one line on err says why), 1 for a failure to read or write.
int explain_log(const request& r, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace cli
