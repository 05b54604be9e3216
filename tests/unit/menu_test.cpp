// The main menu: its screen, its key table and its questions.
#include <gtest/gtest.h>

#include <ostream>

#include "session.h"
#include "shell/menu.h"
#include "toolkit/identity.h"
#include "toolkit/prompt.h"

namespace {

// The whole screen as screen_text gives it: 25 rows, each closed by a newline, with no blanks kept
// at the row ends. The last row is the prompt.
const char* const menu_fixture =
    "TELVANIX  ++ Section 73.51  Determining AM operating power ++  (c) KESTREL\n"
    "\n"
    "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
    "  + Except when it is NOT POSSIBLE or appropriate to use the DIRECT METHOD +\n"
    "  + of power determination due to technical reasons, the INDIRECT METHOD   +\n"
    "  + of determining operating power may be used on a temporary basis.  A    +\n"
    "  + notation must be made in the station log indicating start/end date and +\n"
    "  + time of using the indirect method of power determination.              +\n"
    "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
    "\n"
    "\n"
    "DETERMINE POWER BY:  <1> DIRECT METHOD using an RF POWER METER to measure it\n"
    "                         and CALCULATE the efficiency factor F.\n"
    "\n"
    "                     <2> DIRECT METHOD using RF CURERENT & RESISTANCE to\n"
    "                         measure it and CALCULATE the efficiency factor F.\n"
    "\n"
    "                     <3> INDIRECT METHOD using the F (Efficiency Factor) to\n"
    "                         CALCULATE operating power.\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >\n";

// Row 25 without its newline, for comparison with row_trimmed. It is 79 characters long, and the
// blank between the last brackets is the 78th, where the cursor waits.
const std::string menu_prompt =
    "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >";

TEST(menu, start_beeps_once_and_paints_the_menu) {
    session s;
    // run gives false when the menu has not returned but still waits for a key after the queued
    // ones are used up. With no key queued, this is the state right after the first painting.
    EXPECT_FALSE(s.run(main_menu));
    EXPECT_EQ(s.screen_text(), menu_fixture);
    EXPECT_EQ(s.term.bells, 1);
    EXPECT_EQ(s.cursor_col(), 78);
    EXPECT_EQ(s.cursor_row(), 25);
    EXPECT_EQ(s.attrs(1, 25, 1), "70");
    // The reverse bar covers the prompt's 79 columns and stops there: column 80 has the normal
    // attribute again.
    EXPECT_EQ(s.attrs(79, 25, 2), "70 07");
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(s.attrs(1, r, 1), "07") << r;
}

TEST(menu, identification_line_fits_row_1) {
    // Both lines are held to 79 columns, the width of the bar on row 25, so neither reaches column
    // 80.
    EXPECT_LE(std::strlen(identification_line), 79u);
    EXPECT_LE(std::strlen(version_line), 79u);
}

struct key_case {
    const char* name;
    std::vector<int> keys;
    int bells;          // after the start's beep
    // A null pointer stands for the menu's own prompt.
    const char* row25;  // what row 25 shows while the next key is awaited
};

// A failing case is named in the output, not dumped as bytes.
void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

using namespace keycode;
const char* const quit_q = "DO YOU REALLY WANT TO QUIT <Y>es or <N>o? < >";
const char* const restart_q = "DO YOU REALLY WANT TO RESTART?  <Y>es or <N>o? < >";

// The bell counts tell apart paths that end on the same screen. At restart, the question sounds
// one beep and the new start another, so 'R', 'y' gives 2, while 'R', 'N' gives 1. Answering no to
// a question is silent, and Enter at the quit question counts as no.
const key_case key_cases[] = {
    {"unknown_key_beeps", {'x'}, 1, nullptr},
    {"high_code_is_unknown", {0xE9}, 1, nullptr},
    {"extended_key_beeps_once", {f1}, 1, nullptr},
    {"enter_asks_to_quit", {enter}, 1, quit_q},
    {"esc_asks_to_quit", {esc}, 1, quit_q},
    {"q_asks_to_quit", {'q'}, 1, quit_q},
    {"n_at_quit_returns_to_prompt", {'Q', 'n'}, 1, nullptr},
    {"enter_at_quit_returns_to_prompt", {'Q', enter}, 1, nullptr},
    {"r_asks_to_restart", {'r'}, 1, restart_q},
    {"y_at_restart_repaints", {'R', 'y'}, 2, nullptr},
    {"n_at_restart_keeps_the_menu", {'R', 'N'}, 1, nullptr},
    {"worksheet_return_repaints", {'1', enter, 'N', 'Y'}, 4, nullptr},
    // Each opening of the viewer sounds two beeps; Esc leaves it and the menu comes back.
    {"info_keys_open_the_viewer_and_restore", {'?', esc, '/', esc, 'I', esc, 'i', esc}, 8, nullptr},
};

class menu_keys : public ::testing::TestWithParam<key_case> {};

TEST_P(menu_keys, act_by_the_key_table) {
    const key_case& c = GetParam();
    session s;
    for (int k : c.keys) s.term.key(k);
    EXPECT_FALSE(s.run(main_menu));
    // The 1 is the beep of the start, which the table leaves out of its counts.
    EXPECT_EQ(s.term.bells, 1 + c.bells);
    std::string want25 = c.row25 ? c.row25 : menu_prompt;
    EXPECT_EQ(s.row_trimmed(25), want25);
    std::string menu_rows = s.screen_text();
    // Cuts off row 25, which may hold a question and is checked above. The text ends in a newline,
    // so the search starts one character before it and finds the newline that closes row 24; the +
    // 1 keeps that one.
    menu_rows = menu_rows.substr(0, menu_rows.rfind('\n', menu_rows.size() - 2) + 1);
    std::string fixture_rows = menu_fixture;
    fixture_rows = fixture_rows.substr(0, fixture_rows.rfind('\n', fixture_rows.size() - 2) + 1);
    EXPECT_EQ(menu_rows, fixture_rows) << "rows 1 to 24 stay the menu";
}

INSTANTIATE_TEST_SUITE_P(cases, menu_keys, ::testing::ValuesIn(key_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(menu, question_cursor_stands_between_the_brackets) {
    // The column is that of the blank in the closing "< >". The quit question has 43 characters
    // before it, hence 44; the restart question is longer and has 48, hence 49.
    for (auto [k, col] : {std::pair{'q', 44}, {'r', 49}}) {
        session s;
        s.term.key(k);
        s.run(main_menu);
        EXPECT_EQ(s.cursor_col(), col);
        EXPECT_EQ(s.cursor_row(), 25);
    }
}

TEST(menu, y_at_quit_ends_on_a_cleared_screen) {
    for (int y : {'y', 'Y'}) {
        session s;
        s.term.key('q');
        s.term.key(y);
        // Here run gives true, because main_menu returned by itself; the lambda is there to check
        // its result as well.
        EXPECT_TRUE(s.run([] { EXPECT_EQ(main_menu(), 0); }));
        EXPECT_EQ(s.screen_text(), std::string(25, '\n'));
        // The last cell of row 25 must be normal too, so that clearing leaves none of the reverse
        // bar behind.
        EXPECT_EQ(s.attrs(80, 25, 1), "07");
        EXPECT_EQ(s.cursor_col(), 1);
        EXPECT_EQ(s.cursor_row(), 1);
    }
}

TEST(menu, version_line_shows_for_a_moment_and_drops_keys_typed_meanwhile) {
    session s;
    s.term.key('v');
    s.term.during_pause({'q'});
    EXPECT_FALSE(s.run(main_menu));
    // One beep for the start and one for the v. Had the q survived the pause, the quit question
    // would have added a third.
    EXPECT_EQ(s.term.bells, 2);
    EXPECT_GT(s.term.now_ms, 0u);
    EXPECT_LE(s.term.now_ms, 1000u);
    EXPECT_EQ(s.row_trimmed(25), menu_prompt) << "the q typed during the pause was dropped";
}

TEST(menu, version_line_is_shown_in_reverse_video_on_row_25) {
    session s;
    std::string shown;
    std::string attr1;
    s.term.on_show = [&] {
        // The version line is gone again when run returns, so it has to be caught while it is
        // shown. A clock still at 0 means the pause has not passed yet. If row 25 is blank at an
        // earlier showing, shown stays empty and the next showing is tried.
        if (shown.empty() && s.term.now_ms == 0 && s.row_trimmed(25) != menu_prompt) {
            shown = s.row_trimmed(25);
            attr1 = s.attrs(1, 25, 1);
        }
    };
    s.term.key('V');
    s.run(main_menu);
    EXPECT_EQ(shown, version_line);
    EXPECT_EQ(attr1, "70");
}

TEST(menu, keys_typed_while_painting_are_dropped) {
    session s;
    s.term.key('R');
    s.term.group({'y', 'x', 'q'});  // x and q come in while the menu repaints
    EXPECT_FALSE(s.run(main_menu));
    // Start, restart question and new start make 3. If x had outlived the repainting there would
    // be a fourth beep, and a surviving q would have put the quit question on row 25.
    EXPECT_EQ(s.term.bells, 3);
    EXPECT_EQ(s.row_trimmed(25), menu_prompt);
}

TEST(menu, clr_top_leaves_row_1) {
    session s;
    // Each row gets text first, so that a row left uncleared shows up below.
    for (int r = 1; r <= 25; ++r) {
        con::gotoxy(1, r);
        con::printf("row %d", r);
    }
    clr_top();
    EXPECT_EQ(s.row_trimmed(1), "row 1");
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(s.row_trimmed(r), "") << r;
    // The last text written ends in column 6 of row 25, so clr_top has to bring the cursor back to
    // column 1 itself.
    EXPECT_EQ(s.cursor_col(), 1);
    EXPECT_EQ(s.cursor_row(), 25);
}

}  // namespace
