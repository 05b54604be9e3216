#include "cli/review_station.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/command_text.h"
#include "cli/output.h"
#include "logs/refusals.h"

namespace cli {

namespace {

review::sample sample_of(const logs::log_row& row, const logs::station_profile& profile) {
    review::sample s{row.utc,
                     row.offset,
                     profile.modes[static_cast<std::size_t>(row.mode)].name,
                     review::sample::kind::reading,
                     row.r.percent,
                     row.r.within,
                     row.r.operating_kw,
                     row.r.authorized_kw,
                     row.r.f_known,
                     {},
                     row.mode};
    if (row.what == logs::log_row::kind::missing) s.what = review::sample::kind::missing;
    if (row.what == logs::log_row::kind::off) s.what = review::sample::kind::off;
    return s;
}

// 01:30 twice on the night back to standard time: shown as 01:30 CDT and 01:30 CST. Only the times the
// report keeps are shown, so only they are looked up, once the log is read, not every row as it comes.
void mark_repeated(review::moment& m, const logs::time_zone& zone) {
    if (!zone.clock_repeated(m.utc + m.offset)) return;
    std::string_view mark = zone.abbreviation_at(m.utc);
    if (mark.empty()) {
        int east = (m.offset < 0 ? -m.offset : m.offset) / 60 % (24 * 60);
        char offset[16];
        std::snprintf(offset, sizeof offset, "%c%02d:%02d", m.offset < 0 ? '-' : '+', east / 60, east % 60);
        std::string_view(offset).copy(m.mark.data(), m.mark.size() - 1);
    }
    mark.copy(m.mark.data(), m.mark.size() - 1);
}

// Every time of the report that is a row's: its first and last, each excursion's and the readings
// around it, each gap's ends.
void mark_repeated(review::report& r, const logs::time_zone& zone) {
    if (r.empty) return;
    mark_repeated(r.first, zone);
    mark_repeated(r.last, zone);
    for (review::excursion& e : r.excursions) {
        for (review::moment* m : {&e.start, &e.last, &e.end}) mark_repeated(*m, zone);
        for (review::reading_at* around : {&e.before, &e.after})
            if (around->present) mark_repeated(around->at, zone);
    }
    for (review::gap& g : r.gaps) {
        mark_repeated(g.start, zone);
        mark_repeated(g.end, zone);
    }
}

// The time the page was made, in UTC: the record says when it was drawn up.
std::string made_now() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The rows of each file read, and its first and last time.
void count_file(std::vector<review::file_read>& files, const logs::log_row& row) {
    if (files.empty() || std::strcmp(files.back().name.c_str(), row.file) != 0)
        files.push_back({row.file, 0, false, {}, {}});
    review::file_read& f = files.back();
    ++f.rows;
    if (!row.has_time) return;
    if (!f.has_time) f.first = {row.utc, row.offset};
    f.has_time = true;
    f.last = {row.utc, row.offset};
}

}  // namespace

int page_failure(const write_outcome& outcome, const std::string& name, std::FILE* err) {
    switch (outcome.status) {
    case record_status::written: return 0;
    case record_status::exists:
        return refuse(err, "--html %s: the file exists (--force replaces it)", name.c_str());
    case record_status::cannot_open: refuse(err, "--html %s: %s", name.c_str(), reason_of(outcome)); break;
    case record_status::write_failed:
        refuse(err, "--html %s: %s (no page written; a file that was there is kept as it was)", name.c_str(),
               reason_of(outcome));
        break;
    }
    return exit_status::io_failure;
}

int check_page(const char* path, bool replace, const std::vector<std::string>& logs, int standard_input,
               std::FILE* out, std::FILE* err) {
    const std::string name = shown(path);
    dev_t device = 0;
    ino_t inode = 0;
    if (durable_stream::identity(path, device, inode)) {
        const auto same = [&](int fd, const char* file, bool through_link) {
            struct stat info;
            if ((file ? stat(file, &info) : fstat(fd, &info)) != 0 || !S_ISREG(info.st_mode)) return false;
            if (info.st_dev == device && info.st_ino == inode) return true;
            // A link that names the standard output's file (as /dev/stdout does) is refused like the file:
            // the page is plainly meant for the standard output, and the link is not ours to replace.
            struct stat named;
            return through_link && stat(path, &named) == 0 && info.st_dev == named.st_dev &&
                   info.st_ino == named.st_ino;
        };
        for (const std::string& log : logs)
            if (log == "-" ? same(standard_input, nullptr, false) : same(-1, log.c_str(), false))
                return refuse(err, "--html %s: a log being read (a page never replaces one)", name.c_str());
        if (same(fileno(out), nullptr, true))
            return refuse(err, "--html %s: the standard output goes there (the review would be lost)",
                          name.c_str());
    }
    return page_failure(durable_stream::check(path, replace), name, err);
}

namespace {

void put_page(std::FILE* out, const station_review& s, review::paper paper) {
    std::string made = made_now();
    const logs::station_profile& profile = s.run.profile;
    review::write_page(
        out, s.report,
        {profile.station, profile.transmitter, &s.checks, {TELVANIX_VERSION, made, &s.files}, paper});
}

}  // namespace

int write_page_file(const char* path, bool replace, const station_review& s, review::paper paper,
                    std::FILE* err) {
    durable_stream page;
    if (int status = page_failure(page.open(path, replace), shown(path), err)) return status;
    put_page(page.stream(), s, paper);
    return page_failure(page.finish(), shown(path), err);
}

bool make_page(const station_review& s, review::paper paper, std::string& page) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    if (!f) return false;
    put_page(f, s, paper);
    bool made = !std::ferror(f);
    made = std::fclose(f) == 0 && made;
    if (made) page.assign(data, size);
    std::free(data);
    return made;
}

