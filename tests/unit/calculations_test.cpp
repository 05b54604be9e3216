// The direct and indirect results, the F warning mark and the DA notice, on the rows they own.
#include <gtest/gtest.h>

#include <string>

#include "session.h"
#include "worksheet_reset.h"
#include "worksheets/calculations.h"
#include "worksheets/worksheet_state.h"

namespace {

// Columns and rows count from 1, hence col - 1 for the string: cells(21, 14, 8) is columns 21 to
// 28 of row 14.
std::string cells(int col, int row, int len) { return session::row(row).substr(col - 1, len); }

// Resets first, so that no result of an earlier test stays in the shared values. The results are
// not computed here: each test calls calc_direct itself.
void set_direct(char antenna, double nominal, double measured, double volts, double amps) {
    reset_worksheet_state();
    values.ant = antenna;
    values.nom_power = nominal;
    values.meas_power = measured;
    values.voltage = volts;
    values.current = amps;
}

TEST(calculations, direct_gives_the_dc_input_power_and_f) {
    session s;
    set_direct('N', 10, 8, 5000, 2);
    // 5000 V x 2 A = 10 kW of DC input power, and 8 / 10 gives an F of 0.8.
    calc_direct(values);
    EXPECT_EQ(values.input_power, 10);
    EXPECT_EQ(values.f_factor, 0.8);
    EXPECT_EQ(cells(21, 14, 8), "  10.000");
    // Eight columns of figure, then five blanks: column 29 and the mark's four, 30 to 33.
    EXPECT_EQ(cells(21, 16, 13), "   0.800     ");
    EXPECT_EQ(s.attrs(30, 16, 4), "07 07 07 07");
    EXPECT_EQ(values.da, 1.0);
    for (int r = 19; r <= 22; ++r) EXPECT_EQ(s.row_trimmed(r), "") << r;
}

struct mark_case {
    double measured;  // at 1 kW of DC input power
    bool marked;
};

TEST(calculations, an_f_above_0_99_draws_a_blinking_mark) {
    for (mark_case c : {mark_case{0.99, false}, {0.991, true}, {1.2, true}, {0.5, false}}) {
        session s;
        // 1000 V x 1 A is 1 kW, so F equals the measured power. The limit itself, 0.99, must stay
        // unmarked.
        set_direct('N', 10, c.measured, 1000, 1);
        calc_direct(values);
        EXPECT_EQ(cells(30, 16, 4), c.marked ? "????" : "    ") << c.measured;
        // 87 is the normal attribute 07 with the blink bit, 80, added.
        EXPECT_EQ(s.attrs(30, 16, 4), c.marked ? "87 87 87 87" : "07 07 07 07") << c.measured;
    }
}

TEST(calculations, the_mark_goes_with_the_next_complete_result) {
    session s;
    set_direct('N', 10, 1.2, 1000, 1);
    calc_direct(values);
    // The first run had an F of 1.2 and drew the mark. This one has 0.5 and must take away both
    // the characters and their blinking attribute.
    values.meas_power = 0.5;
    calc_direct(values);
    EXPECT_EQ(cells(30, 16, 4), "    ");
    EXPECT_EQ(s.attrs(30, 16, 4), "07 07 07 07");
}

TEST(calculations, a_huge_f_runs_into_the_mark) {
    session s;
    // 1 V x 0.01 A = 0.00001 kW, and 50 / 0.00001 = 5000000. With three decimals that is 11
    // characters, columns 21 to 31, so the mark at column 30 covers the last two.
    set_direct('N', 10, 50, 1, 0.01);
    calc_direct(values);
    EXPECT_EQ(cells(21, 16, 13), "5000000.0????");
}

struct da_case {
    char antenna;
    double nominal;
    double factor;
    const char* percent_line;  // nullptr: no notice
    const char* power;
};

// The factor changes just above 5 kW: 5 x 1.08 = 5.400, but 5.01 x 1.053 = 5.27553, shown as
// 5.276. At the low end 0.01 x 1.08 = 0.0108 is shown as 0.011.
const da_case da_cases[] = {
    {'D', 5, 1.08, da_notice_8_percent, "   5.400"},
    {'D', 5.01, 1.053, da_notice_5_3_percent, "   5.276"},
    {'D', 10, 1.053, da_notice_5_3_percent, "  10.530"},
    {'D', 50, 1.053, da_notice_5_3_percent, "  52.650"},
    {'D', 0.01, 1.08, da_notice_8_percent, "   0.011"},
    {'N', 10, 1.0, nullptr, nullptr},
};

TEST(calculations, da_rule_and_notice) {
    for (const da_case& c : da_cases) {
        session s;
        set_direct(c.antenna, c.nominal, 9.5, 5000, 2);
        // Text already on a notice row must be gone afterwards, whether the notice is written over
        // it or the rows are only blanked.
        con::gotoxy(1, 21);
        con::printf("left over");
        calc_direct(values);
        EXPECT_EQ(values.da, c.factor) << c.nominal;
        if (!c.percent_line) {
            for (int r = 19; r <= 22; ++r) EXPECT_EQ(s.row_trimmed(r), "") << r;
            continue;
        }
        EXPECT_EQ(s.row(19), std::string(80, '+'));
        EXPECT_EQ(s.row(20), c.percent_line);
        // The power takes columns 62 to 69, which makes the row exactly 80 wide with its closing
        // plus sign.
        EXPECT_EQ(s.row(21), std::string("+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be ") +
                                 c.power + " kW       +");
        EXPECT_EQ(s.row(22), std::string(80, '+'));
        EXPECT_EQ(s.row_trimmed(23), "") << "the notice does not run on";
        EXPECT_EQ(s.attrs(1, 19, 1), "07");
    }
}

TEST(calculations, a_missing_input_blanks_the_direct_results_and_keeps_the_values) {
    const struct {
        const char* name;
        void (*spoil)();
    } cases[] = {
        {"antenna cleared", [] { values.ant = ' '; }}, {"never selected", [] { values.ant = '\0'; }},
        {"nominal", [] { values.nom_power = 0; }},     {"measured", [] { values.meas_power = 0; }},
        {"voltage", [] { values.voltage = 0; }},       {"current", [] { values.current = 0; }},
    };
    // Each case starts from a complete DA result, so there is something on every checked row to
    // blank, and then takes away one input.
    for (const auto& c : cases) {
        session s;
        set_direct('D', 10, 12, 5000, 2);
        calc_direct(values);
        c.spoil();
        calc_direct(values);
        EXPECT_EQ(cells(21, 14, 9), std::string(9, ' ')) << c.name;
        EXPECT_EQ(cells(21, 16, 15), std::string(15, ' ')) << c.name;
        for (int r = 19; r <= 22; ++r) EXPECT_EQ(s.row_trimmed(r), "") << c.name << r;
        // These are the first run's results: 12 / 10 = 1.2, 5000 V x 2 A = 10 kW, and the factor
        // for 10 kW DA. The incomplete run blanks the cells only.
        EXPECT_EQ(values.f_factor, 1.2) << c.name;
        EXPECT_EQ(values.input_power, 10) << c.name;
        EXPECT_EQ(values.da, 1.053) << c.name;
    }
}

TEST(calculations, indirect_gives_the_operating_power_from_f) {
    session s;
    reset_worksheet_state();
    values.ant = 'D';
    values.nom_power = 5;
    values.f_factor = 0.8;
    values.voltage = 5000;
    values.current = 2;
    // Here F is the input and meas_power the result: 10 kW x 0.8 = 8 kW.
    calc_indirect(values);
    EXPECT_EQ(cells(21, 14, 8), "  10.000");
    EXPECT_EQ(cells(21, 8, 8), "   8.000");
    EXPECT_EQ(values.meas_power, 8);
    EXPECT_EQ(s.row(20), da_notice_8_percent);
    EXPECT_EQ(cells(30, 16, 4), "    ");

    // An F of 0 counts as a missing input, so both figures and the notice are blanked.
    values.f_factor = 0;
    calc_indirect(values);
    EXPECT_EQ(cells(21, 8, 9), std::string(9, ' '));
    EXPECT_EQ(cells(21, 14, 9), std::string(9, ' '));
    EXPECT_EQ(s.row_trimmed(20), "");
    EXPECT_EQ(values.meas_power, 8) << "the last operating power stays";
}

TEST(calculations, clearing_the_indirect_results_leaves_the_f_row) {
    session s;
    reset_worksheet_state();
    values.ant = 'N';
    values.nom_power = 10;
    values.f_factor = 1.2;  // found by a direct worksheet
    values.voltage = 5000;
    values.current = 2;
    // 10 kW x 1.2 = 12 kW. The indirect calculation draws the mark too when F is above 0.99.
    calc_indirect(values);
    EXPECT_EQ(cells(21, 8, 8), "  12.000");
    EXPECT_EQ(cells(30, 16, 4), "????");
    values.current = 0;
    calc_indirect(values);
    EXPECT_EQ(cells(30, 16, 4), "????") << "the mark stays until the next complete result";
    EXPECT_EQ(s.attrs(30, 16, 4), "87 87 87 87");
}

}  // namespace
