/*
 * Turns the command line into one review and an exit status. Options are parsed, refused where
 * they conflict and converted before a station is opened; then a group request leaves for
 * review_group, while a single station goes through open_station, the page check and read_station.
 * These steps share one station_review, which the writers then print as text, JSON or CSV. Order
 * matters at the end: the output is finished before the page is written, and the page before the
 * CSV counts are told, with the first failure returned at once.
 */
#include "cli/review_command.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "cli/log_command.h"
#include "cli/output.h"
#include "cli/review_group.h"
#include "cli/review_station.h"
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
    "                       [--format text|json|csv] [--html FILE [--force]] [--paper letter|a4] [OPTIONS]\n"
    "       telvanix review --group FILE [--format text|json] [--html DIR [--force]] [--paper letter|a4]\n";

namespace cli {

namespace {

// The CSV is the excursions' table alone: the review's counts, refused rows among them, are told on
// standard error in one line, as determine tells its own; a log without a usable reading, which the
// empty table alone would show as a clean week, is said to be one before it.
void tell_counts(const review::report& r, std::FILE* err) {
    if (r.readings == 0) std::fprintf(err, "telvanix: %s\n", review::no_usable_reading);
    // No newline yet, as the count of other rows may follow on the same line. The plural goes by
    // the count: 1 gives "1 reading", 0 gives "0 readings".
    std::fprintf(
        err, "telvanix: %lld reading%s, %lld within, %lld outside, %lld missing, %lld off, %lld refused",
        static_cast<long long>(r.readings), r.readings == 1 ? "" : "s", static_cast<long long>(r.within),
        static_cast<long long>(r.outside), static_cast<long long>(r.missing), static_cast<long long>(r.off),
        static_cast<long long>(r.refused));
    if (r.has_other) std::fprintf(err, ", %lld other", static_cast<long long>(r.other));
    std::fputc('\n', err);
}

// Opens with an empty line because it is put right after review_usage, which ends without one.
constexpr const char* help_text =
    "\n"
    "Reviews a station's log as its chief operator does each week (47 CFR 73.1870(c)(3)), opening with\n"
    "what the figures rest on (the station, the transmitter, the time zone, the method, and each mode's\n"
    "nominal power, antenna, authorized power and its 90 and 105 % figures):\n"
    "\n"
    "  power     the readings within and outside 90 to 105 % of the authorized power (73.1560(a)), the\n"
    "            missing ones, those with the transmitter off, the rows refused and another\n"
    "            transmitter's (the profile's select: \"other\"); the hours the usable readings cover;\n"
    "            each day's lowest, mean and highest percent in each mode; every\n"
    "            excursion (a run of readings outside, from its first reading outside to the first back\n"
    "            within, or to its last reading outside where a gap or the log's end comes first) with\n"
    "            its side, its worst percent and the readings around it; every gap (no usable reading\n"
    "            for longer than three usual steps, the lower median of the steps between rows; the\n"
    "            silence before an \"off\" row is one, time logged off the air is not)\n"
    "  antenna   with towers in a directional mode and [log.towers]: each tower's ratio within 5 % of\n"
    "  monitor   its licensed value and its phase within 3 degrees (73.62), phases compared modulo 360;\n"
    "            the runs out of tolerance (start, end, minutes, worst deviation), past 15 % or 10\n"
    "            degrees marked substantially at variance; each day's lowest and highest deviation\n"
    "  mode      with [schedule] and a mode column: every run of rows in a mode other than the one the\n"
    "            licence's hours require (73.1560(a)(2)); sunrise and sunset are in standard time and\n"
    "            the daylight hour is added; without a mode column the schedule gives each row's mode\n"
    "  reduced   a day at reduced power has more than half its usable readings below 90 %; the run of\n"
    "  power     such days in a row reaching the end of the log (else the longest), its 10th day (the\n"
    "            FCC is to be told by then), its 30th, and the day normal power came back (73.1560(d));\n"
    "            a day without a usable reading ends a run\n"
    "  F         with the meter or rf method, each reading's F (power / (Ep x Ip)); per mode its lowest,\n"
    "            median and highest, how many are above 0.99, and the median's change against the\n"
    "            mode's f in the profile (73.51(e)(2))\n"
    "\n"
    "Every logged reading is judged, however far outside the band; with the meter or RF method a\n"
    "power logged without Ep or Ip is judged and counted \"without F\". Times and days are the\n"
    "station's own (its profile's time_zone), whatever offset the log's stamps carry. A message for\n"
    "a refused row is told ten times, then counted as \"and N more rows like it\"; a log that\n"
    "cannot be read on is reviewed up to that row, and each output says where it stopped.\n"
    "\n"
    "  --station-file FILE   the station's profile: its modes and how its log is read\n"
    "  --readings LOG...     the log's files in time order, - for standard input\n"
    "  --gap MINUTES         a gap is a stretch longer than this without a reading (by default\n"
    "                        three times the lower median step between rows)\n"
    "  --format text         the terms, the summary, the days, the excursions, the gaps and each\n"
    "                        check's section (the default)\n"
    "  --format json         one JSON object, times in ISO 8601 with the station's offset\n"
    "  --format csv          the excursions, one a row, with a header; the refusals and a line of\n"
    "                        counts on standard error (after \"no usable reading\" when there\n"
    "                        is none)\n"
    "  --html FILE           also write the review as one page for the records: the terms, the\n"
    "                        program's version, the date it was made, the files read, a chart, the\n"
    "                        tables, and a block for the chief operator to date and sign\n"
    "  --force               let the page (with --group, each page and index.html) replace a\n"
    "                        file; never a log being read nor the standard output's file\n"
    "  --paper letter|a4     the page's paper (letter by default); nothing of it is cut on either\n"
    "  --group FILE          review every station of a group file ([[station]] tables, each with\n"
    "                        profile and logs, globs allowed), each on a thread of its own: one line\n"
    "                        a station, or with --format json a list of the stations' objects;\n"
    "                        --html DIR then writes a page per station and index.html\n"
    "  --method, --nominal, --antenna and the inputs override the profile as for determine.\n"
    "\n"
    "Exit status: 0 nothing found, 3 an excursion, an antenna-monitor run, a wrong-mode run or no\n"
    "usable reading at all, 2 a usage error or a refused value or row, 1 a failure to read or write;\n"
    "of several, 1 before 2 before 3; for a group, the worst of its stations.\n"
    "\n"
    "Examples:\n"
    "  telvanix review --station-file wxyz.toml --readings 2025-01-*.csv --html week.html\n"
    "  telvanix review --group stations.toml --html reviews --paper a4\n";

enum class review_format { text, json, csv };
// The table holds each enumerator as an int and review_command casts the found value back. A new
// format needs its row here, its name in the refusal of an unknown one and its case in the switch
// that writes.
constexpr texts::choice format_choices[] = {{"text", static_cast<int>(review_format::text)},
                                            {"json", static_cast<int>(review_format::json)},
                                            {"csv", static_cast<int>(review_format::csv)}};
constexpr texts::choice paper_choices[] = {{"letter", static_cast<int>(review::paper::letter)},
                                           {"a4", static_cast<int>(review::paper::a4)}};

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
    // One of the two is enough here. Both together pass this test and are turned away in
    // review_group, which allows no --station-file beside --group.
    if (!req.station_file && !req.group)
        return refuse(err, "review needs --station-file FILE (the station's profile), or --group FILE");

