// Worksheet 2's RF current and resistance, and the operating power computed from them.
#include <gtest/gtest.h>

#include <string>

#include "session.h"
#include "worksheet_reset.h"
#include "worksheets/worksheet_state.h"
#include "worksheets/worksheets.h"

namespace {

using namespace keycode;

// Columns count from 1 as on the screen, hence the minus one for the string's index.
std::string cells(int col, int row, int len) { return session::row(row).substr(col - 1, len); }

struct power_case {
    const char* amps;
    const char* ohms;
    double power;       // 0: refused
    const char* shown;  // the operating power cell and the blank after it
};

// Power in kW is amps squared times ohms over 1000: 10 A into 50 ohms gives 5. Both limits are
// accepted, 0.01 and 60. Just past them, 10 A into 600.01 ohms gives 60.001 and 1 A into 5 ohms
// gives 0.005, and both are refused with a blank cell.
const power_case power_cases[] = {
    {"10", "50", 5, "   5.000 "},    {"10", "500", 50, "  50.000 "},
    {"10", "550", 55, "  55.000 "},  // above a nominal 50 kW: a 50 kW DA runs at 52.65
    {"10", "600", 60, "  60.000 "},  {"10", "600.01", 0, "         "},
    {"1", "10", 0.01, "   0.010 "},  {"1", "5", 0, "         "},
    {"100", "1000", 0, "         "},
};

TEST(rf_entry, the_power_is_current_squared_times_resistance_from_0_01_to_60_kw) {
    for (const power_case& c : power_cases) {
        session s;
        // The worksheet values are shared between sessions, so each case clears them or it would
        // start from the previous one's entries.
        reset_worksheet_state();
        values.meas_power = 7;  // from another worksheet: always overwritten
        // The first R opens the sub-prompt, C and R there each take a value ended by a carriage
        // return, and the Enter below ends the sub-prompt.
        s.term.type(std::string("RC") + c.amps + "\rR" + c.ohms + "\r");
        int bells_before_end = 0;
        s.term.on_show = [&] {
            // Overwritten each time the sub-prompt is shown, so it ends up with the count from its
            // last showing. Beeps after that belong to the power's result and the worksheet's
            // prompt.
            if (s.row(25).rfind("PRESS:  <C>URRENT", 0) == 0) bells_before_end = s.term.bells;
        };
        s.term.key(enter);
        s.run(pwr_rc_direct);
        EXPECT_EQ(values.meas_power, c.power) << c.amps << " A " << c.ohms << " ohms";
        EXPECT_EQ(cells(21, 8, 9), c.shown) << c.amps << " A " << c.ohms << " ohms";
        // a refused power beeps once, then the worksheet's prompt
        EXPECT_EQ(s.term.bells - bells_before_end, c.power == 0 ? 2 : 1) << c.amps;
        EXPECT_EQ(s.attrs(36, 8, 3), "70 70 70") << "the <R> stops blinking";
    }
}

TEST(rf_entry, current_and_resistance_print_by_their_format) {
    const struct {
        const char* keys;
        int col;
        const char* shown;
    } cases[] = {
        {"c100\r", 49, " 100.00"},
        {"C0.01\r", 49, "   0.01"},
        {"r1000\r", 71, "1000.00"},
        {"R0.01\r", 71, "   0.01"},
        // a unit of the value's quantity is converted
        {"c2500mA\r", 49, "   2.50"},
        {"R50 ohms\r", 71, "  50.00"},
    };
    for (const auto& c : cases) {
        session s;
        reset_worksheet_state();
        // The leading r opens the sub-prompt; each case's own first letter, in either case, then
        // picks the value.
        s.term.type(std::string("r") + c.keys);
        s.run(pwr_rc_direct);
        EXPECT_EQ(cells(c.col, 8, 7), c.shown) << c.keys;
        EXPECT_EQ(s.attrs(c.col, 8, 7), "70 70 70 70 70 70 70") << c.keys;
    }
}

TEST(rf_entry, the_words_blink_while_their_value_is_taken) {
    session s;
    reset_worksheet_state();
    std::string current_word, resistance_word, r_label;
    s.term.on_show = [&] {
        if (s.row(25).rfind("ENTER RF CURRENT", 0) == 0) current_word = s.attrs(41, 8, 7);
        if (s.row(25).rfind("ENTER RESISTANCE", 0) == 0) resistance_word = s.attrs(59, 8, 10);
        // Matches the prompts of both entries, so it keeps the attributes seen at the later one.
        if (s.row(25).rfind("ENTER", 0) == 0) r_label = s.attrs(36, 8, 3);
    };
    // The resistance entry is left open, so after the run CURRENT must already be back to 07 while
    // the other word still blinks. Blinking is the attribute's high bit: 07 becomes 87 and 70
    // becomes F0.
    s.term.type("RC2\rR");
    s.run(pwr_rc_direct);
    EXPECT_EQ(current_word, "87 87 87 87 87 87 87");
    EXPECT_EQ(resistance_word, "87 87 87 87 87 87 87 87 87 87");
    EXPECT_EQ(r_label, "F0 F0 F0");
    EXPECT_EQ(cells(41, 8, 7), "CURRENT");
    EXPECT_EQ(s.attrs(41, 8, 7), "07 07 07 07 07 07 07") << "CURRENT blinks no more";
}

TEST(rf_entry, the_sub_prompt_waits_between_its_brackets_and_beeps_at_other_keys) {
    session s;
    reset_worksheet_state();
    s.term.type("R");
    // Minus one means the sub-prompt has not been seen yet. Only its first showing is recorded, so
    // the beeps for both wrong keys fall after it.
    int bells_at_sub_prompt = -1;
    s.term.on_show = [&] {
        if (bells_at_sub_prompt < 0 && s.row(25).rfind("PRESS:  <C>URRENT", 0) == 0)
            bells_at_sub_prompt = s.term.bells;
    };
    s.term.key('x');
    s.term.key(f1);
    s.run(pwr_rc_direct);
    EXPECT_EQ(s.row_trimmed(25), "PRESS:  <C>URRENT or <R>ESISTANCE or <ENTER>  < >");
    // Column 48 is the blank between the brackets, which stand in columns 47 and 49.
    EXPECT_EQ(s.cursor_col(), 48);
    EXPECT_EQ(s.term.bells - bells_at_sub_prompt, 2)
        << "x and the extended key, once each; no beep of its own";
}

TEST(rf_entry, an_empty_entry_forgets_the_value_and_the_power_is_refused) {
    session s;
    reset_worksheet_state();
    s.term.type("rc10\rr50\rc");
    // Enter with nothing typed sets the current to 0 and blanks its cell, while the resistance
    // keeps its 50. The power would then be 0 kW, below the 0.01 limit.
    s.term.key(enter);
    s.term.key('q');
    s.run(pwr_rc_direct);
    EXPECT_EQ(values.rf_current, 0);
    EXPECT_EQ(values.rf_resistance, 50);
    EXPECT_EQ(cells(49, 8, 7), "       ");
    EXPECT_EQ(values.meas_power, 0);
}

TEST(rf_entry, a_later_visit_computes_from_the_stored_values) {
    session s;
    reset_worksheet_state();
    values.rf_current = 10;
    values.rf_resistance = 50;
    s.term.type("R");
    // No value is typed in this visit, so the 5 kW can come only from the stored 10 A and 50 ohms,
    // and leaving by Esc still computes it.
    s.term.key(esc);
    s.run(pwr_rc_direct);
    EXPECT_EQ(cells(21, 8, 8), "   5.000");
    EXPECT_EQ(cells(49, 8, 7), "  10.00") << "the stored values show in their cells";
    EXPECT_EQ(cells(71, 8, 7), "  50.00");
    EXPECT_EQ(values.meas_power, 5);
}

}  // namespace
