#include "cli/review_group.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/command_text.h"
#include "cli/output.h"
#include "cli/review_station.h"
#include "logs/group.h"
#include "review/markup.h"
#include "review/review_output.h"
#include "text/escape.h"

namespace cli {

namespace {

// One station of the group: its request as the options of a single review would make it, and what its
// review told on the error stream, kept till the stations are printed in the group's order.
struct member {
    logs::group_station source;
    std::vector<char*> more;  // the logs after the first, as --readings takes them
    request req;
    station_review review;
    int status = 0;
    bool reviewed = false;  // its log was read through: its figures stand, whatever they found
    std::string page;       // with --html: where its page goes
    std::string page_text;  // and the page itself, made on the station's thread
    bool page_made = false;
    std::string messages;
};

// Where the pages go: --html's directory, and whether a page may replace a file (--force).
struct page_plan {
    const char* directory = nullptr;
    bool replace = false;
    review::paper paper = review::paper::letter;
    std::FILE* out = nullptr;            // the group's standard output, which no page may replace
    std::vector<std::string> every_log;  // of every station: no page replaces one
};

std::string station_name(const member& m, std::size_t index) {
    const std::string& call = m.review.run.profile.station;
    return call.empty() ? "station " + std::to_string(index + 1) : call;
}

// A page's file name from the station's call letters: letters, digits, '-' and '_' kept, so that nothing
// of a profile can name a path outside the directory.
std::string page_name(const member& m, std::size_t index) {
    std::string name;
    for (char c : m.review.run.profile.station)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_')
            name += c;
    if (name.empty()) name = "station";
    return std::to_string(index + 1) + "-" + name + ".html";
}

void review_member(member& m, std::size_t index, std::int64_t gap_seconds, const page_plan& plan,
                   std::FILE* err) {
    int status = open_station(m.req, -1, m.review, err);
    // The page's place is known once the profile names the station; it is checked before the log is
    // read, as one station's is, so that no station is reviewed for a page that cannot be written.
    if (status == 0 && plan.directory) {
        m.page = std::string(plan.directory) + "/" + page_name(m, index);
        status = check_page(m.page.c_str(), plan.replace, plan.every_log, -1, plan.out, err);
    }
    if (status == 0) read_station(m.review, gap_seconds, err);
    // The page is made here, beside the other stations' reviews; only its writing waits for them.
    m.page_made = status == 0 && plan.directory && make_page(m.review, plan.paper, m.page_text);
    if (status == 0 && plan.directory && !m.page_made)
        refuse(err, "--html %s: no memory to make the page (none written)", shown(m.page).c_str());
    m.reviewed = status == 0;
    m.status = status ? status : m.review.status();
    if (m.reviewed && plan.directory && !m.page_made) m.status = exit_status::io_failure;
}

// Nothing may leave a station's thread: running out of memory there is that station's one line, and the
// others go on.
void run_member(member& m, std::size_t index, std::int64_t gap_seconds, const page_plan& plan) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&data, &size);
    if (!err) {
        m.messages = "telvanix: review: no memory for the messages of " + m.source.profile + "\n";
        m.status = exit_status::io_failure;
        return;
    }
    bool out_of_memory = false;
    try {
        review_member(m, index, gap_seconds, plan, err);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    if (out_of_memory) {
        m.review = station_review{};  // what it held goes back, for the line that tells it
        std::string{}.swap(m.page_text);
        m.reviewed = m.page_made = false;
        m.status = exit_status::io_failure;
        refuse(err, "%s: out of memory", shown(m.source.profile).c_str());
    }
    std::fclose(err);
    m.messages.assign(data, size);
    std::free(data);
}

// The worst of two statuses: a failure, then a refusal, then findings.
int worse(int a, int b) {
    for (int s : {exit_status::io_failure, exit_status::refused, exit_status::outside})
        if (a == s || b == s) return s;
    return 0;
}

void put_line(std::FILE* out, const member& m, std::size_t index) {
    const review::report& r = m.review.report;
    const review::checks_report& c = m.review.checks;
    std::string name = texts::escaped(station_name(m, index));
    std::fprintf(out, "%-10s %9lld %9lld %10zu %12zu %10zu %12lld %8.1f\n", name.c_str(),
                 static_cast<long long>(r.readings), static_cast<long long>(r.within), r.excursions.size(),
                 c.antenna.runs.size(), c.hours.runs.size(), static_cast<long long>(c.reduced.reduced_days),
                 r.empty ? 0.0 : r.covered_hours());
}

int write_index(const std::string& path, bool replace, const std::vector<std::unique_ptr<member>>& members,
                std::FILE* err) {
    durable_stream index;
    if (int status = page_failure(index.open(path.c_str(), replace), shown(path.c_str()), err)) return status;
    std::FILE* f = index.stream();
    std::fputs(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>Weekly "
        "reviews</title>\n"
        "<style>\nbody { font-family: sans-serif; font-size: 14px; margin: 16px; }\n"
        "table { border-collapse: collapse; }\nth, td { border: 1px solid #b0b0b0; padding: 2px 8px; }\n"
        "td.number { text-align: right; }\n</style>\n</head>\n<body>\n<h1>Weekly reviews</h1>\n"
        "<table class=\"stations\">\n<thead><tr><th>station</th><th>readings</th><th>within</th>"
        "<th>excursions</th><th>antenna monitor</th><th>wrong mode</th><th>reduced-power "
        "days</th></tr></thead>\n<tbody>\n",
        f);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const member& m = *members[i];
        std::fputs("<tr><td>", f);
        if (m.page_made) {
            std::fputs("<a href=\"", f);
            review::put_escaped(f, page_name(m, i));
            std::fputs("\">", f);
            review::put_escaped(f, station_name(m, i));
            std::fputs("</a>", f);
        } else {
            review::put_escaped(f, station_name(m, i));
        }
        const review::report& r = m.review.report;
        const review::checks_report& c = m.review.checks;
        std::fprintf(
            f,
            "</td><td class=\"number\">%lld</td><td class=\"number\">%lld</td><td class=\"number\">%zu</td>"
            "<td class=\"number\">%zu</td><td class=\"number\">%zu</td><td class=\"number\">%lld</td></tr>\n",
            static_cast<long long>(r.readings), static_cast<long long>(r.within), r.excursions.size(),
            c.antenna.runs.size(), c.hours.runs.size(), static_cast<long long>(c.reduced.reduced_days));
    }
    std::fputs("</tbody>\n</table>\n</body>\n</html>\n", f);
    return page_failure(index.finish(), shown(path.c_str()), err);
}

}  // namespace

