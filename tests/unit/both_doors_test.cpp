// Real stations through both doors: typed into their worksheet at the screen, and given to `telvanix
// determine` as options. One table, every figure worked out by hand; the screen's cells, the command's
// figures and the two records must all agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "command_run.h"
#include "rule/determination.h"
#include "session.h"
#include "shell/menu.h"
#include "temp_dir.h"
#include "worksheet_reset.h"

namespace {

using rule::method;

constexpr const char* none = nullptr;

struct station_case {
    const char* name;
    method how;
    const char* nominal;
    bool da;
    // The inputs as typed: the operating power (meter), RF current and resistance (rf), F (indirect).
    const char* power;
    const char* rf_current;
    const char* resistance;
    const char* f;
    const char* voltage;
    const char* current;
    // The texts: call letters, transmitter, and the device (meter) or the source (rf, indirect).
    const char* call;
    const char* transmitter;
    const char* device_or_source;
    // By hand, as the worksheet prints them (three decimals): the operating power (entered or computed),
    // the DC input power, F and its mark; then the command's authorized power, percentage and verdict.
    // No DC input power means no result at all.
    const char* operating;
    const char* dc_input;
    const char* f_figure;
    bool f_above;
    const char* authorized;
    const char* percent;
    bool within;
};

void PrintTo(const station_case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const station_case stations[] = {
    // 50 kW DA must run at 50 x 1.053 = 52.650 kW. 15000 V x 4.1 A = 61.5 kW; 52.6 / 61.5 = 0.8553;
    // 52.6 / 52.65 = 99.9 %.
    {"fifty_kw_da_by_power_meter", method::meter, "50", true, "52.6", none, none, none, "15000", "4.1",
     "WXYZ", "Harris DX50", "Bird 4421",
     "52.600", "61.500", "0.855", false, "52.650", "99.9", true},
    // 32.45 A squared x 50 ohms = 52.650125 kW; / 61.5 = 0.8561; / 52.65 = 100.0 %.
    {"fifty_kw_da_by_rf_current", method::rf, "50", true, none, "32.45", "50", none, "15000", "4.1",
     "KABC-AM", none, "bridge 2023-05-01",
     "52.650", "61.500", "0.856", false, "52.650", "100.0", true},
    // 61.5 kW x 0.85 = 52.275 kW; / 52.65 = 99.3 %.
    {"fifty_kw_da_by_f_factor", method::indirect, "50", true, none, none, none, "0.85", "15000", "4.1",
     none, "DX50 #2", "maker's test report",
     "52.275", "61.500", "0.850", false, "52.650", "99.3", true},
    // A solid-state final stage: 50 V x 28 A = 1.4 kW; 1 / 1.4 = 0.714; 100 %.
    {"one_kw_solid_state_by_power_meter", method::meter, "1", false, "1", none, none, none, "50", "28",
     none, none, none,
     "1.000", "1.400", "0.714", false, "1.000", "100.0", true},
    // 1.4 kW x 0.72 = 1.008 kW: 100.8 %.
    {"one_kw_solid_state_by_f_factor", method::indirect, "1", false, none, none, none, "0.72", "50", "28",
     none, none, none,
     "1.008", "1.400", "0.720", false, "1.000", "100.8", true},
    // 5 kW DA is the last nominal power with 8 percent: 5.400 kW. 10000 V x 0.6 A = 6 kW; F 0.9.
    {"five_kw_da", method::meter, "5", true, "5.4", none, none, none, "10000", "0.6",
     none, none, none,
     "5.400", "6.000", "0.900", false, "5.400", "100.0", true},
    // The smallest values: 1 V x 0.01 A = 0.00001 kW, shown as 0.000; 0.01 / 0.00001 = an F of 1000;
    // 0.01 x 1.08 = 0.0108 kW authorized; 0.01 / 0.0108 = 92.6 %.
    {"smallest_values", method::meter, "0.01", true, "0.01", none, none, none, "1", "0.01",
     none, none, none,
     "0.010", "0.000", "1000.000", true, "0.011", "92.6", true},
    // 25000 V x 1000 A = 25000 kW, too wide for its cell: no result.
    {"largest_values_leave_no_result", method::meter, "50", false, "60", none, none, none, "25000", "1000",
     none, none, none,
     "60.000", none, none, false, none, none, false},
    // The largest DC input power that fits here: 25000 V x 399.99 A = 9999.75 kW; 60 / 9999.75 = 0.006;
    // 60 / 50 = 120 %.
    {"largest_input_power_that_fits", method::meter, "50", false, "60", none, none, none, "25000", "399.99",
     none, none, none,
     "60.000", "9999.750", "0.006", false, "50.000", "120.0", false},
    // 18000 V x 555.5555 A is exactly 9999.999 kW, the most its cell holds: a result. 50 / 9999.999 =
    // 0.005.
    {"dc_input_power_exactly_at_its_limit", method::meter, "50", false, "50", none, none, none, "18000",
     "555.5555", none, none, none,
     "50.000", "9999.999", "0.005", false, "50.000", "100.0", true},
    // 34.64 A squared x 50 ohms = 59.996 kW, within 60; 15000 V x 5 A = 75 kW; F 0.8; 120.0 %.
    {"largest_rf_power", method::rf, "50", false, none, "34.64", "50", none, "15000", "5",
     none, none, none,
     "59.996", "75.000", "0.800", false, "50.000", "120.0", false},
    // 2.97 kW at 3000 V x 1 A is an F of exactly 0.990: no mark. 2.97 / 3 = 99.0 %.
    {"f_exactly_0_99", method::meter, "3", false, "2.97", none, none, none, "3000", "1",
     none, none, none,
     "2.970", "3.000", "0.990", false, "3.000", "99.0", true},
    // 25000 V x 2.4 A = 60 kW; x 0.99 = 59.4 kW; / 52.65 = 112.8 %.
    {"indirect_near_the_top", method::indirect, "50", true, none, none, none, "0.99", "25000", "2.4",
     none, none, none,
     "59.400", "60.000", "0.990", false, "52.650", "112.8", false},
};
// clang-format on

std::string trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// ==== the screen =========================================================================================
std::string field(char key, const char* value) { return value ? std::string(1, key) + value + "\r" : ""; }

// The keys an engineer types at the menu for the station, before leaving the worksheet.
std::string keys_of(const station_case& c) {
    std::string k = std::to_string(rule::info_of(c.how).worksheet);
    k += field('S', c.call) + field('N', c.nominal) + (c.da ? "AD" : "AN");
    switch (c.how) {
    case method::meter: k += field('O', c.power); break;
    case method::rf: k += "R" + field('C', c.rf_current) + field('R', c.resistance) + "\r"; break;
    case method::indirect: k += field('F', c.f); break;
    }
    k += field('D', c.device_or_source) + field('V', c.voltage) + field('C', c.current) +
         field('T', c.transmitter);
    return k;
}

// ==== the command ========================================================================================
std::vector<std::string> args_of(const station_case& c) {
    std::vector<std::string> a = {"--method",  rule::info_of(c.how).name, "--nominal", c.nominal,
                                  "--antenna", c.da ? "da" : "nda"};
    auto add = [&](const char* option, const char* value) {
        if (value) a.insert(a.end(), {option, value});
    };
    add("--power", c.power);
    add("--rf-current", c.rf_current);
    add("--resistance", c.resistance);
    add("--f", c.f);
    add("--voltage", c.voltage);
    add("--current", c.current);
    add("--station", c.call);
    add("--transmitter", c.transmitter);
    add(c.how == method::meter ? "--device" : "--source", c.device_or_source);
    return a;
}

// The command's value of a figure line ("DC input power: 61.500 kW" gives "61.500"), "" when absent.
std::string figure(const std::string& out, const std::string& label) {
    std::size_t at = out.find(label + ": ");
    if (at == std::string::npos) return "";
    at += label.size() + 2;
    std::string value = out.substr(at, out.find('\n', at) - at);
    return value.substr(0, value.find(' '));
}

std::string read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class both_doors : public ::testing::TestWithParam<station_case> {};

TEST_P(both_doors, give_the_figures_worked_out_by_hand_and_the_same_record) {
    const station_case& c = GetParam();
    temp_dir dir;
    const std::string at_screen = dir.path + "/s.txt", by_command = dir.path + "/c.txt";

    session s;
    reset_worksheet_state();
    s.term.type(keys_of(c));
    s.term.key(keycode::enter);
    s.term.type("Y" + at_screen + "\rN");
    s.run(main_menu);
    const std::string screen = read_file(at_screen);
    ASSERT_EQ(screen.size(), 1968u) << "the screen saved its record";
    // The record's rows are the screen's rows 1 to 24: the cells of the figures are read from it.
    auto record_cell = [&](int col, int row, int len) {
        return trimmed(screen.substr((row - 1) * 82 + col - 1, len));
    };
    EXPECT_EQ(record_cell(21, 8, 8), c.operating);
    EXPECT_EQ(record_cell(21, 14, 8), c.dc_input ? c.dc_input : "");
    if (c.how != method::indirect) {
        EXPECT_EQ(record_cell(21, 16, 8), c.f_figure ? c.f_figure : "");
        EXPECT_EQ(record_cell(30, 16, 4), c.f_above ? "????" : "");
    }
    if (c.da && c.dc_input) {
        EXPECT_EQ(record_cell(62, 21, 8), c.authorized) << "the DA notice's power";
    }

    reset_worksheet_state();
    command_outcome o = run_determine(args_of(c));
    if (!c.dc_input) {
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        return;
    }
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, c.within ? 0 : 3);
    if (c.how != method::meter) {
        EXPECT_EQ(figure(o.out, "operating power"), c.operating);
    }
    EXPECT_EQ(figure(o.out, "DC input power"), c.dc_input);
    if (c.how != method::indirect) {
        EXPECT_EQ(figure(o.out, "F"), c.f_figure);
        EXPECT_EQ(figure(o.out, "F above 0.99"), c.f_above ? "yes" : "no");
    }
    EXPECT_EQ(figure(o.out, "authorized power"), c.authorized);
    EXPECT_EQ(figure(o.out, "percent of authorized power"), c.percent);
    EXPECT_EQ(figure(o.out, "within 90 to 105 % (47 CFR 73.1560)"), c.within ? "yes" : "no");

    std::vector<std::string> with_record = args_of(c);
    with_record.insert(with_record.end(), {"--record", by_command});
    EXPECT_EQ(run_determine(with_record).err, "");
    EXPECT_EQ(read_file(by_command), screen) << "the command's record, byte for byte";
}

INSTANTIATE_TEST_SUITE_P(stations, both_doors, ::testing::ValuesIn(stations),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
