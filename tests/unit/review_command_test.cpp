// `telvanix review` through a station's profile and log: the fixture week written as the log a remote
// control exports (a mode column, the transmitter's state, a power that drops out) gives the same
// review as the week's samples; the page is written; the exit statuses and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/review_command.h"
#include "command_run.h"
#include "review/review_output.h"
#include "review_week.h"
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

TEST(review_command, TheLogGivesTheSameReviewAsTheWeeksSamples) {
    station s;
    review::report week = review_week::reviewed();
    // The command's text and JSON hold the power's figures whole, between the terms they rest on and the
    // other checks' sections; its CSV is the excursions alone.
    struct {
        const char* format;
        std::function<void(std::FILE*)> write;
        std::size_t cut_front, cut_back;  // of the samples' output: a JSON object's braces
    } const cases[] = {
        {"text", [&](std::FILE* out) { review::write_text(out, week); }, 0, 0},
        {"json", [&](std::FILE* out) { review::write_json(out, week); }, 1, 2},
        {"csv", [&](std::FILE* out) { review::write_csv(out, week); }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        command_outcome o = run({"--station-file", s.profile, "--readings", s.log, "--format", c.format});
        EXPECT_EQ(o.status, 3);  // excursions
        // The CSV holds no summary: its counts are told on standard error.
        if (std::string(c.format) == "csv")
            EXPECT_EQ(o.err, "telvanix: " + std::to_string(week.readings) + " readings, " +
                                 std::to_string(week.within) + " within, " + std::to_string(week.outside) +
                                 " outside, " + std::to_string(week.missing) + " missing, " +
                                 std::to_string(week.off) + " off, 0 refused\n");
        else
            EXPECT_EQ(o.err, "");
        std::string power = written(c.write);
        power = power.substr(c.cut_front, power.size() - c.cut_front - c.cut_back);
        if (std::string(c.format) == "csv")
            EXPECT_EQ(o.out, power);
        else
            EXPECT_NE(o.out.find(power), std::string::npos) << o.out;
    }
}

TEST(review_command, ThePageWrittenBesideTheText) {
    station s;
    std::string page = s.dir.path + "/week.html";
    command_outcome o =
        run({"--station-file", s.profile, "--readings", s.log, "--html=" + page, "--gap", "30"});
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.out.find("a gap is longer than 30 min"), std::string::npos) << o.out;
    std::ifstream in(page);
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h1>Operating power review: WXYZ &lt;AM&gt; &amp; &quot;Sons&quot;</h1>"),
              std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("</html>"), std::string::npos);
}

TEST(review_command, NoExcursionIsStatusZero) {
    station s;
    review_week::write_log(s.log, 1);  // the 13th: a short dropout, nothing outside
    command_outcome o = run({"--station-file", s.profile, "--readings", s.log});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("excursions: 0\ngaps: 0\n"), std::string::npos) << o.out;
}

