// `telvanix review` through a station's profile and log: the fixture week written as the log a remote
// control exports (a mode column, the transmitter's state, a power that drops out) gives the same
// review as the week's samples; the page is written; the exit statuses and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/review_command.h"
#include "review/review_output.h"
#include "review_week.h"
#include "command_run.h"
#include "temp_dir.h"

namespace {

command_outcome run(std::vector<std::string> args) { return run_command(review_command, std::move(args)); }

struct station {
    temp_dir dir;
    std::string profile = dir.path + "/wxyz.toml", log = dir.path + "/week.csv";
    station() {
        review_week::write_profile(profile);
        review_week::write_log(log);
    }
};

TEST(ReviewCommand, TheLogGivesTheSameReviewAsTheWeeksSamples) {
    station s;
    review::report week = review_week::reviewed();
    struct {
        const char* format;
        std::function<void(std::FILE*)> write;
    } const cases[] = {
        {"text", [&](std::FILE* out) { review::write_text(out, week); }},
        {"json", [&](std::FILE* out) { review::write_json(out, week); }},
        {"csv", [&](std::FILE* out) { review::write_csv(out, week); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        command_outcome o = run({"--station-file", s.profile, "--readings", s.log, "--format", c.format});
        EXPECT_EQ(o.status, 3);  // excursions
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out, written(c.write));
    }
}

TEST(ReviewCommand, ThePageWrittenBesideTheText) {
    station s;
    std::string page = s.dir.path + "/week.html";
    command_outcome o = run({"--station-file", s.profile, "--readings", s.log, "--html=" + page, "--gap", "30"});
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.out.find("a gap is longer than 30 min"), std::string::npos) << o.out;
    std::ifstream in(page);
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h1>Operating power review: WXYZ &lt;AM&gt; &amp; &quot;Sons&quot;</h1>"), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("</html>"), std::string::npos);
}

TEST(ReviewCommand, NoExcursionIsStatusZero) {
    station s;
    review_week::write_log(s.log, 1);  // the 13th: a short dropout, nothing outside
    command_outcome o = run({"--station-file", s.profile, "--readings", s.log});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("excursions: 0\ngaps: 0\n"), std::string::npos) << o.out;
}

TEST(ReviewCommand, RefusalsAndFailures) {
    station s;
    struct {
        std::vector<std::string> args;
        int status;
        std::string line;
    } const cases[] = {
        {{"--readings", s.log}, 2, "telvanix: review needs --station-file FILE (the station's profile)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--format", "xml"}, 2,
         "telvanix: --format xml: one of text, json, csv\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--gap", "0"}, 2,
         "telvanix: --gap 0: outside 0.1 to 43200 minutes\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--gap", "5", "--gap=6"}, 2, "telvanix: review: --gap given twice\n"
         "usage: telvanix review --station-file FILE --readings LOG... [OPTIONS] (telvanix review --help)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--html"}, 2, "telvanix: review: --html needs a value\n"
         "usage: telvanix review --station-file FILE --readings LOG... [OPTIONS] (telvanix review --help)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--record", "x.txt"}, 2,
         "telvanix: --record: not with --readings (its output is one line per reading)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--colour"}, 2,
         "telvanix: review: unknown option --colour\n"
         "usage: telvanix review --station-file FILE --readings LOG... [OPTIONS] (telvanix review --help)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--html", s.dir.path + "/no/such/dir/week.html"}, 1,
         "telvanix: --html " + s.dir.path + "/no/such/dir/week.html: No such file or directory\n"},
        {{"--station-file", s.profile, "--readings", s.dir.path + "/missing.csv"}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        command_outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status);
        if (!c.line.empty())
            EXPECT_EQ(o.err, c.line);
        else
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

}  // namespace
