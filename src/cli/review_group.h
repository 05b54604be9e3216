// `telvanix review --group FILE`: every station of a group file reviewed at once, each on a thread of
// its own so that no station waits for another; one line a station (or a JSON list of their reviews),
// and with --html DIR a page per station and an index page linking them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cli/options.h"
#include "review/review_page.h"

namespace cli {

// The exit status is the worst of the stations', as for one: 1 before 2 before 3.
int review_group(const request& req, std::int64_t gap_seconds, bool json, review::paper paper, std::FILE* out,
                 std::FILE* err);

}  // namespace cli