TEST(review_command, RefusalsAndFailures) {
    station s;
    struct {
        std::vector<std::string> args;
        int status;
        std::string line;
    } const cases[] = {
        {{"--readings", s.log},
         2,
         "telvanix: review needs --station-file FILE (the station's profile), or --group FILE\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--paper", "legal"},
         2,
         "telvanix: --paper legal: one of letter, a4\n"},
        {{"--group", s.dir.path + "/group.toml", "--station-file", s.profile},
         2,
         "telvanix: --group " + s.dir.path +
             "/group.toml: the group file names each station's profile and logs: no --station-file\n"},
        {{"--group", s.dir.path + "/group.toml", "--format", "csv"},
         2,
         "telvanix: --format csv: a group gives text or json (one line, or one object, a station)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--format", "xml"},
         2,
         "telvanix: --format xml: one of text, json, csv\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--gap", "0"},
         2,
         "telvanix: --gap 0: outside 0.1 to 43200 minutes\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--gap", "5", "--gap=6"},
         2,
         "telvanix: review: --gap given twice\n"
         "usage: telvanix review --station-file FILE --readings LOG... [OPTIONS] (telvanix review --help)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--html"},
         2,
         "telvanix: review: --html needs a value\n"
         "usage: telvanix review --station-file FILE --readings LOG... [OPTIONS] (telvanix review --help)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--record", "x.txt"},
         2,
         "telvanix: --record: not with --readings (its output is one line per reading)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--colour"},
         2,
         "telvanix: review: unknown option --colour\n"
         "usage: telvanix review --station-file FILE --readings LOG... [OPTIONS] (telvanix review --help)\n"},
        {{"--station-file", s.profile, "--readings", s.log, "--html", s.dir.path + "/no/such/dir/week.html"},
         1,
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

// A log that cannot be read on (here a date whose order no row before it has shown) is reviewed up to
// that row, and every output says where it stopped: the rows after it are in no figure, and a review
// that said nothing would read as a clean week.
TEST(review_command, AReadThatStopsSaysWhereInEveryOutput) {
    temp_dir dir;
    const std::string profile = dir.path + "/us.toml", log = dir.path + "/week.csv",
                      page = dir.path + "/week.html";
    std::ofstream(profile) << "method = \"meter\"\nnominal_kw = 1\nantenna = \"nda\"\n"
                              "[log]\ntime = \"Time\"\n";
    std::ofstream(log) << "Time,power\n02/02/2025 23:50,1.0\n02/02/2025 23:55,1.0\n02/03/2025 00:00,0.5\n"
                          "02/13/2025 00:05,1.0\n";
    const std::string why = log + ":4: time 02/03/2025 00:00: day and month could change places";
    command_outcome text = run({"--station-file", profile, "--readings", log, "--html", page});
    EXPECT_EQ(text.status, 2);
    EXPECT_NE(text.out.find("refused 0\nstopped: " + why), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("; no row after it is reviewed\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.err.rfind("telvanix: " + why, 0), 0u) << text.err;
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<p class=\"warning\">Stopped: " + why), std::string::npos);
    command_outcome json = run({"--station-file", profile, "--readings", log, "--format", "json"});
    EXPECT_EQ(json.status, 2);
    EXPECT_NE(json.out.find("\"readings\": 2, "), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"stopped\": \"" + why), std::string::npos) << json.out;
    // Read to its end, the log has no such word.
    std::ofstream(log) << "Time,power\n02/13/2025 23:50,1.0\n02/14/2025 00:00,0.5\n";
    json = run({"--station-file", profile, "--readings", log, "--format", "json"});
    EXPECT_EQ(json.status, 3) << json.err;
    EXPECT_NE(json.out.find("\"stopped\": null"), std::string::npos) << json.out;
}

// The threshold the review prints is the one it used: given back as --gap it finds the very same gaps,
// for a usual step of odd seconds too (333 s: three of them are 999 s, and a step of 1000 s is a gap).
TEST(review_command, TheGapItPrintsGivenAsGapFindsTheSameGaps) {
    temp_dir dir;
    const std::string profile = dir.path + "/station.toml", log = dir.path + "/log.csv";
    std::ofstream(profile) << "time_zone = \"UTC\"\nmethod = \"meter\"\nnominal_kw = 1\nantenna = \"nda\"\n"
                              "[log]\ntime = \"Time\"\ntime_format = \"%s\"\n";
    {
        std::ofstream l(log);
        l << "Time,power\n";
        long long at = 1'700'000'000;
        for (int step : {333, 333, 333, 333, 1000, 333, 333, 333, 999, 333}) {
            l << at << ",1.0\n";
            at += step;
        }
        l << at << ",1.0\n";
    }
    command_outcome first = run({"--station-file", profile, "--readings", log});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string said = "a gap is longer than ";
    const std::size_t at = first.out.find(said), end = first.out.find(" min\n", at);
    ASSERT_NE(end, std::string::npos) << first.out;
    const std::string minutes = first.out.substr(at + said.size(), end - at - said.size());
    EXPECT_EQ(minutes, "16.65");
    EXPECT_NE(first.out.find("gaps: 1\n"), std::string::npos) << first.out;
    command_outcome again = run({"--station-file", profile, "--readings", log, "--gap", minutes});
    EXPECT_EQ(again.out, first.out);
    command_outcome json = run({"--station-file", profile, "--readings", log, "--format", "json"});
    EXPECT_NE(json.out.find("\"median_step_minutes\": 5.55, \"gap_minutes\": 16.65, "), std::string::npos)
        << json.out;
}

