// The worksheets at their edges as an engineer meets them: a result too wide for its cell, values just
// past their limits, a narrow F after a wide one. The real stations themselves go through both the screen
// and the command in both_doors_test.
#include <gtest/gtest.h>

#include <string>

#include "session.h"
#include "worksheet_reset.h"
#include "worksheets/worksheet_state.h"
#include "worksheets/worksheets.h"

namespace {

std::string cells(int col, int row, int len) { return session::row(row).substr(col - 1, len); }

// A DC input power too wide for its cell is no result, and the bell says so: one bell more than the
// same keys give with a current that fits.
TEST(real_station, an_input_power_too_wide_for_its_cell_rings_the_bell) {
    auto bells_with_current = [](const char* amperes) {
        session s;
        reset_worksheet_state();
        s.term.type(std::string("N50\rANO60\rV25000\rC") + amperes + "\r");
        s.run(pwr_direct);
        return s.term.bells;
    };
    EXPECT_EQ(bells_with_current("1000"), bells_with_current("399.99") + 1);
}

// A value past its limit is refused with the range message, so it never reaches the worksheet.
TEST(real_station, values_just_past_the_limits_are_refused) {
    const std::pair<const char*, const double*> past[] = {
        {"N50.001\r", &values.nom_power},
        {"O60.001\r", &values.meas_power},
        {"C1000.001\r", &values.current},
        {"V25000.1\r", &values.voltage},
    };
    for (auto [keys, variable] : past) {
        session s;
        reset_worksheet_state();
        s.term.type(keys);
        s.run(pwr_direct);
        EXPECT_EQ(s.term.now_ms, 3000u) << keys << ": the range message's hold";
        EXPECT_EQ(*variable, 0) << keys;
    }
}

// An F too wide for its cell runs on to its mark; a narrower F after it leaves no digit of it behind,
// in the direct worksheet, and in the indirect one where the F is entered over it.
TEST(real_station, a_narrow_f_after_a_wide_one_leaves_no_stale_digit) {
    // 40.5 V x 0.01 A = 0.000405 kW; 50 / 0.000405 = 123456.79, which runs on to the mark.
    const char* wide = "N50\rANO50\rV40.5\rC0.01\r";
    session s;
    reset_worksheet_state();
    s.term.type(wide);
    s.run(pwr_direct);
    EXPECT_EQ(cells(21, 16, 13), "123456.79????");

    session t;
    reset_worksheet_state();
    t.term.type(wide);
    t.term.type("V25000\rC2.5\r");  // 50 / 62.5 = 0.800
    t.run(pwr_direct);
    EXPECT_EQ(cells(21, 16, 13), "   0.800     ");

    session u;  // the indirect worksheet shows the wide F, then takes an F typed over it
    reset_worksheet_state();
    u.term.type(wide);
    u.run(pwr_direct);
    session v;
    v.term.type("F0.85\r");
    v.run(pwr_indirect);
    EXPECT_EQ(cells(21, 16, 13), "   0.850     ");
}

}  // namespace
