#include "cli/review_command.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>

#include "cli/log_command.h"
#include "cli/output.h"
#include "logs/refusals.h"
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

int page_failure(const write_outcome& outcome, const std::string& name, std::FILE* err) {
    switch (outcome.status) {
    case record_status::written: return 0;
    case record_status::exists: return refuse(err, "--html %s: the file exists (--force replaces it)", name.c_str());
    case record_status::cannot_open: refuse(err, "--html %s: %s", name.c_str(), reason_of(outcome)); break;
    case record_status::write_failed:
        refuse(err, "--html %s: %s (no page written; a file that was there is kept as it was)", name.c_str(),
               reason_of(outcome));
        break;
    }
    return exit_status::io_failure;
}


review::sample sample_of(const logs::log_row& row, const logs::station_profile& profile) {
    review::sample s{row.utc, row.offset, profile.modes[static_cast<std::size_t>(row.mode)].name,
                     review::sample::kind::reading, row.r.percent, row.r.within, row.r.operating_kw,
                     row.r.authorized_kw, row.r.f_known};
    // 01:30 twice on the night back to standard time: shown as 01:30 CDT and 01:30 CST.
    if (row.has_time && profile.zone.clock_repeated(row.utc + row.offset)) {
        std::string_view mark = profile.zone.abbreviation_at(row.utc);
        if (mark.empty()) {
            int east = (row.offset < 0 ? -row.offset : row.offset) / 60 % (24 * 60);
            char offset[16];
            std::snprintf(offset, sizeof offset, "%c%02d:%02d", row.offset < 0 ? '-' : '+', east / 60, east % 60);
            std::string_view(offset).copy(s.mark.data(), s.mark.size() - 1);
        }
        mark.copy(s.mark.data(), s.mark.size() - 1);
    }
    if (row.what == logs::log_row::kind::missing) s.what = review::sample::kind::missing;
    if (row.what == logs::log_row::kind::off) s.what = review::sample::kind::off;
    return s;
}

// The page goes where --html says, as a record does (--force to replace a file), but never over a log
// being read or over the standard output: told before the logs are read, so that no review is lost.
int check_page(const request& req, const log_run& run, int standard_input, std::FILE* out, std::FILE* err) {
    const std::string name = shown(req.html);
    dev_t device = 0;
    ino_t inode = 0;
    if (durable_stream::identity(req.html, device, inode)) {
        const auto same = [&](int fd, const char* path) {
            struct stat info;
            return (path ? stat(path, &info) : fstat(fd, &info)) == 0 && info.st_dev == device &&
                   info.st_ino == inode && S_ISREG(info.st_mode);
        };
        for (const std::string& log : run.files)
            if (log == "-" ? same(standard_input, nullptr) : same(-1, log.c_str()))
                return refuse(err, "--html %s: a log being read (a page never replaces one)", name.c_str());
        if (same(fileno(out), nullptr))
            return refuse(err, "--html %s: the standard output goes there (the review would be lost)", name.c_str());
    }
    return page_failure(durable_stream::check(req.html, req.force != nullptr), name, err);
}

int write_page_file(const char* path, bool replace, const review::report& r, const logs::station_profile& profile,
                    std::FILE* err) {
    durable_stream page;
    if (int status = page_failure(page.open(path, replace), shown(path), err)) return status;
    review::write_page(page.stream(), r, {profile.station, profile.transmitter});
    return page_failure(page.finish(), shown(path), err);
}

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
    if (!req.station_file) return refuse(err, "review needs --station-file FILE (the station's profile)");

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

    log_run run;
    if (int status = settle_log_run(req, run, err)) return status;
    if (run.profile.log.time_columns == 0)
        return refuse(err, "%s: log: time: the review needs the time of each row", shown(req.station_file).c_str());
    logs::log_reader reader(run.profile, run.inputs, run.files, fileno(in));
    std::string message;
    if (!reader.check(message)) return refuse_escaped(err, message);
    if (req.html)
        if (int status = check_page(req, run, fileno(in), out, err)) return status;

    review::reviewer reviewer(gap_seconds);
    review::station_checks checks(run.profile, run.inputs);
    int failed = 0;
    logs::refusal_tally refusals;
    std::int64_t other = 0;
    logs::log_row row;
    while (next_log_row(reader, row, err, failed)) {
        if (row.what == logs::log_row::kind::refused) {
            if (refusals.add(row)) refuse_escaped(err, logs::refusal_tally::told(row));
            continue;
        }
        if (row.what == logs::log_row::kind::other) {
            ++other;
            continue;
        }
        reviewer.add(sample_of(row, run.profile));
        checks.add(row);
    }
    for (const std::string& line : refusals.folded()) refuse_escaped(err, line);
    review::report report = reviewer.finish();
    report.refused = refusals.count();
    report.other = other;
    report.has_other = run.profile.log.select.given();
    report.refusals = refusals.reasons();
    review::checks_report checked = checks.finish();

    switch (format) {
    case review_format::text: review::write_text(out, report, &checked); break;
    case review_format::json: review::write_json(out, report, &checked); break;
    case review_format::csv: review::write_csv(out, report); break;
    }
    if (int status = finish_output(out, err)) return status;
    if (req.html)
        if (int status = write_page_file(req.html, req.force != nullptr, report, run.profile, err)) return status;
    if (failed) return failed;
    if (report.refused) return exit_status::refused;
    // A log without one usable reading shows nothing within: it is no clean week.
    if (report.readings == 0) return exit_status::outside;
    bool findings = !report.excursions.empty() || !checked.antenna.runs.empty() || !checked.hours.runs.empty();
    return findings ? exit_status::outside : exit_status::within;
}
