#include "cli/review_command.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "cli/log_command.h"
#include "cli/review_group.h"
#include "cli/review_station.h"
#include "cli/output.h"
#include "review/review.h"
#include "review/review_output.h"
#include "review/review_page.h"
#include "review/station_checks.h"
#include "rule/number_text.h"
#include "toolkit/durable_file.h"

const char* const review_usage_line =
    "usage: telvanix review --station-file FILE --readings LOG... [OPTIONS] (telvanix review --help)";

const char* const review_usage =
    "usage: telvanix review --station-file FILE --readings LOG... [--gap MINUTES]\n"
    "                       [--format text|json|csv] [--html FILE [--force]] [OPTIONS]\n";

namespace cli {

namespace {

constexpr const char* help_text =
    "\n"
    "Reviews a station's log as its chief operator does each week (47 CFR 73.1560): the readings\n"
    "within and outside 90 to 105 % of the authorized power, the missing ones, those with the\n"
    "transmitter off, the rows refused and another transmitter's (the profile's select: \"other\");\n"
    "the hours the usable readings cover; each day's lowest,\n"
    "mean and highest percent in each mode; every excursion (a run of readings outside, from its first\n"
    "reading outside to the first back within, or to its last reading outside where a gap or the\n"
    "log's end comes first), with its side, its worst percent and the readings around it; every gap\n"
    "(no usable reading for longer than three usual steps, the lower median of the steps between\n"
    "rows; the silence before an \"off\" row is one, time logged off the air is not); and the longest\n"
    "run of days with a reading below 90 %.\n"
    "\n"
    "Every logged reading is judged, however far outside the band; with the meter or RF method a\n"
    "power logged without Ep or Ip is judged and counted \"without F\". Times and days are the\n"
    "station's own (its profile's time_zone), whatever offset the log's stamps carry. A message for\n"
    "a refused row is told ten times, then counted as \"and N more rows like it\".\n"
    "\n"
    "  --station-file FILE   the station's profile: its modes and how its log is read\n"
    "  --readings LOG...     the log's files in time order, - for standard input\n"
    "  --gap MINUTES         a gap is a stretch longer than this without a reading (by default\n"
    "                        three times the median step between rows)\n"
    "  --format text         the summary, the days, the excursions and the gaps (the default)\n"
    "  --format json         one JSON object, times in ISO 8601 with the station's offset\n"
    "  --format csv          the excursions, one a row, with a header (refusals on standard error)\n"
    "  --html FILE           also write the review as one page for the records: a chart of the\n"
    "                        percent over time and the tables; it prints on letter paper\n"
    "  --method, --nominal, --antenna and the inputs override the profile as for determine.\n"
    "\n"
    "Exit status: 0 no excursion, 3 one or more or no usable reading at all, 2 a usage error or a\n"
    "refused value or row, 1 a failure to read or write; of several, 1 before 2 before 3.\n"
    "\n"
    "Example:\n"
    "  telvanix review --station-file wxyz.toml --readings 2025-01-*.csv --html week.html\n";

enum class review_format { text, json, csv };
constexpr texts::choice format_choices[] = {{"text", static_cast<int>(review_format::text)},
                                           {"json", static_cast<int>(review_format::json)},
                                           {"csv", static_cast<int>(review_format::csv)}};

// A gap of at least six seconds, at most thirty days.
constexpr rule::limits gap_minutes{0.1, 30 * 24 * 60};

}  // namespace

}  // namespace cli

int review_command(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    using namespace cli;
    size_limit_as_error size_limit;
    request req;
    switch (parse(argc, argv, req, err, "review", review_usage_line)) {
    case parsed::help:
        std::fputs(review_usage, out);
        std::fputs(help_text, out);
        return finish_output(out, err);
    case parsed::refused: return exit_status::refused;
    case parsed::ok: break;
    }
    if (req.explain || req.from)
        return refuse(err, "%s: not an option of review", req.explain ? "--explain" : "--from");
    if (!req.station_file && !req.group)
        return refuse(err, "review needs --station-file FILE (the station's profile), or --group FILE");

    review_format format = review_format::text;
    if (req.format) {
        const texts::choice* chosen = texts::find_choice(format_choices, req.format);
        if (!chosen) return refuse(err, "--format %s: one of text, json, csv", shown(req.format).c_str());
        format = static_cast<review_format>(chosen->value);
    }
    std::int64_t gap_seconds = 0;
    if (req.gap) {
        const input_info gap{"--gap", "", gap_minutes, "minutes", std::nullopt};
        double minutes = 0;
        if (number_check why = read_number(req.gap, gap, minutes); why != number_check::ok) {
            print_refusal(err, "", gap.option, req.gap, why, gap);
            return exit_status::refused;
        }
        gap_seconds = std::llround(minutes * 60);
    }

    review::paper paper = review::paper::letter;
    if (req.paper) {
        if (std::strcmp(req.paper, "a4") == 0)
            paper = review::paper::a4;
        else if (std::strcmp(req.paper, "letter") != 0)
            return refuse(err, "--paper %s: one of letter, a4", shown(req.paper).c_str());
    }
    if (req.group && format == review_format::csv)
        return refuse(err, "--format csv: a group gives text or json (one line, or one object, a station)");
    if (req.group) return review_group(req, gap_seconds, format == review_format::json, paper, out, err);

    station_review s;
    if (int status = open_station(req, fileno(in), s, err)) return status;
    if (req.html)
        if (int status = check_page(req.html, req.force != nullptr, s.run.files, fileno(in), out, err)) return status;
    read_station(s, gap_seconds, err);
    const review::report& report = s.report;
    const review::checks_report& checked = s.checks;
    switch (format) {
    case review_format::text: review::write_text(out, report, &checked); break;
    case review_format::json: review::write_json(out, report, &checked); break;
    case review_format::csv: review::write_csv(out, report); break;
    }
    if (int status = finish_output(out, err)) return status;
    if (req.html)
        if (int status = write_page_file(req.html, req.force != nullptr, s, paper, err)) return status;
    return s.status();
}
