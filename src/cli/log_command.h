// `telvanix determine --station-file FILE --readings LOG...`: a station's own log read through its
// profile, one determination per time stamp, written as CSV or JSON Lines as the rows come in.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/options.h"
#include "logs/log_reader.h"
#include "logs/profile.h"

namespace cli {

// What a request and its profile make of a run of a station's log: the profile read (or, without
// --station-file, the one the options imply for a readings file), the options that override it taken,
// the files named. Returns 0, or the exit status after the one line that tells why
// it cannot run. `telvanix review` reads its logs the same way.
struct log_run {
    logs::station_profile profile;
    logs::run_inputs inputs;
    std::vector<std::string> files;
};
int settle_log_run(const request& r, log_run& run, std::FILE* err);

// The next row of the log into row: false at its end, or when it cannot be read on (told on err, failed
// then holding the exit status).
bool next_log_row(logs::log_reader& reader, logs::log_row& row, std::FILE* err, int& failed);

int determine_log(const request& r, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace cli