int review_group(const request& req, std::int64_t gap_seconds, bool json, review::paper paper, std::FILE* out,
                 std::FILE* err) {
    if (req.station_file || req.readings)
        return refuse(err, "--group %s: the group file names each station's profile and logs: no %s",
                      shown(req.group).c_str(), req.station_file ? "--station-file" : "--readings");
    std::vector<logs::group_station> stations;
    std::string why;
    if (!logs::read_group(req.group, stations, why)) return refuse_escaped(err, why);
    if (req.force && !req.html)
        return refuse(err, "--force: only with --html (a page may then replace a file)");
    page_plan plan{req.html, req.force != nullptr, paper, out, {}};
    for (const logs::group_station& s : stations)
        plan.every_log.insert(plan.every_log.end(), s.logs.begin(), s.logs.end());
    std::string index_path;
    if (req.html) {
        struct stat st {};
        if (::stat(req.html, &st) != 0 && ::mkdir(req.html, 0777) != 0)
            return refuse(err, "--html %s: %s", shown(req.html).c_str(), std::strerror(errno)),
                   exit_status::io_failure;
        // The index, like every page, is checked before any log is read: never over one of them.
        index_path = std::string(req.html) + "/index.html";
        if (int status = check_page(index_path.c_str(), plan.replace, plan.every_log, -1, out, err))
            return status;
    }

    std::vector<std::unique_ptr<member>> members;
    for (logs::group_station& s : stations) {
        auto m = std::make_unique<member>();
        m->source = std::move(s);
        m->req = req;
        m->req.group = nullptr;
        m->req.html = nullptr;
        m->req.force = nullptr;
        m->req.station_file = m->source.profile.c_str();
        m->req.readings = m->source.logs[0].c_str();
        for (std::size_t k = 1; k < m->source.logs.size(); ++k) m->more.push_back(m->source.logs[k].data());
        m->req.more_readings = m->more.data();
        m->req.more_readings_count = static_cast<int>(m->more.size());
        members.push_back(std::move(m));
    }
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < members.size(); ++i) {
            try {
                threads.emplace_back(
                    [&m = *members[i], i, gap_seconds, &plan] { run_member(m, i, gap_seconds, plan); });
            } catch (const std::system_error&) {
                run_member(*members[i], i, gap_seconds, plan);  // no thread to be had: here, then
            }
        }
    }

    int status = 0;
    for (const auto& m : members) {
        std::fputs(m->messages.c_str(), err);
        status = worse(status, m->status);
    }
    if (json)
        std::fputc('[', out);
    else
        std::fputs(
            "station     readings    within excursions antenna runs wrong mode reduced days    hours\n", out);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const member& m = *members[i];
        if (json) {
            if (i) std::fputs(",\n", out);
            if (m.reviewed) {
                review::write_json(out, m.review.report, &m.review.checks);
            } else {
                // A station that could not be reviewed keeps its place in the list, by its profile.
                std::fputs("{\"station\": null, \"profile\": ", out);
                review::put_json_string(out, m.source.profile);
                std::fprintf(out, ", \"status\": %d}\n", m.status);
            }
        } else if (m.reviewed) {
            put_line(out, m, i);
        }
    }
    if (json) std::fputs("]\n", out);
    if (int s = finish_output(out, err)) return s;
    if (req.html) {
        // Made on the stations' threads, written one after another: the durable writer keeps one file
        // beside its place at a time, for its signal handler to remove.
        for (std::size_t i = 0; i < members.size(); ++i) {
            const member& m = *members[i];
            if (!m.page_made) continue;
            if (int s = write_page_text(m.page.c_str(), plan.replace, m.page_text, err))
                status = worse(status, s);
        }
        status = worse(status, write_index(index_path, plan.replace, members, err));
    }
    return status;
}

}  // namespace cli