int write_page_text(const char* path, bool replace, const std::string& text, std::FILE* err) {
    durable_stream page;
    if (int status = page_failure(page.open(path, replace), shown(path), err)) return status;
    std::fwrite(text.data(), 1, text.size(), page.stream());
    return page_failure(page.finish(), shown(path), err);
}

int open_station(const request& req, int standard_input, station_review& s, std::FILE* err) {
    if (int status = settle_log_run(req, s.run, err)) return status;
    if (s.run.profile.log.time_columns == 0)
        return refuse(err, "%s: log: time: the review needs the time of each row",
                      shown(req.station_file).c_str());
    s.reader = std::make_unique<logs::log_reader>(s.run.profile, s.run.inputs, s.run.files, standard_input);
    std::string message;
    if (!s.reader->check(message)) return refuse_escaped(err, message);
    return 0;
}

void read_station(station_review& s, std::int64_t gap_seconds, std::FILE* err) {
    review::reviewer reviewer(gap_seconds);
    review::station_checks checks(s.run.profile, s.run.inputs);
    logs::refusal_tally refusals;
    std::int64_t other = 0;  // rows of another transmitter or site, by the profile's select
    logs::log_row row;
    bool timed = true;  // every row reviewed has its time (not so where it is passed on unread)
    while (next_log_row(*s.reader, row, err, s.failed)) {
        count_file(s.files, row);
        if (row.what == logs::log_row::kind::refused) {
            if (refusals.add(row)) refuse_escaped(err, logs::refusal_tally::told(row));
            continue;
        }
        if (row.what == logs::log_row::kind::other) {
            ++other;
            continue;
        }
        timed = timed && row.has_time;
        reviewer.add(sample_of(row, s.run.profile));
        checks.add(row);
    }
    s.reader.reset();
    for (const std::string& line : refusals.folded()) refuse_escaped(err, line);
    s.report = reviewer.finish();
    if (timed) mark_repeated(s.report, s.run.profile.zone);
    s.report.refused = refusals.count();
    s.report.refusals = refusals.reasons();
    if (s.failed) s.report.stopped = row.message;
    s.report.other = other;
    s.report.has_other = s.run.profile.log.select.given();
    s.checks = checks.finish();
}

int station_review::status() const {
    if (failed) return failed;
    if (report.refused) return exit_status::refused;
    // A log without one usable reading shows nothing within: it is no clean week.
    if (report.readings == 0) return exit_status::outside;
    bool findings = !report.excursions.empty() || !checks.antenna.runs.empty() || !checks.hours.runs.empty();
    return findings ? exit_status::outside : exit_status::within;
}

}  // namespace cli
