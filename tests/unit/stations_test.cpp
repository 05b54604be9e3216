// Real stations typed into the worksheets as an engineer would: every figure on the screen checked
// against a calculation done by hand.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "session.h"
#include "worksheet_reset.h"
#include "worksheets/worksheets.h"
#include "worksheets/worksheet_state.h"

namespace {

std::string cells(int col, int row, int len) { return session::row(row).substr(col - 1, len); }

constexpr const char* no_notice = "";

struct station_case {
    const char* name;
    void (*sheet)();
    const char* keys;
    // What the cells show: the nominal power, the DA and NDA boxes, the operating power, the voltage,
    // the current, the DC input power, the F cell with its mark (13 cells from column 21).
    const char* nominal;
    const char* boxes;
    const char* operating;
    const char* volts;
    const char* amperes;
    const char* input;
    const char* f_and_mark;
    const char* notice;  // the HIGHER line of the DA notice, or no_notice
};

// A failing case is named in the output, not dumped as bytes.
void PrintTo(const station_case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const station_case stations[] = {
    // 50 kW DA must run at 50 x 1.053 = 52.650 kW. Meter: 52.6 / (15000 x 4.1 / 1000 = 61.5) = 0.8553.
    {"fifty_kw_da_by_power_meter", pwr_direct, "N50\rADO52.6\rV15000\rC4.1\r",
     "  50.000", "X  ", "  52.600", " 15000.0", "   4.100", "  61.500", "   0.855     ",
     "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be   52.650 kW       +"},
    // 32.45 A squared x 50 ohms = 52650.125 W; 52.650125 / 61.5 = 0.8561.
    {"fifty_kw_da_by_rf_current", pwr_rc_direct, "N50\rADRC32.45\rR50\r\rV15000\rC4.1\r",
     "  50.000", "X  ", "  52.650", " 15000.0", "   4.100", "  61.500", "   0.856     ",
     "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be   52.650 kW       +"},
    // 15000 V x 4.1 A x 0.85 = 52.275 kW.
    {"fifty_kw_da_by_f_factor", pwr_indirect, "N50\rADV15000\rC4.1\rF0.85\r",
     "  50.000", "X  ", "  52.275", " 15000.0", "   4.100", "  61.500", "   0.850     ",
     "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be   52.650 kW       +"},
    // A solid-state final stage: 50 V x 28 A = 1.4 kW; 1 / 1.4 = 0.714.
    {"one_kw_solid_state_by_power_meter", pwr_direct, "N1\rANO1\rV50\rC28\r",
     "   1.000", "  X", "   1.000", "    50.0", "  28.000", "   1.400", "   0.714     ", no_notice},
    // 1.4 kW x 0.72 = 1.008 kW.
    {"one_kw_solid_state_by_f_factor", pwr_indirect, "N1\rANV50\rC28\rF0.72\r",
     "   1.000", "  X", "   1.008", "    50.0", "  28.000", "   1.400", "   0.720     ", no_notice},
    // 5 kW DA is the last nominal power with 8 percent: 5.400 kW.
    {"five_kw_da", pwr_direct, "N5\rADO5.4\rV10000\rC0.6\r",
     "   5.000", "X  ", "   5.400", " 10000.0", "   0.600", "   6.000", "   0.900     ",
     "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be    5.400 kW       +"},
    // The smallest values: 1 V x 0.01 A = 0.00001 kW, shown as 0.000; 0.01 / 0.00001 = an F of 1000.
    {"smallest_values", pwr_direct, "N0.01\rADO0.01\rV1\rC0.01\r",
     "   0.010", "X  ", "   0.010", "     1.0", "   0.010", "   0.000", "1000.000 ????",
     "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be    0.011 kW       +"},
    // The largest values: 60 kW, 25000 V x 1000 A = 25000 kW, which is no result in an 8-cell field.
    {"largest_values_leave_no_result", pwr_direct, "N50\rANO60\rV25000\rC1000\r",
     "  50.000", "  X", "  60.000", " 25000.0", "1000.000", "        ", "             ", no_notice},
    // The largest DC input power that fits: 25000 V x 399.99 A = 9999.75 kW; 60 / 9999.75 = 0.006.
    {"largest_input_power_that_fits", pwr_direct, "N50\rANO60\rV25000\rC399.99\r",
     "  50.000", "  X", "  60.000", " 25000.0", " 399.990", "9999.750", "   0.006     ", no_notice},
    // 34.64 A squared x 50 ohms = 59.996 kW, within 60; 0.5 A x 0.04 ohm = 0.01 W is below 0.01 kW.
    {"largest_rf_power", pwr_rc_direct, "N50\rANRC34.64\rR50\r\rV15000\rC5\r",
     "  50.000", "  X", "  59.996", " 15000.0", "   5.000", "  75.000", "   0.800     ", no_notice},
    // 25000 V x 2.4 A x 0.99 = 59.4 kW, the largest indirect power here.
    {"indirect_near_the_top", pwr_indirect, "N50\rADV25000\rC2.4\rF0.99\r",
     "  50.000", "X  ", "  59.400", " 25000.0", "   2.400", "  60.000", "   0.990     ",
     "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be   52.650 kW       +"},
};
// clang-format on

class real_station : public ::testing::TestWithParam<station_case> {};

TEST_P(real_station, every_figure_as_calculated_by_hand) {
    const station_case& c = GetParam();
    session s;
    reset_worksheet_state();
    s.term.type(c.keys);
    s.run(c.sheet);
    EXPECT_EQ(cells(42, 6, 8), c.nominal);
    EXPECT_EQ(cells(56, 6, 1) + " " + cells(64, 6, 1), c.boxes);
    EXPECT_EQ(cells(21, 8, 8), c.operating);
    EXPECT_EQ(cells(21, 10, 8), c.volts);
    EXPECT_EQ(cells(21, 12, 8), c.amperes);
    EXPECT_EQ(cells(21, 14, 8), c.input);
    EXPECT_EQ(cells(21, 16, 13), c.f_and_mark);
    if (*c.notice) {
        EXPECT_EQ(session::row(21), c.notice);
    } else {
        for (int row = 19; row <= 22; ++row) EXPECT_EQ(session::row_trimmed(row), "") << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(stations, real_station, ::testing::ValuesIn(stations),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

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
        {"N50.001\r", &values.nom_power}, {"O60.001\r", &values.meas_power}, {"C1000.001\r", &values.current},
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
    u.term.type("F0.85\r");
    u.run(pwr_indirect);
    EXPECT_EQ(cells(21, 16, 13), "   0.850     ");
}

}  // namespace
