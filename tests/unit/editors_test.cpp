// The field editors, driven through the worksheets that call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"
#include "worksheet_reset.h"
#include "worksheets/editors.h"
#include "worksheets/worksheet_state.h"
#include "worksheets/worksheets.h"

namespace {

using namespace keycode;

// The pointers aim into values, which the cases share, so a case reads its result from the same
// place the sheet writes it.
struct number_case {
    void (*sheet)();
    const char* typed;  // the command letter, the value and Enter
    // Both count from 1 as on the screen; the string from row() counts from 0, so the test takes 1
    // off col.
    int col, row;
    const char* shown;  // the 9 cells from the value cell on
    double* variable;
    double stored;
};

// Rounding is for the screen alone: V1234.56 shows 1234.6 but stores 1234.56. A unit is converted
// before storing, so 4100mA is kept as 4.1 and shown as 4.100. Command letters work in either
// case.
const number_case number_cases[] = {
    {pwr_direct, "N0.01\r", 42, 6, "   0.010 ", &values.nom_power, 0.01},
    {pwr_direct, "n50\r", 42, 6, "  50.000 ", &values.nom_power, 50},
    {pwr_direct, "V25000\r", 21, 10, " 25000.0 ", &values.voltage, 25000},
    {pwr_direct, "c10\r", 21, 12, "  10.000 ", &values.current, 10},
    {pwr_direct, "O9.5\r", 21, 8, "   9.500 ", &values.meas_power, 9.5},
    {pwr_indirect, "F0.99\r", 21, 16, "   0.990 ", &values.f_factor, 0.99},
    {pwr_direct, "V1234.56\r", 21, 10, "  1234.6 ", &values.voltage, 1234.56},
    // a unit of the field's quantity, as the command line takes it
    {pwr_direct, "V15kV\r", 21, 10, " 15000.0 ", &values.voltage, 15000},
    {pwr_direct, "C4100mA\r", 21, 12, "   4.100 ", &values.current, 4.1},
    {pwr_direct, "O52600 W\r", 21, 8, "  52.600 ", &values.meas_power, 52.6},
};

TEST(editors, numbers_print_in_their_cells_by_their_formats) {
    for (const number_case& c : number_cases) {
        session s;
        reset_worksheet_state();
        s.term.type(c.typed);
        s.run(c.sheet);
        EXPECT_EQ(s.row(c.row).substr(c.col - 1, 9), c.shown) << c.typed;
        // The value has eight cells in reverse video; the ninth must stay 07, or the field has
        // spilled over its right edge.
        EXPECT_EQ(s.attrs(c.col, c.row, 9), "70 70 70 70 70 70 70 70 07") << c.typed;
        // The comparison has no tolerance, so a converted unit must give exactly the double the
        // literal gives.
        EXPECT_EQ(*c.variable, c.stored) << c.typed;
    }
}

TEST(editors, a_unit_of_another_quantity_is_refused_with_the_range_message) {
    session s;
    reset_worksheet_state();
    std::string message;
    // The hook sees row 25 while the sheet is still running, before a later prompt overwrites it.
    // The first text starting with !!! is kept.
    s.term.on_show = [&] {
        if (message.empty() && s.row(25).starts_with("!!!")) message = s.row_trimmed(25);
    };
    // There is one V for two values: after a refusal the editor asks again by itself, so 15kV
    // needs no new command letter.
    s.term.type("V15kW\r15kV\r");
    s.run(pwr_direct);
    EXPECT_EQ(message, "!!! DATA VALUE TOO BIG or too small !!!");
    EXPECT_EQ(values.voltage, 15000) << "taken only when typed again with its own unit";
    EXPECT_EQ(s.row(10).substr(20, 9), " 15000.0 ");
}

TEST(editors, the_label_blinks_while_the_value_is_taken) {
    session s;
    reset_worksheet_state();
    std::string while_typing;
    // F0 is 70 with the blink bit set. Each show under this prompt overwrites the sample, so the
    // last one stands.
    s.term.on_show = [&] {
        if (s.row_trimmed(25).rfind("ENTER nominal", 0) == 0) while_typing = s.attrs(25, 6, 3);
    };
    s.term.type("N5\r");
    s.run(pwr_direct);
    EXPECT_EQ(while_typing, "F0 F0 F0");
    EXPECT_EQ(s.attrs(25, 6, 3), "70 70 70");
}

TEST(editors, an_empty_number_beeps_twice_and_blanks_its_cell) {
    session s;
    reset_worksheet_state();
    // A value is stored first so that the empty entry has something to clear.
    s.term.type("V5000\r");
    s.term.type("V");
    s.term.key(enter);
    int bells_before_empty = 0;
    // Both entries show the same prompt; the 5000 already stored tells the second from the first.
    // The last matching show sets the count.
    s.term.on_show = [&] {
        if (s.row_trimmed(25) == "ENTER input voltage <volts>::" && values.voltage == 5000)
            bells_before_empty = s.term.bells;
    };
    s.run(pwr_direct);
    // Enter alone stores 0 instead of keeping 5000, and the cell goes blank instead of showing a
    // zero.
    EXPECT_EQ(values.voltage, 0);
    EXPECT_EQ(s.row(10).substr(20, 9), std::string(9, ' '));
    // data_input's beep, the editor's beep, then the prompt's as it returns
    EXPECT_EQ(s.term.bells - bells_before_empty, 3);
}

// Builds the form attrs() returns, with single spaces between and none at the end: "70" and 3 give
// "70 70 70".
std::string attrs_of(const char* attr, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += attr;
    }
    return s;
}

