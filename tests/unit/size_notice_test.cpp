// The notice shown while the terminal is too small: the terminal it names, and its lines at the sizes
// a too small terminal comes in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/size_notice.h"

namespace {

using size_notice::host;

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + " ";
    return all;
}

TEST(size_notice, the_host_comes_from_tmux_and_screen_before_term) {
    struct {
        const char* tmux;
        const char* sty;
        const char* term;
        host want;
    } cases[] = {
        {"/tmp/tmux-0/default,12,0", nullptr, "screen-256color", host::tmux},
        {"/tmp/tmux-0/default,12,0", "1234.pts-0", "tmux-256color", host::tmux},  // tmux inside screen
        {nullptr, "1234.pts-0.host", "screen.xterm-256color", host::screen},
        {"", "", "xterm-256color", host::xterm},  // empty is unset
        {nullptr, nullptr, "xterm", host::xterm},
        {nullptr, nullptr, "linux", host::other},
        {nullptr, nullptr, nullptr, host::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(size_notice::host_of(c.tmux, c.sty, c.term), c.want) << (c.term ? c.term : "no TERM");
}

TEST(size_notice, each_host_gets_its_way_to_25_rows_and_the_way_out) {
    struct {
        host where;
        const char* says;
    } cases[] = {
        {host::tmux, "tmux set status off"},
        {host::screen, ":height 25 80"},
        {host::xterm, "xterm -geometry 80x25"},
        {host::other, "25 rows high"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = size_notice::lines(c.where, 24, 80);
        EXPECT_EQ(lines[0], "TELVANIX needs 80 x 25; this terminal is 80 x 24. Ctrl+C leaves.");
        EXPECT_NE(joined(lines).find(c.says), std::string::npos) << joined(lines);
        EXPECT_NE(joined(lines).find("Keys typed meanwhile are kept"), std::string::npos);
        EXPECT_LE(lines.size(), 24u) << "the whole notice fits the usual 24 rows";
    }
}

// A terminal too narrow (a tmux pane split beside another) is told of the columns, not of rows it has.
TEST(size_notice, a_narrow_terminal_is_told_of_the_columns) {
    struct {
        host where;
        int rows, cols;
        const char* says;
        const char* not_says;
    } cases[] = {
        {host::tmux, 30, 40, "In tmux: the pane is as wide as the terminal outside", "26 rows"},
        {host::tmux, 30, 40, "zoom the pane with Ctrl+B then z", "status off"},
        {host::tmux, 24, 79, "26 rows", nullptr},
        {host::tmux, 24, 79, "give that terminal 80 columns", nullptr},
        {host::xterm, 30, 79, "drag the window to 80 columns,", "25 rows"},
        {host::xterm, 24, 79, "drag the window to 80 columns and 25 rows,", nullptr},
        {host::screen, 30, 79, "runs in 80 columns.", "caption"},
        {host::screen, 24, 80, "runs in 25 rows (26 with a caption line).", "columns"},
        {host::other, 30, 79, "at least 80 columns wide", nullptr},
    };
    for (const auto& c : cases) {
        const std::string all = joined(size_notice::lines(c.where, c.rows, c.cols));
        EXPECT_NE(all.find(c.says), std::string::npos) << all;
        if (c.not_says) {
            EXPECT_EQ(all.find(c.not_says), std::string::npos) << all;
        }
    }
}

TEST(size_notice, lines_break_at_blanks_short_of_the_last_column) {
    for (int cols : {79, 40, 20}) {  // 20: wider than the longest word
        const std::vector<std::string> lines = size_notice::lines(host::tmux, 10, cols);
        std::string words;
        for (const std::string& line : lines) {
            EXPECT_LT(static_cast<int>(line.size()), cols) << '"' << line << '"';
            EXPECT_TRUE(line.empty() || (line.front() != ' ' && line.back() != ' ')) << '"' << line << '"';
            if (!line.empty()) words += line + " ";
        }
        // Broken only at blanks: the words are the same as on one line of each (a terminal of 79
        // columns is told of the columns too, as any narrower one is).
        std::string wide;
        for (const std::string& line : size_notice::lines(host::tmux, 10, 79))
            if (!line.empty()) wide += line + " ";
        EXPECT_EQ(words, wide.replace(wide.find("79 x 10"), 2, std::to_string(cols))) << cols;
    }
}

}  // namespace
