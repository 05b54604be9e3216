// A station's own names reach every output: a mode named with ESC [ 2J and with CSI (U+009B) in its
// profile and log, and a log whose file name holds the byte 0xff. Whatever the output (the review as
// text, CSV, JSON and its page, the determination as CSV and JSON Lines, the messages and the card), no
// control reaches the terminal and the JSON stays valid UTF-8.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/determine.h"
#include "cli/limits.h"
#include "cli/review_command.h"
#include "command_run.h"
#include "temp_dir.h"

namespace {

// The mode's name as the profile writes it (TOML escapes) and as the log holds it (raw bytes).
const std::string mode_in_profile = "d\\u001b[2J\\u009bx";
const std::string mode_in_log = "d\x1b[2J\xc2\x9bx";
const std::string mode_escaped = "d\\x1b[2J\\u009bx";
const std::string mode_in_json = "\"d\\u001b[2J\\u009bx\"";

struct hostile_station {
    temp_dir dir;
    std::string profile = dir.path + "/p.toml", log = dir.path + "/log\xff.csv";
    hostile_station() {
        std::ofstream(profile)
            << "time_zone = \"America/Chicago\"\nmethod = \"METER\"\n"
               "[mode.\"" +
                   mode_in_profile +
                   "\"]\nnominal_kw = 10\nantenna = \"DA\"\n"
                   "[log]\ntime = \"Time\"\nmode = \"Pattern\"\n[log.columns]\n"
                   "voltage = { name = \"V\" }\ncurrent = { name = \"I\" }\npower = { name = \"P\" }\n";
        std::ofstream(log) << "Time,Pattern,V,I,P\n"
                              "2025-01-19 05:00," +
                                  mode_in_log +
                                  ",5000,3,10.53\n"
                                  "2025-01-19 05:01," +
                                  mode_in_log +
                                  ",5000,3,8.5\n"  // below 90 %
                                  "2025-01-19 05:02," +
                                  mode_in_log + "\x1b]0;t\x07,5000,3,10.53\n";  // no such mode
    }
};

// No C0 control but the line end, no DEL, no C1 (raw or as UTF-8), no byte outside UTF-8.
void expect_nothing_raw(const std::string& s) {
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7f || c == 0x9b || c == 0xff)
            << "byte " << int(c) << " in " << s;
    }
    EXPECT_EQ(s.find("\xc2\x9b"), std::string::npos) << s;
}

TEST(outside_names, are_escaped_in_every_output_of_the_review) {
    hostile_station s;
    struct {
        const char* format;
        std::string mode_shown;
    } const cases[] = {{"text", mode_escaped}, {"csv", mode_escaped}, {"json", mode_in_json}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        command_outcome o = run_command(
            review_command, {"--station-file", s.profile, "--readings", s.log, "--format", c.format});
        EXPECT_EQ(o.status, 2) << o.err;  // the row naming no mode is refused
        EXPECT_NE(o.out.find(c.mode_shown), std::string::npos) << o.out;
        expect_nothing_raw(o.out);
        EXPECT_NE(o.err.find("/log\\xff.csv:4: mode " + mode_escaped + "\\x1b]0;t\\x07: none of"),
                  std::string::npos)
            << o.err;
        expect_nothing_raw(o.err);
    }
}

// The page shows them as the text does, in markup that holds no control and only well-formed UTF-8.
TEST(outside_names, are_escaped_on_the_page) {
    hostile_station s;
    const std::string page = s.dir.path + "/week.html";
    command_outcome o =
        run_command(review_command, {"--station-file", s.profile, "--readings", s.log, "--html", page});
    EXPECT_EQ(o.status, 2) << o.err;
    std::ifstream in(page, std::ios::binary);
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(html.find("<td>" + mode_escaped + "</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("log\\xff.csv"), std::string::npos) << html;
    expect_nothing_raw(html);
}

TEST(outside_names, are_escaped_in_every_output_of_the_determination) {
    hostile_station s;
    struct {
        const char* format;
        std::string file_shown, mode_shown;
    } const cases[] = {
        {"csv", s.dir.path + "/log\\xff.csv,2,2025-01-19 05:00,", "," + mode_escaped + ","},
        {"json", "{\"file\": \"" + s.dir.path + "/log\\ufffd.csv\", \"line\": 2,",
         "\"mode\": " + mode_in_json},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        command_outcome o =
            run_determine({"--station-file", s.profile, "--readings", s.log, "--format", c.format});
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_NE(o.out.find(c.file_shown), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(c.mode_shown), std::string::npos) << o.out;
        expect_nothing_raw(o.out);
        EXPECT_NE(o.err.find("/log\\xff.csv:4: mode " + mode_escaped), std::string::npos) << o.err;
        expect_nothing_raw(o.err);
    }
}

TEST(outside_names, are_escaped_on_the_card) {
    hostile_station s;
    command_outcome o = run_command(limits_command, {"--station-file", s.profile});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find(mode_escaped), std::string::npos) << o.out;
    expect_nothing_raw(o.out);
}

}  // namespace