TEST(editors, a_full_station_fills_its_cell_and_a_13th_key_rings) {
    session s;
    reset_worksheet_state();
    // S is the command, W to K are the twelve characters that fit, and L is the 13th key, which
    // rings and is dropped.
    s.term.type("SWABCDEFGHIJKL\r");
    s.run(pwr_direct);
    EXPECT_STREQ(values.station, "WABCDEFGHIJK");
    EXPECT_EQ(s.row(6).substr(11, 13), "WABCDEFGHIJK ");
    EXPECT_EQ(s.attrs(12, 6, 13), attrs_of("70", 12) + " 07");
    EXPECT_EQ(s.term.bells, 3) << "the first prompt, the 13th key, the prompt again";
    EXPECT_EQ(values.nom_power, 0) << "the full text disturbs no other value";
}

TEST(editors, a_shorter_text_leaves_no_trace_of_the_longer_one) {
    // The second text is padded with spaces to twelve; without that, KQX over WABCDEF would read
    // KQXCDEF.
    session s;
    reset_worksheet_state();
    s.term.type("SWABCDEF\rSKQX\r");
    s.run(pwr_direct);
    EXPECT_STREQ(values.station, "KQX         ");
    EXPECT_EQ(s.row(6).substr(11, 12), "KQX         ");
}

// The same D command edits a different text in each sheet, so a case names both the label that
// must blink and the variable that must change.
struct d_case {
    void (*sheet)();
    int label_col, label_row;  // the "<D>" that blinks
    int value_row;             // the value cell starts at column 56
    char* variable;
};

TEST(editors, d_calls_the_editor_of_its_worksheet) {
    const d_case cases[] = {
        {pwr_direct, 46, 8, 8, values.device},
        {pwr_rc_direct, 48, 10, 10, values.r_data},
        {pwr_indirect, 48, 8, 8, values.factor_src},
    };
    for (const d_case& c : cases) {
        session s;
        reset_worksheet_state();
        std::string label;
        s.term.on_show = [&] {
            if (s.row(25).rfind("ENTER", 0) == 0) label = s.attrs(c.label_col, c.label_row, 3);
        };
        s.term.type("dBIRD 4421 #778\r");
        s.run(c.sheet);
        EXPECT_EQ(label, "F0 F0 F0");
        // The 14 characters typed are padded with 7 spaces to the field's 21.
        EXPECT_STREQ(c.variable, "BIRD 4421 #778       ");
        EXPECT_EQ(s.row(c.value_row).substr(55, 21), "BIRD 4421 #778       ");
        EXPECT_EQ(s.attrs(56, c.value_row, 21), attrs_of("70", 21));
        EXPECT_EQ(s.attrs(c.label_col, c.label_row, 3), "70 70 70");
    }
}

