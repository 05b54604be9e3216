// One station's review: its log read through its profile into the review's accumulators, as `telvanix
// review` makes it for one station and for each of a group, and its page written to a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/log_command.h"
#include "cli/options.h"
#include "logs/log_reader.h"
#include "review/review.h"
#include "review/review_page.h"
#include "review/station_checks.h"
#include "toolkit/durable_file.h"

namespace cli {

struct station_review {
    log_run run;
    std::unique_ptr<logs::log_reader> reader;  // from open_station until read_station
    review::report report;
    review::checks_report checks;
    std::vector<review::file_read> files;
    int failed = 0;  // the exit status of a failure to read on, 0 for none
    // 0 nothing found; 3 an excursion, an antenna-monitor run, a wrong-mode run or no usable reading;
    // 2 a row refused, 1 a failure, before it.
    int status() const;
};

// Settles the station of `req` (its --station-file and --readings, "-" being `standard_input`) and
// opens its log. Returns 0, or the exit status of the one line on err that says why it cannot run.
int open_station(const request& req, int standard_input, station_review& s, std::FILE* err);
// Whether a page may be written at `path` once the logs are read: as a record is (an existing file only
// when `replace`), and never over one of `logs` ("-" being `standard_input`) or over `out`. Told before
// the logs are read, so that no review is lost to a page that cannot be written.
int check_page(const char* path, bool replace, const std::vector<std::string>& logs, int standard_input,
               std::FILE* out, std::FILE* err);
// Reads the opened log through into the review's accumulators.
void read_station(station_review& s, std::int64_t gap_seconds, std::FILE* err);
int write_page_file(const char* path, bool replace, const station_review& s, review::paper paper,
                    std::FILE* err);
// The page made in memory, so that a group's stations make theirs side by side: false when there was no
// room for it.
bool make_page(const station_review& s, review::paper paper, std::string& page);
// A page made by make_page, written to its file as write_page_file writes one.
int write_page_text(const char* path, bool replace, const std::string& text, std::FILE* err);
// The one line on err for a page or an index that was not written, and its exit status; 0 when it was.
int page_failure(const write_outcome& outcome, const std::string& name, std::FILE* err);

}  // namespace cli