// An F beyond what three decimals can be written in is given whole in the shortest form that reads back
// as it, in the text and the JSON, never cut to the digits that fit.
TEST(review_command, AnFOfAnySizeIsWrittenWhole) {
    temp_dir dir;
    const std::string profile = dir.path + "/station.toml", log = dir.path + "/log.csv";
    std::ofstream(profile) << "time_zone = \"UTC\"\nmethod = \"meter\"\nnominal_kw = 1\nantenna = \"nda\"\n"
                              "[log]\ntime = \"Time\"\n";
    std::ofstream(log) << "Time,power,voltage,current\n2025-01-01 00:00,1,1e-20,1e-20\n"
                          "2025-01-01 00:05,1,1e-20,1e-20\n";
    const std::string f = "1.0000000000000001e+43";  // 1 kW over 1e-43 kW
    command_outcome text = run({"--station-file", profile, "--readings", log});
    EXPECT_NE(text.out.find("\n-                 2  " + f + "  " + f + "  " + f + "           2"),
              std::string::npos)
        << text.out;
    command_outcome json = run({"--station-file", profile, "--readings", log, "--format", "json"});
    EXPECT_NE(json.out.find("\"lowest\": " + f + ", \"median\": " + f + ", \"highest\": " + f + ","),
              std::string::npos)
        << json.out;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The paper is named in any case, as the other choices are: "A4" as it is printed on the ream.
TEST(review_command, ThePaperInAnyCase) {
    station s;
    for (const char* paper : {"A4", "a4", "Letter", "LETTER"}) {
        const std::string page = s.dir.path + "/week.html";
        command_outcome o = run(
            {"--station-file", s.profile, "--readings", s.log, "--html", page, "--force", "--paper", paper});
        EXPECT_EQ(o.status, 3) << paper << ": " << o.err;
        const bool a4 = paper[0] == 'a' || paper[0] == 'A';
        EXPECT_NE(file_text(page).find(a4 ? "@page { size: A4;" : "@page { size: letter;"), std::string::npos)
            << paper;
    }
}

// The page is written as a record is: never over a file unasked, never over a log, nowhere that waits.
TEST(review_command, ThePageReplacesOnlyWhatItMay) {
    station s;
    const std::string log = file_text(s.log);
    const std::string old = s.dir.path + "/old.html", hard = s.dir.path + "/hard.csv",
                      link = s.dir.path + "/link.html";
    ASSERT_EQ(::link(s.log.c_str(), hard.c_str()), 0);
    ASSERT_EQ(symlink(s.log.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo((s.dir.path + "/fifo").c_str(), 0600), 0);
    std::ofstream(old) << "last week";
    // A pseudo-terminal's far end stands for the terminal the engineer works at.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string tty = ptsname(terminal);
    // A link to what is no file is taken as what it names, as /dev/stdout is on a pipe or a terminal.
    const std::string to_fifo = s.dir.path + "/to-fifo", to_tty = s.dir.path + "/to-tty",
                      to_dir = s.dir.path + "/to-dir";
    ASSERT_EQ(symlink((s.dir.path + "/fifo").c_str(), to_fifo.c_str()), 0);
    ASSERT_EQ(symlink(tty.c_str(), to_tty.c_str()), 0);
    ASSERT_EQ(symlink(s.dir.path.c_str(), to_dir.c_str()), 0);
    struct {
        std::string page;
        bool force;
        int status;
        std::string line;
    } const cases[] = {
        {old, false, 2, "telvanix: --html " + old + ": the file exists (--force replaces it)\n"},
        {link, false, 2, "telvanix: --html " + link + ": the file exists (--force replaces it)\n"},
        {s.log, true, 2, "telvanix: --html " + s.log + ": a log being read (a page never replaces one)\n"},
        {hard, true, 2, "telvanix: --html " + hard + ": a log being read (a page never replaces one)\n"},
        {s.dir.path + "/fifo", true, 1,
         "telvanix: --html " + s.dir.path + "/fifo: not a file or a printer\n"},
        {s.dir.path, true, 1, "telvanix: --html " + s.dir.path + ": Is a directory\n"},
        {tty, true, 1, "telvanix: --html " + tty + ": a terminal\n"},
        {to_fifo, true, 1, "telvanix: --html " + to_fifo + ": not a file or a printer\n"},
        {to_tty, true, 1, "telvanix: --html " + to_tty + ": a terminal\n"},
        {to_dir, true, 1, "telvanix: --html " + to_dir + ": Is a directory\n"},
        {"/dev/full", false, 1,
         "telvanix: --html /dev/full: No space left on device (no page written; a file that was there is "
         "kept as it was)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        std::vector<std::string> args{"--station-file", s.profile, "--readings", s.log, "--html", c.page};
        if (c.force) args.push_back("--force");
        command_outcome o = run(args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.line);
    }
    close(terminal);
    EXPECT_EQ(file_text(s.log), log);
    EXPECT_EQ(file_text(old), "last week");

    struct stat info;
    // Nor over the file the standard output goes to, even with --force: the review written there would
    // be lost under the page. Nor over a link that names that file, as /dev/stdout does.
    const std::string to_out = s.dir.path + "/to-out";
    ASSERT_EQ(symlink(old.c_str(), to_out.c_str()), 0);
    for (const std::string& page : {old, to_out}) {
        std::FILE* out = std::fopen(old.c_str(), "a");
        std::FILE* err = std::tmpfile();
        std::vector<std::string> args{"--station-file", s.profile, "--readings", s.log};
        args.insert(args.end(), {"--html", page, "--force"});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        EXPECT_EQ(review_command(static_cast<int>(argv.size()), argv.data(), stdin, out, err), 2);
        std::fclose(out);
        EXPECT_EQ(contents(err), "telvanix: --html " + page +
                                     ": the standard output goes there (the review would be lost)\n");
        EXPECT_EQ(file_text(old), "last week");
    }
    ASSERT_EQ(lstat(to_out.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link to the standard output's file stays a link";

    // With --force a file gives way, and so does a link itself: the log it names stays as it was.
    for (const std::string& page : {old, link}) {
        command_outcome o =
            run({"--station-file", s.profile, "--readings", s.log, "--html", page, "--force"});
        EXPECT_EQ(o.status, 3) << o.err;
        EXPECT_NE(file_text(page).find("</html>"), std::string::npos);
    }
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(file_text(s.log), log);
    EXPECT_EQ(s.dir.names(), (std::set<std::string>{"fifo", "hard.csv", "link.html", "old.html", "to-dir",
                                                    "to-fifo", "to-out", "to-tty", "week.csv", "wxyz.toml"}));
}

// Past the file size limit, the page and the standard output each fail in one line, exit 1, and leave
// nothing behind: no temporary beside the page, the page that was there as it was.
TEST(review_command, TheFileSizeLimitIsOneLineAndStatusOne) {
    station s;
    const std::string page = s.dir.path + "/week.html";
    std::ofstream(page) << "last week";
    struct {
        std::vector<std::string> extra;
        std::string line;
    } const cases[] = {
        // The page fails first: the excursions as CSV fit in the room left, the whole text would not.
        {{"--html", page, "--force", "--format", "csv"},
         "telvanix: --html " + page +
             ": File too large (no page written; a file that was there is kept as it was)\n"},
        {{"--format", "json"}, "telvanix: standard output: File too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra[0]);
        std::vector<std::string> args{"--station-file", s.profile, "--readings", s.log};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(pipe_ends[0]);
            signal(SIGXFSZ, SIG_DFL);
            // Room for the profile's and the log's reading, none for the review's output.
            const rlimit small{2048, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &small);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            std::FILE* out = std::tmpfile();
            std::FILE* err = fdopen(pipe_ends[1], "w");
            const int code = review_command(static_cast<int>(argv.size()), argv.data(), stdin, out, err);
            std::fflush(err);
            _exit(code);
        }
        close(pipe_ends[1]);
        std::string err;
        char chunk[512];
        for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
            err.append(chunk, static_cast<std::size_t>(n));
        close(pipe_ends[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(err, c.line);
    }
    EXPECT_EQ(file_text(page), "last week");
    EXPECT_EQ(s.dir.names(), (std::set<std::string>{"week.csv", "week.html", "wxyz.toml"}));
}

}  // namespace

namespace {

// The chart's ticks and legend are bounded whatever the span and the count of modes: a log over ten
// thousand years and thirty modes gives a page of a few kilobytes, every label inside the chart.
TEST(review_command, TheChartStaysWithinItselfWhateverTheSpanAndTheModes) {
    temp_dir dir;
    const std::string profile = dir.path + "/many.toml", log = dir.path + "/years.csv",
                      page = dir.path + "/p.html";
    {
        std::ofstream p(profile);
        p << "method = \"meter\"\n[log]\ntime = \"Time\"\nmode = \"Mode\"\n";
        for (int m = 0; m < 30; ++m) p << "[mode.m" << m << "]\nnominal_kw = 10\nantenna = \"nda\"\n";
        std::ofstream l(log);
        l << "Time,Mode,power,voltage,current\n";
        for (int m = 0; m < 30; ++m)
            l << (m < 10 ? "000" : "00") << m << "-01-01T00:00:00Z,m" << m << ",10,5000,2\n";
        l << "9999-12-31T00:00:00Z,m1,10,5000,2\n";
    }
    command_outcome o = run({"--station-file", profile, "--readings", log, "--html", page});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string html = file_text(page);
    EXPECT_LT(html.size(), std::size_t{64 * 1024});
    EXPECT_NE(html.find(">and 7 more modes</text>"), std::string::npos);
    // Every label of the chart starts within its width.
    std::vector<double> time_labels;
    for (std::size_t at = html.find("<text class=\"tick\" x=\""); at != std::string::npos;
         at = html.find("<text class=\"tick\" x=\"", at + 1)) {
        const double x = std::atof(html.c_str() + at + 22);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 1000);
        if (html.compare(html.find('>', at) - 20, 20, "text-anchor=\"middle\"") == 0)
            time_labels.push_back(x);
    }
    // The time axis is labelled at even steps from its start, the years before 1970 as the ones after.
    const std::size_t plot = html.find("<rect id=\"plot\" x=\"");
    ASSERT_NE(plot, std::string::npos);
    ASSERT_GE(time_labels.size(), 5u);
    EXPECT_LE(time_labels.size(), 11u);
    EXPECT_LE(time_labels[0] - std::atof(html.c_str() + plot + 19), time_labels[1] - time_labels[0]);
}

}  // namespace

namespace {

// A mode is found whatever its place among many: a profile of 20,000 modes (named m00000 on, so that
// they stand in the same order however the profile's table is kept), and 50,000 rows that name 100 of
// the first modes or 100 of the last. Every row of both logs is judged under the mode it names. (That
// the lookup is one step, not a search through the modes in turn, is the table's; how long it takes is
// for the benchmarks, not for a test.)
TEST(review_command, AModeFoundAmongManyWhereverItStands) {
    temp_dir dir;
    constexpr int modes = 20'000, named = 100, rows = 50'000;
    const auto name_of = [](int m) {
        char name[16];
        std::snprintf(name, sizeof name, "m%05d", m);
        return std::string(name);
    };
    const std::string profile = dir.path + "/many.toml";
    {
        std::ofstream p(profile);
        p << "method = \"meter\"\n[log]\ntime = \"Time\"\nmode = \"Mode\"\n";
        for (int m = 0; m < modes; ++m)
            p << "[mode." << name_of(m) << "]\nnominal_kw = 10\nantenna = \"nda\"\n";
    }
    const auto write_log = [&](const std::string& path, int first_mode) {
        std::ofstream l(path);
        l << "Time,Mode,power,voltage,current\n";
        for (int r = 0; r < rows; ++r) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "2025-%02d-%02dT%02d:%02d:00Z", 1 + r / 44640,
                          1 + r / 1440 % 31, r / 60 % 24, r % 60);
            l << stamp << "," << name_of(first_mode + r % named) << ",10,5000,2\n";
        }
    };
    const std::string early = dir.path + "/early.csv", late = dir.path + "/late.csv";
    write_log(early, 0);
    write_log(late, modes - named);
    for (const auto& [log, first_mode] : {std::pair{early, 0}, std::pair{late, modes - named}}) {
        command_outcome o = run({"--station-file", profile, "--readings", log, "--format", "json"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("\"readings\": 50000, \"within\": 50000"), std::string::npos)
            << o.out.substr(0, 300);
        for (int m : {first_mode, first_mode + named - 1})
            EXPECT_NE(o.out.find("\"mode\": \"" + name_of(m) + "\", \"lowest\""), std::string::npos)
                << log << ": no day of " << name_of(m);
    }
}

}  // namespace
