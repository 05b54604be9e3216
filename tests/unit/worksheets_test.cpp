// The three worksheets: their screens, their key tables, the leave sequence, and the road of one
// determination from the menu to the saved file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "session.h"
#include "shell/menu.h"
#include "temp_dir.h"
#include "worksheet_reset.h"
#include "worksheets/worksheet_state.h"
#include "worksheets/worksheets.h"

namespace {

// A row as the screen holds it: the text filled out with blanks to 80 columns.
std::string padded(const char* row) { return std::string(row).append(80, ' ').substr(0, 80); }

using namespace keycode;

// ==== freshly drawn screens ==============================================================================
const char* const common_head =
    "TELVANIX  ++ Section 73.51  Determining AM operating power ++  (c) KESTREL\n"
    "\n"
    "\n";
// Written without trailing blanks, as screen_text gives its rows trimmed. Text that is compared
// with row() goes through padded instead.
const char* const station_row =
    "<S>TATION:              <N>OMINAL POWER:          kW  [ ] DA  [ ] NDA <A>NTENNA\n";
const char* const border =
    "+------------------------------------------------------------------------------+\n";
// Rows 18 to 24, between the last border and the prompt on row 25.
const char* const blank_tail = "\n\n\n\n\n\n\n";

// The row parameters are named for the screen row they fill; the other rows are the same in the
// three worksheets. title has to bring its own newline, so that the one added after it makes the
// empty row 5. row8, row10 and row16 bring theirs too, while prompt does not.
std::string fresh_screen(const char* title, const char* row8, const char* row10, const char* row16,
                         const char* prompt) {
    // The first operand has to be a std::string, because two character pointers cannot be added.
    return std::string(common_head) + title + "\n" + station_row + border + row8 + border + row10 + border +
           "| INPUT <C>URRENT :          Amperes                                           |\n" + border +
           "| DC INPUT POWER  =          kW                                                |\n" + border +
           row16 + border + blank_tail + prompt + "\n";
}

// The text is 79 characters long, which puts the blank between < and > in column 78, where the
// cursor is expected. It has a name of its own because the test of No at the restart question
// compares it as well.
const char* const direct_prompt =
    "PRESS:  <S> <N> <A> <O> <D> <V> <C> <T> <?> or <ENTER> for the MAIN MENU    < >";

const std::string meter_screen = fresh_screen(
    " +++ DETERMINE OPERATING POWER by the DIRECT METHOD using an RF POWER METER +++\n",
    "| <O>PERATNG POWER:          kW     BY POWER <D>EVICE:                         |\n",
    "| INPUT <V>OLTAGE :          Volts                                             |\n",
    "| DIRECT F factor =                 FOR <T>RANSMITTER:                         |\n", direct_prompt);

// The power has an equals sign and no key letter here, since it is worked out from current and
// resistance. <R> stands in the prompt where the power-meter worksheet has <O>, and <D> asks for
// data on row 10 instead of a device on row 8.
const std::string rf_screen =
    fresh_screen(" +++ DETERMINE OPERATING POWER by DIRECT METHOD using CURRENT & RESISTANCE +++\n",
                 "| OPERATING POWER =          kW BY <R>F CURRENT:          RESISTANCE:          |\n",
                 "| INPUT <V>OLTAGE :          Volts             <D>ATA:                         |\n",
                 "| DIRECT F factor =                 FOR <T>RANSMITTER:                         |\n",
                 "PRESS:  <S> <N> <A> <R> <V> <D> <C> <T> <?> or <ENTER> for the MAIN MENU    < >");

// This is the one worksheet where F has a key. The power is a result again, and <D> sits on row 8.
const std::string indirect_screen =
    fresh_screen(" ++++++ DETERMINE OPERATING POWER by INDIRECT METHOD using an F FACTOR +++++++\n",
                 "| OPERATING POWER =          kW  BY F FACTOR   <D>ATA:                         |\n",
                 "| INPUT <V>OLTAGE :          Volts                                             |\n",
                 "|      <F> factor :                 FOR <T>RANSMITTER:                         |\n",
                 "PRESS:  <S> <N> <A> <D> <V> <C> <F> <T> <?> or <ENTER> to return to MENU    < >");

// Rows 6 to 16, R for a reverse-video cell; every other cell of rows 1 to 24 is normal.
const char* const meter_cells[] = {
    "RRR........RRRRRRRRRRRR.RRR..............RRRRRRRR......R.......R......RRR.......",
    "................................................................................",
    "..RRR...............RRRRRRRR.................RRR.......RRRRRRRRRRRRRRRRRRRRR....",
    "................................................................................",
    "........RRR.........RRRRRRRR....................................................",
    "................................................................................",
    "........RRR.........RRRRRRRR....................................................",
    "................................................................................",
    "....................RRRRRRRR....................................................",
    "................................................................................",
    "....................RRRRRRRR............RRR............RRRRRRRRRRRRRRRRRRRRR....",
};
// Row 8 has two narrower cells, 7 columns each, for current (49 to 55) and resistance (71 to 77),
// beside the usual 8 columns for the power. A change of width has to be made here and in the row
// text above together.
const char* const rf_cells[] = {
    "RRR........RRRRRRRRRRRR.RRR..............RRRRRRRR......R.......R......RRR.......",
    "................................................................................",
    "....................RRRRRRRR.......RRR..........RRRRRRR...............RRRRRRR...",
    "................................................................................",
    "........RRR.........RRRRRRRR...................RRR.....RRRRRRRRRRRRRRRRRRRRR....",
    "................................................................................",
    "........RRR.........RRRRRRRR....................................................",
    "................................................................................",
    "....................RRRRRRRR....................................................",
    "................................................................................",
    "....................RRRRRRRR............RRR............RRRRRRRRRRRRRRRRRRRRR....",
};
// Row 16 differs from the other two maps by the reversed <F> in columns 8 to 10.
const char* const indirect_cells[] = {
    "RRR........RRRRRRRRRRRR.RRR..............RRRRRRRR......R.......R......RRR.......",
    "................................................................................",
    "....................RRRRRRRR...................RRR.....RRRRRRRRRRRRRRRRRRRRR....",
    "................................................................................",
    "........RRR.........RRRRRRRR....................................................",
    "................................................................................",
    "........RRR.........RRRRRRRR....................................................",
    "................................................................................",
    "....................RRRRRRRR....................................................",
    "................................................................................",
    ".......RRR..........RRRRRRRR............RRR............RRRRRRRRRRRRRRRRRRRRR....",
};

std::string reverse_map(int row) {
    std::string m;
    for (int c = 1; c <= 80; ++c) {
        unsigned char a = session::attr(c, row);
        // An attribute other than 0x70 and 0x07 becomes '?', which no expected map contains, so a
        // blinking or coloured cell makes the comparison fail.
        m += a == 0x70 ? 'R' : a == 0x07 ? '.' : '?';
    }
    return m;
}

struct sheet_case {
    int menu_key;
    void (*sheet)();
    const std::string* screen;
    // Points at the first of eleven strings and carries no length. Row r is cells[r - 6], valid
    // for rows 6 to 16; the test uses a row of 80 dots for the others.
    const char* const* cells;
};

const sheet_case sheets[] = {
    {'1', pwr_direct, &meter_screen, meter_cells},
    {'2', pwr_rc_direct, &rf_screen, rf_cells},
    {'3', pwr_indirect, &indirect_screen, indirect_cells},
};

TEST(worksheets, each_is_drawn_below_the_identification_line_with_blank_cells) {
    for (const sheet_case& c : sheets) {
        session s;
        // values outlives the session, so without this call the entries of an earlier test or loop
        // turn would show in cells that are expected blank.
        reset_worksheet_state();
        s.term.key(c.menu_key);
        s.run(main_menu);
        EXPECT_EQ(s.screen_text(), *c.screen) << c.menu_key;
        for (int r = 1; r <= 24; ++r) {
            std::string want = r >= 6 && r <= 16 ? c.cells[r - 6] : std::string(80, '.');
            EXPECT_EQ(reverse_map(r), want) << "worksheet " << char(c.menu_key) << " row " << r;
        }
        // The prompt fills 79 columns in reverse video, and column 80 stays normal.
        EXPECT_EQ(reverse_map(25), std::string(79, 'R') + ".");
        EXPECT_EQ(s.cursor_col(), 78);
        EXPECT_EQ(s.cursor_row(), 25);
        EXPECT_EQ(s.term.bells, 2) << "the menu's, then the worksheet's prompt";
    }
}

// Whatever the calculation uses stands in its cell, so a saved record never holds a result without
// its inputs.
TEST(worksheets, stored_values_show_in_their_cells_on_a_fresh_screen) {
    session s;
    reset_worksheet_state();
    values.ant = 'D';
    values.nom_power = 10;
    values.meas_power = 9.5;
    values.voltage = 5000;
    values.current = 2;
    // Filled with blanks to 12 characters, the width of the station cell in columns 12 to 23.
    std::strcpy(values.station, "WXYZ        ");
    s.run(pwr_direct);
    EXPECT_EQ(s.row(6),
              padded("<S>TATION: WXYZ         <N>OMINAL POWER:   10.000 kW  [X] DA  [ ] NDA <A>NTENNA "));
    EXPECT_EQ(s.row(8).substr(20, 8), "   9.500");
    EXPECT_EQ(s.row(10).substr(20, 8), "  5000.0");
    EXPECT_EQ(s.row(12).substr(20, 8), "   2.000");
    // The results follow from the stored inputs: 5000 V * 2 A = 10 kW of DC input, and 9.5 kW / 10
    // kW = 0.950 for F.
    EXPECT_EQ(s.row(14).substr(20, 8), "  10.000");
    EXPECT_EQ(s.row(16).substr(20, 8), "   0.950");
    // With DA marked and 10 kW nominal, above the 5 kW named in the note, the frame of the note
    // begins on this row.
    EXPECT_EQ(s.row_trimmed(19), std::string(80, '+'));
    EXPECT_EQ(s.attrs(12, 6, 2), "70 70") << "a value keeps the reverse video of its cell";
}

// A value never entered leaves its cell as the form drew it, and an F computed by a direct worksheet
// is the F the indirect one shows and uses.
TEST(worksheets, each_worksheet_shows_the_values_it_uses) {
    session s;
    reset_worksheet_state();
    // The figures agree with one another, so a worksheet that recalculates shows the same numbers
    // as one that displays what is stored: 4 * 4 * 50 = 800 W, 2500 * 0.5 = 1.25 kW, and 0.8 /
    // 1.25 = 0.64.
    values.ant = 'N';
    values.nom_power = 1;
    values.meas_power = 0.8;
    values.voltage = 2500;
    values.current = 0.5;
    values.f_factor = 0.64;
    values.rf_current = 4;
    values.rf_resistance = 50;
    std::strcpy(values.r_data, "PROOF 2026           ");
    s.run(pwr_rc_direct);
    EXPECT_EQ(s.row(6).substr(52, 18), "  [ ] DA  [X] NDA ");
    EXPECT_EQ(s.row(8),
              padded("| OPERATING POWER =    0.800 kW BY <R>F CURRENT:   4.00   RESISTANCE:   50.00  |"));
    EXPECT_EQ(s.row(10),
              padded("| INPUT <V>OLTAGE :   2500.0 Volts             <D>ATA: PROOF 2026              |"));
    EXPECT_EQ(s.row(16).substr(0, 40), "| DIRECT F factor =    0.640        FOR ");
    EXPECT_EQ(s.row(16).substr(55, 21), std::string(21, ' ')) << "no transmitter entered";

    // Rows are read through static members of session, so both sessions look at one screen. The
    // checks on s must be finished before t runs.
    session t;
    // Set again so that this half does not depend on what the first worksheet left behind. The
    // indirect power is then 0.64 * 1.25 = 0.8 kW.
    values.f_factor = 0.64;
    t.run(pwr_indirect);
    EXPECT_EQ(t.row(8).substr(0, 55), "| OPERATING POWER =    0.800 kW  BY F FACTOR   <D>ATA: ");
    EXPECT_EQ(t.row(16).substr(0, 37), "|      <F> factor :    0.640        F");
}

// ==== the key tables =====================================================================================
struct key_case {
    void (*sheet)();
    int key;
    bool command;  // false: the key beeps, and the prompt beeps again
};

const key_case key_cases[] = {
    {pwr_rc_direct, 'O', false}, {pwr_indirect, 'o', false}, {pwr_direct, 'R', false},
    {pwr_indirect, 'r', false},  {pwr_direct, 'F', false},   {pwr_rc_direct, 'f', false},
    {pwr_direct, '/', false},    {pwr_direct, 'I', false},   {pwr_direct, 'i', false},
    {pwr_direct, 'x', false},    {pwr_direct, 0xE9, false},  {pwr_direct, f1, false},
    {pwr_direct, 'o', true},     {pwr_rc_direct, 'r', true}, {pwr_indirect, 'f', true},
};

TEST(worksheets, letters_act_only_where_they_belong) {
    for (const key_case& c : key_cases) {
        session s;
        reset_worksheet_state();
        s.term.key(c.key);
        s.run(c.sheet);
        if (c.command) {
            // The three prompts share these ten characters, so one comparison serves whichever
            // worksheet is running. An accepted letter replaces the prompt with its entry line and
            // adds no beep.
            EXPECT_NE(s.row(25).substr(0, 10), "PRESS:  <S") << c.key << " opens its entry";
            EXPECT_EQ(s.term.bells, 1) << c.key;
        } else {
            EXPECT_EQ(s.row(25).substr(0, 10), "PRESS:  <S") << c.key;
            EXPECT_EQ(s.term.bells, 3) << c.key << ": the first prompt, the refusal, the prompt again";
        }
    }
}

// The same entries are made twice, once without and once with a visit to the viewer, and the two
// final screens are compared. Attributes are compared for rows 1 to 24 and text for the whole
// screen.
TEST(worksheets, the_viewer_leaves_the_screen_as_it_was) {
    session s;
    reset_worksheet_state();
    s.term.type("N10\rAD");
    s.run(pwr_direct);
    // Copies are needed because the second session draws on the same screen.
    std::string before = s.screen_text();
    std::vector<std::string> before_attrs;
    for (int r = 1; r <= 24; ++r) before_attrs.push_back(s.attrs(1, r, 80));

    session t;
    reset_worksheet_state();
    // These two flags prove that the viewer really came up; equal screens alone would not show
    // that.
    bool form_drawn = false, viewer_shown = false;
    t.term.on_show = [&] {
        // rfind with position 0 tries the start of the row and nowhere else, which makes it a
        // prefix test.
        bool form = t.row(6).rfind("<S>TATION", 0) == 0;
        form_drawn |= form;
        // A row 6 without the form counts as the viewer after the form has been seen once, so a
        // wait before the first drawing is not mistaken for it.
        viewer_shown |= form_drawn && !form;
    };
    t.term.type("N10\rAD?");
    // Meant for the viewer. If '?' had not opened it, this Esc would bring up the save question
    // and the screens would differ.
    t.term.key(esc);
    t.run(pwr_direct);
    EXPECT_TRUE(viewer_shown);
    EXPECT_EQ(t.screen_text(), before);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(t.attrs(1, r, 80), before_attrs[r - 1]) << r;
}

// ==== leaving ============================================================================================
const char* const save_question = "DO YOU WANT TO SAVE THE SCREEN? <Y>es or <N>o? < >";
// The second blank after RESTART? makes this as long as the save question, 50 characters, so the
// answer cell is column 49 in both.
const char* const restart_question = "DO YOU REALLY WANT TO RESTART?  <Y>es or <N>o? < >";

TEST(worksheets, the_leave_keys_ask_to_save_then_to_restart) {
    for (int k : {enter, esc, int('Q'), int('q')}) {
        session s;
        reset_worksheet_state();
        // With a single key the run stops at the first question, which is still on row 25 when it
        // is checked.
        s.term.key(k);
        s.run(pwr_direct);
        EXPECT_EQ(s.row_trimmed(25), save_question) << k;
        EXPECT_EQ(s.cursor_col(), 49);
    }
    session s;
    reset_worksheet_state();
    s.term.type("N10\r");
    s.term.key(enter);
    // Declines the save, so the restart question follows at once without asking for a file name.
    s.term.type("n");
    s.run(pwr_direct);
    EXPECT_EQ(s.row_trimmed(25), restart_question);
    EXPECT_EQ(s.cursor_col(), 49);
}

TEST(worksheets, no_at_the_restart_question_keeps_the_worksheet) {
    session s;
    reset_worksheet_state();
    s.term.type("N10\r");
    s.term.key(enter);
    // The first n answers the save question, the second the restart question.
    s.term.type("nn");
    // False means that the worksheet was still waiting when the keys ran out: it was kept, along
    // with the 10 kW entered.
    EXPECT_FALSE(s.run(pwr_direct));
    EXPECT_EQ(s.row_trimmed(25), direct_prompt);
    EXPECT_EQ(s.row(6).substr(41, 8), "  10.000");

    session t;
    reset_worksheet_state();
    t.term.key(esc);
    t.term.type("ny");
    EXPECT_TRUE(t.run(pwr_direct)) << "Y at the restart question returns";
}

std::string read_file(const std::string& name) {
    // Binary mode leaves each \r\n as two bytes, which the size checks count on. A file that
    // cannot be opened gives an empty string.
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(worksheets, a_failed_save_stays_readable_before_the_restart_question) {
    session s;
    reset_worksheet_state();
    std::string shown_during_wait;
    s.term.on_show = [&] {
        // The message is gone from row 25 by the end of the run, so it is caught while it shows.
        // The test for 0 ms makes sure that it stood there before the clock of the terminal moved.
        if (s.term.now_ms == 0 && s.row(25).rfind("!! CANNOT", 0) == 0) shown_during_wait = s.row_trimmed(25);
    };
    s.term.key(enter);
    // y accepts the save, the rest up to \r is the file name. The directory is missing, so the
    // file cannot be created.
    s.term.type("y/nonexistent/dir/ws.txt\r");
    s.run(pwr_direct);
    EXPECT_EQ(shown_during_wait, "!! CANNOT SAVE TO: /nonexistent/dir/ws.txt  !!");
    EXPECT_EQ(s.term.now_ms, 3000u);
    EXPECT_EQ(s.row_trimmed(25), restart_question);
}

TEST(worksheets, a_good_save_goes_straight_on) {
    temp_dir dir;
    session s;
    reset_worksheet_state();
    s.term.key(enter);
    s.term.type("y" + dir.path + "/ws.txt\r");
    s.run(pwr_direct);
    // No time has passed, unlike the 3000 ms after a failed save.
    EXPECT_EQ(s.term.now_ms, 0u);
    EXPECT_EQ(s.row_trimmed(25), restart_question);
    // 24 rows of 80 characters and \r\n make 24 * 82 = 1968 bytes; row 25 with the question is not
    // saved.
    EXPECT_EQ(read_file(dir.path + "/ws.txt").size(), 1968u);
}

// ==== the road of one determination ======================================================================
const char* const determined_rows[] = {
    "TELVANIX  ++ Section 73.51  Determining AM operating power ++  (c) KESTREL",
    "",
    "",
    " +++ DETERMINE OPERATING POWER by the DIRECT METHOD using an RF POWER METER +++ ",
    "",
    "<S>TATION:              <N>OMINAL POWER:   10.000 kW  [X] DA  [ ] NDA <A>NTENNA ",
    "+------------------------------------------------------------------------------+",
    "| <O>PERATNG POWER:    9.500 kW     BY POWER <D>EVICE:                         |",
    "+------------------------------------------------------------------------------+",
    "| INPUT <V>OLTAGE :   5000.0 Volts                                             |",
    "+------------------------------------------------------------------------------+",
    "| INPUT <C>URRENT :    2.000 Amperes                                           |",
    "+------------------------------------------------------------------------------+",
    "| DC INPUT POWER  =   10.000 kW                                                |",
    "+------------------------------------------------------------------------------+",
    "| DIRECT F factor =    0.950        FOR <T>RANSMITTER:                         |",
    "+------------------------------------------------------------------------------+",
    "",
    "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++",
    "+ For a DA with a nominal power > 5 kW, the output power should be 5.3 percent +",
    "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be   10.530 kW       +",
    "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++",
    "",
    "",
};

TEST(worksheets, the_road_of_one_determination) {
    temp_dir dir;
    const std::string name = dir.path + "/road.txt";
    session s;
    reset_worksheet_state();
    std::vector<std::string> at_save_question;
    s.term.on_show = [&] {
        // Takes the rows once, at the first wait with the save question up, because the menu has
        // replaced them by the end of the run.
        if (at_save_question.empty() && s.row_trimmed(25) == save_question)
            for (int r = 1; r <= 24; ++r) at_save_question.push_back(s.row(r));
    };
    // 1 picks the worksheet, then come 10 kW nominal, antenna D, 9.5 kW output, 5000 V and 2 A.
    // The note on the expected screen follows from the nominal power: 10 * 1.053 = 10.530 kW.
    s.term.type("1N10\rADO9.5\rV5000\rC2\r");
    s.term.key(enter);
    // The first Y saves under the name, the second confirms the restart and leads back to the
    // menu.
    s.term.type("Y" + name + "\rY");
    s.run(main_menu);

    ASSERT_EQ(at_save_question.size(), 24u);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(at_save_question[r - 1], padded(determined_rows[r - 1])) << r;
    std::string want_file;
    // Built from the same table as the screen check, so the file must match what stood on the
    // screen, blanks included.
    for (const char* row : determined_rows) want_file += padded(row) + "\r\n";
    std::string file = read_file(name);
    EXPECT_EQ(file.size(), 1968u);
    EXPECT_EQ(file, want_file);

    EXPECT_EQ(s.row_trimmed(25),
              "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >");
    EXPECT_EQ(s.row(12).substr(0, 18), "DETERMINE POWER BY") << "the menu is repainted";
    // The entries outlast the return to the menu, which is what lets another worksheet use them.
    EXPECT_EQ(values.nom_power, 10);
    EXPECT_EQ(values.ant, 'D');
    EXPECT_EQ(values.meas_power, 9.5);
    EXPECT_EQ(values.f_factor, 0.95);
}

TEST(worksheets, after_a_restart_a_revisit_shows_the_kept_values) {
    session s;
    reset_worksheet_state();
    s.term.type("1N10\rANO8\rV5000\rC2\r");
    s.term.key(enter);
    s.term.type("nY");   // back to the menu
    // Neither the restart of the worksheet nor that of the menu clears values, so the new drawing
    // shows 10 kW of input and F = 8 / 10 = 0.800 without further entries.
    s.term.type("RY1");  // the menu's restart, then worksheet 1 again
    s.run(main_menu);
    EXPECT_EQ(s.row(6),
              padded("<S>TATION:              <N>OMINAL POWER:   10.000 kW  [ ] DA  [X] NDA <A>NTENNA "));
    EXPECT_EQ(s.row(8).substr(20, 8), "   8.000");
    EXPECT_EQ(s.row(14).substr(20, 8), "  10.000");
    EXPECT_EQ(s.row(16).substr(20, 8), "   0.800");
}

// F found by the power-meter worksheet is the F of the indirect one, with its mark.
TEST(worksheets, an_f_found_directly_shows_at_once_in_the_indirect_worksheet) {
    // An output of 12 kW from 5000 V * 2 A = 10 kW of input gives F = 1.2, more power out than in,
    // which brings up the mark.
    const std::string direct = "1N10\rANO12\rV5000\rC2\r";
    session s;
    reset_worksheet_state();
    s.term.type(direct);
    s.term.key(enter);
    s.term.type("nY3");
    s.run(main_menu);
    EXPECT_EQ(s.row(8).substr(20, 8), "  12.000");
    EXPECT_EQ(s.row(14).substr(20, 8), "  10.000");
    // Offset 20 is column 21: eight columns of value, one blank, then the mark in columns 30 to
    // 33.
    EXPECT_EQ(s.row(16).substr(20, 13), "   1.200 ????") << "the F in its cell, the mark beside it";
    // 0x87 is the normal attribute 0x07 with the blink bit set.
    EXPECT_EQ(s.attrs(30, 16, 4), "87 87 87 87");

    session t;
    reset_worksheet_state();
    t.term.type(direct);
    t.term.key(enter);
    // After the return to the menu, 3 opens the indirect worksheet and F replaces the factor by
    // 0.85. The mark has to go, its attributes return to normal, and the power becomes 0.85 * 10 =
    // 8.5 kW.
    t.term.type("nY3F0.85\r");
    t.run(main_menu);
    EXPECT_EQ(t.row(16).substr(20, 13), "   0.850     ");
    EXPECT_EQ(t.attrs(30, 16, 4), "07 07 07 07");
    EXPECT_EQ(t.row(8).substr(20, 8), "   8.500");
}

}  // namespace