    review_format format = review_format::text;
    if (req.format) {
        const texts::choice* chosen = texts::find_choice(format_choices, req.format);
        if (!chosen) return refuse(err, "--format %s: one of text, json, csv", shown(req.format).c_str());
        format = static_cast<review_format>(chosen->value);
    }
    // Zero means that --gap was not given. A given one cannot come out as zero, because its lower
    // limit of 0.1 minutes is already 6 seconds.
    std::int64_t gap_seconds = 0;
    if (req.gap) {
        // Described like a reading's input, with an empty column name, so that --gap goes through
        // the same number parsing and refusal wording as an input does.
        const input_info gap{"--gap", "", gap_minutes, "minutes", std::nullopt};
        double minutes = 0;
        if (number_check why = read_number(req.gap, gap, minutes); why != number_check::ok) {
            print_refusal(err, "", gap.option, req.gap, why, gap);
            return exit_status::refused;
        }
        // Rounded to whole seconds, halves away from zero: 2.5 minutes become 150, while 0.125
        // minutes are 7.5 seconds and become 8. The upper limit of 43200 minutes gives 2592000.
        gap_seconds = std::llround(minutes * 60);
    }

    review::paper paper = review::paper::letter;
    if (req.paper) {
        const texts::choice* chosen = texts::find_choice(paper_choices, req.paper);
        if (!chosen) return refuse(err, "--paper %s: one of letter, a4", shown(req.paper).c_str());
        paper = static_cast<review::paper>(chosen->value);
    }
    // review_group is told only whether the format is JSON, so without this refusal a CSV request
    // would come out as text.
    if (req.group && format == review_format::csv)
        return refuse(err, "--format csv: a group gives text or json (one line, or one object, a station)");
    // Everything below is for a single station. The format, gap and paper are already checked
    // here, so a bad value is refused before the group file is read.
    if (req.group) return review_group(req, gap_seconds, format == review_format::json, paper, out, err);

    station_review s;
    // Must come before the page check and the reading: it fills s.run, whose file list the page
    // check needs. The descriptor of in goes along for a log named "-".
    if (int status = open_station(req, fileno(in), s, err)) return status;
    // Done before the log is read, so that a page that cannot be written stops the command early
    // instead of after the whole review. The logs, the input and out are passed because the page
    // may replace none of them, even with --force.
    if (req.html)
        if (int status = check_page(req.html, req.force != nullptr, s.run.files, fileno(in), out, err))
            return status;
    // Gives back no status to test: a log that breaks off is still printed up to that row, and
    // what was met reaches the caller through s.status() at the end.
    read_station(s, gap_seconds, err);
    const review::report& report = s.report;
    const review::checks_report& checked = s.checks;
    // The CSV writer takes the report alone, so of the three formats only text and JSON show the
    // antenna, schedule and reduced-power checks.
    switch (format) {
    case review_format::text: review::write_text(out, report, &checked); break;
    case review_format::json: review::write_json(out, report, &checked); break;
    case review_format::csv: review::write_csv(out, report); break;
    }
    // Ends the output before the page is begun. If this fails, no page is written and no counts
    // are told; if the page fails later, the review has already gone to out.
    if (int status = finish_output(out, err)) return status;
    // A page failure replaces the review's own result: with an excursion found, which alone would
    // give 3, a page that cannot be written returns the status of that failure.
    if (req.html)
        if (int status = write_page_file(req.html, req.force != nullptr, s, paper, err)) return status;
    // Last, so that a failure to write stays the one line it is.
    if (format == review_format::csv) tell_counts(report, err);
    return s.status();
}