// The DA box at column 56 and the NDA box at column 64 of row 6.
std::string boxes() { return {static_cast<char>(session::ch(56, 6)), static_cast<char>(session::ch(64, 6))}; }

TEST(editors, antenna_takes_d_n_and_line_feed) {
    struct antenna_case {
        // Keys are ints because function keys and line feed go in beside letters, one at a time.
        std::vector<int> keys;
        char ant;
        const char* boxes;
    };
    // A new choice moves the X, and a line feed clears both boxes and stores a space. Enter, Esc
    // and other characters leave the prompt waiting, so the n after them still counts.
    const antenna_case cases[] = {
        {{'A', 'd'}, 'D', "X "},
        {{'a', 'N'}, 'N', " X"},
        {{'A', 'N', 'A', 'D'}, 'D', "X "},
        {{'A', 'D', 'A', line_feed}, ' ', "  "},
        {{'A', f10}, 'D', "X "},  // its scan code, 68, is the code of D
        {{'A', enter, esc, '7', 'x', 'n'}, 'N', " X"},
    };
    for (const antenna_case& c : cases) {
        session s;
        reset_worksheet_state();
        for (int k : c.keys) s.term.key(k);
        s.run(pwr_direct);
        EXPECT_EQ(values.ant, c.ant);
        EXPECT_EQ(boxes(), c.boxes);
        // The boxes keep their reverse video even when empty.
        EXPECT_EQ(s.attrs(56, 6, 1) + s.attrs(64, 6, 1), "7070");
        EXPECT_EQ(s.attrs(71, 6, 3), "70 70 70");
    }
}

TEST(editors, other_keys_at_the_antenna_prompt_redraw_it_without_a_beep) {
    session s;
    reset_worksheet_state();
    s.term.type("A");
    s.term.key(enter);
    s.term.type("q");
    s.run(pwr_direct);
    EXPECT_EQ(s.term.bells, 1) << "only the worksheet's first prompt";
    EXPECT_EQ(s.row_trimmed(25), "SELECT <D>A or <N>DA ANTENNA:");
    // The prompt is 29 characters long: its colon in column 29 has 70, column 30 is already plain,
    // and the cursor waits in column 31.
    EXPECT_EQ(s.attrs(29, 25, 2), "70 07");
    EXPECT_EQ(s.cursor_col(), 31);
    // The keys ran out with the prompt still open, so the label is still blinking.
    EXPECT_EQ(s.attrs(71, 6, 3), "F0 F0 F0");
    // No choice was made, so this is not the space that a line feed stores.
    EXPECT_EQ(values.ant, '\0');
}

// The console takes a line feed without an echo: on row 25 it would scroll the whole screen.
TEST(editors, a_line_feed_at_the_antenna_prompt_leaves_the_screen_where_it_is) {
    // A run without keys gives the screen to compare with; its text and attributes are copied into
    // strings before the second run.
    session fresh;
    reset_worksheet_state();
    fresh.run(pwr_direct);
    const std::string fresh_screen = fresh.screen_text();
    std::string fresh_attrs;
    for (int r = 1; r <= 25; ++r) fresh_attrs += fresh.attrs(1, r, 80) + "\n";

    session s;
    reset_worksheet_state();
    // D sets the X, the second A opens the prompt again, and the line feed then clears the choice.
    s.term.type("ADA");
    s.term.key(line_feed);
    s.run(pwr_direct);
    EXPECT_EQ(s.screen_text(), fresh_screen) << "the X went and nothing moved";
    std::string attrs;
    // Attributes are compared on all 25 rows because a label left blinking would not show in the
    // text.
    for (int r = 1; r <= 25; ++r) attrs += s.attrs(1, r, 80) + "\n";
    EXPECT_EQ(attrs, fresh_attrs);
    EXPECT_EQ(values.ant, ' ');
}

}  // namespace
