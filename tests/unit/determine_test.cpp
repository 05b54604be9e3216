// `telvanix determine` run in-process: real stations with every figure worked out by hand, the record
// compared byte for byte with the one saved at the screen, a readings file checked whole, the refusals
// and the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cli/determine.h"
#include "cli/readings.h"
#include "command_run.h"
#include "rule/determination.h"
#include "session.h"
#include "shell/menu.h"
#include "temp_dir.h"
#include "worksheet_reset.h"

namespace {

using outcome = command_outcome;
// Tests that feed a log pass its text as input, which the command reads as its standard input when
// the arguments hold --readings -. The others leave it empty. The outcome carries the text of both
// output streams and the exit status, so one call is enough for all three checks.
outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    return run_determine(args, input);
}

// Takes args by value, so the shared base lists such as meter and fifty_kw_da stay as they are and
// can be extended again by the next case. The additions go at the end, in order: with(meter,
// {"--power"}) leaves --power as the last argument, which is how the case of an option without its
// value is made.
std::vector<std::string> with(std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

// Opened in binary so that the records are compared byte for byte. A file that cannot be opened
// reads as an empty string, not as a failure, so a test that compares two files has to check first
// that one of them has its length.
std::string read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// ==== real stations ======================================================================================
struct station_case {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores and
    // must differ from the other names in its table.
    const char* name;
    // What follows the subcommand: no program name and no "determine" at the front.
    std::vector<std::string> args;
    const char* out;  // every figure, worked out by hand
    // 0 when the percentage lies within 90 to 105, 3 when it lies outside. Outside is a verdict
    // rather than an error, so the figures are still printed in full.
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. With it a failed case is shown by its name; without it the struct would be dumped as raw
// bytes.
void PrintTo(const station_case& c, std::ostream* os) { *os << c.name; }

// Stands above the tables that use it because namespace-scope objects of one source file are
// initialized from top to bottom: with() copies this list while stations is being built, and a
// list defined further down would still be uninitialized then.
const std::vector<std::string> fifty_kw_da = {"--nominal", "50", "--antenna", "da"};

// clang-format off
const station_case stations[] = {
    // 15000 V x 4.1 A = 61.5 kW; 52.6 / 61.5 = 0.8553; 50 kW DA runs at 50 x 1.053 = 52.65 kW;
    // 52.6 / 52.65 = 99.905 %.
    {"fifty_kw_da_by_power_meter",
     with(fifty_kw_da, {"--method", "meter", "--power", "52.6", "--voltage", "15000", "--current", "4.1"}),
     "DC input power: 61.500 kW\n"
     "F: 0.855\n"
     "F above 0.99: no\n"
     "authorized power: 52.650 kW\n"
     "percent of authorized power: 99.9 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // 32.45 A squared x 50 ohms = 52650.125 W; 52.650125 / 61.5 = 0.8561; / 52.65 = 100.0002 %.
    {"fifty_kw_da_by_rf_current",
     with(fifty_kw_da, {"--method", "rf", "--rf-current", "32.45", "--resistance", "50", "--voltage", "15000",
                        "--current", "4.1"}),
     "operating power: 52.650 kW\n"
     "DC input power: 61.500 kW\n"
     "F: 0.856\n"
     "F above 0.99: no\n"
     "authorized power: 52.650 kW\n"
     "percent of authorized power: 100.0 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // 61.5 kW x 0.85 = 52.275 kW; / 52.65 = 99.288 %.
    {"fifty_kw_da_by_f_factor",
     with(fifty_kw_da, {"--method", "indirect", "--voltage", "15000", "--current", "4.1", "--f", "0.85"}),
     "DC input power: 61.500 kW\n"
     "operating power: 52.275 kW\n"
     "authorized power: 52.650 kW\n"
     "percent of authorized power: 99.3 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // The same in JSON.
    {"fifty_kw_da_by_f_factor_in_json",
     with(fifty_kw_da, {"--method", "indirect", "--voltage", "15000", "--current", "4.1", "--f", "0.85",
                        "--format", "json"}),
     "{\"method\": \"indirect\", \"dc_input_power_kw\": 61.500, \"operating_power_kw\": 52.275, "
     "\"authorized_power_kw\": 52.650, \"percent_of_authorized\": 99.3, \"within_tolerance\": true}\n", 0},
    // A solid-state final stage: 50 V x 28 A = 1.4 kW; 1 / 1.4 = 0.714; an NDA runs at its nominal power.
    {"one_kw_solid_state_by_power_meter",
     {"--method", "meter", "--nominal", "1", "--antenna", "nda", "--power", "1", "--voltage", "50", "--current", "28"},
     "DC input power: 1.400 kW\n"
     "F: 0.714\n"
     "F above 0.99: no\n"
     "authorized power: 1.000 kW\n"
     "percent of authorized power: 100.0 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // 1.4 kW x 0.72 = 1.008 kW, 100.8 %.
    {"one_kw_solid_state_by_f_factor",
     {"--method", "indirect", "--nominal", "1", "--antenna", "nda", "--voltage", "50", "--current", "28", "--f", "0.72"},
     "DC input power: 1.400 kW\n"
     "operating power: 1.008 kW\n"
     "authorized power: 1.000 kW\n"
     "percent of authorized power: 100.8 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // 5000 V x 2 A = 10 kW; 9.5 / 10 = 0.95; 10 x 1.053 = 10.53 kW; 9.5 / 10.53 = 90.218 %.
    {"ten_kw_da_just_within",
     {"--method", "meter", "--nominal", "10", "--antenna", "da", "--power", "9.5", "--voltage", "5000", "--current", "2"},
     "DC input power: 10.000 kW\n"
     "F: 0.950\n"
     "F above 0.99: no\n"
     "authorized power: 10.530 kW\n"
     "percent of authorized power: 90.2 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // 9 / 10.53 = 85.470 %: outside.
    {"ten_kw_da_too_low",
     {"--method", "meter", "--nominal", "10", "--antenna", "da", "--power", "9", "--voltage", "5000", "--current", "2"},
     "DC input power: 10.000 kW\n"
     "F: 0.900\n"
     "F above 0.99: no\n"
     "authorized power: 10.530 kW\n"
     "percent of authorized power: 85.5 %\n"
     "within 90 to 105 % (47 CFR 73.1560): no\n", 3},
    {"ten_kw_da_too_low_in_json",
     {"--method", "meter", "--nominal", "10", "--antenna", "da", "--power", "9", "--voltage", "5000", "--current", "2",
      "--format", "json"},
     "{\"method\": \"meter\", \"dc_input_power_kw\": 10.000, \"f\": 0.900, \"f_above_0_99\": false, "
     "\"authorized_power_kw\": 10.530, \"percent_of_authorized\": 85.5, \"within_tolerance\": false}\n", 3},
    // 5 kW is the last nominal power with 8 percent: 5.4 kW. 10000 V x 0.6 A = 6 kW; 5.4 / 6 = 0.9.
    {"five_kw_da_by_eight_percent",
     {"--method", "meter", "--nominal", "5", "--antenna", "da", "--power", "5.4", "--voltage", "10000", "--current", "0.6"},
     "DC input power: 6.000 kW\n"
     "F: 0.900\n"
     "F above 0.99: no\n"
     "authorized power: 5.400 kW\n"
     "percent of authorized power: 100.0 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // The smallest values: 1 V x 0.01 A = 0.00001 kW; 0.01 / 0.00001 = an F of 1000, which the worksheet
    // marks; 0.01 x 1.08 = 0.0108 kW; 0.01 / 0.0108 = 92.593 %.
    {"smallest_values",
     {"--method", "meter", "--nominal", "0.01", "--antenna", "da", "--power", "0.01", "--voltage", "1", "--current", "0.01"},
     "DC input power: 0.000 kW\n"
     "F: 1000.000\n"
     "F above 0.99: yes\n"
     "authorized power: 0.011 kW\n"
     "percent of authorized power: 92.6 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // 0.1 A squared x 1000 ohms = 10 W, the smallest operating power; 1 V x 10 A = 0.01 kW; F 1.0.
    {"smallest_rf_power_at_the_largest_resistance",
     {"--method", "rf", "--nominal", "0.01", "--antenna", "nda", "--rf-current", "0.1", "--resistance", "1000",
      "--voltage", "1", "--current", "10"},
     "operating power: 0.010 kW\n"
     "DC input power: 0.010 kW\n"
     "F: 1.000\n"
     "F above 0.99: yes\n"
     "authorized power: 0.010 kW\n"
     "percent of authorized power: 100.0 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // The largest RF current: 100 A squared x 0.01 ohm = 100 W; 1000 V x 0.125 A = 0.125 kW; F 0.8.
    {"largest_rf_current_at_the_smallest_resistance",
     {"--method", "rf", "--nominal", "0.1", "--antenna", "nda", "--rf-current", "100", "--resistance", "0.01",
      "--voltage", "1000", "--current", "0.125"},
     "operating power: 0.100 kW\n"
     "DC input power: 0.125 kW\n"
     "F: 0.800\n"
     "F above 0.99: no\n"
     "authorized power: 0.100 kW\n"
     "percent of authorized power: 100.0 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // The largest values that give a result: 60 kW at 25000 V x 399.99 A = 9999.75 kW; 60 / 9999.75 =
    // 0.006; 60 / 50 = 120 %.
    {"largest_values",
     {"--method", "meter", "--nominal", "50", "--antenna", "nda", "--power", "60", "--voltage", "25000",
      "--current", "399.99"},
     "DC input power: 9999.750 kW\n"
     "F: 0.006\n"
     "F above 0.99: no\n"
     "authorized power: 50.000 kW\n"
     "percent of authorized power: 120.0 %\n"
     "within 90 to 105 % (47 CFR 73.1560): no\n", 3},
    // The largest DC current: 1 V x 1000 A = 1 kW; 1 / 1 = an F of 1.
    {"largest_dc_current",
     {"--method", "meter", "--nominal", "1", "--antenna", "nda", "--power", "1", "--voltage", "1", "--current", "1000"},
     "DC input power: 1.000 kW\n"
     "F: 1.000\n"
     "F above 0.99: yes\n"
     "authorized power: 1.000 kW\n"
     "percent of authorized power: 100.0 %\n"
     "within 90 to 105 % (47 CFR 73.1560): yes\n", 0},
    // The largest F: 25000 V x 2.4 A = 60 kW; x 0.99 = 59.4 kW; / 52.65 = 112.821 %.
    {"largest_f",
     with(fifty_kw_da, {"--method", "indirect", "--voltage", "25000", "--current", "2.4", "--f", "0.99"}),
     "DC input power: 60.000 kW\n"
     "operating power: 59.400 kW\n"
     "authorized power: 52.650 kW\n"
     "percent of authorized power: 112.8 %\n"
     "within 90 to 105 % (47 CFR 73.1560): no\n", 3},
};
// clang-format on

class station : public ::testing::TestWithParam<station_case> {};

// Compares the output whole, so the order of the lines counts as much as the figures: the rf
// method prints the operating power before the DC input power, the indirect method after it. The
// error stream has to be empty even for the cases with status 3.
TEST_P(station, every_figure_as_calculated_by_hand) {
    const station_case& c = GetParam();
    outcome o = run(c.args);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, c.status);
}

// The name generator gives names such as
// determine/station.every_figure_as_calculated_by_hand/largest_f. Without it GoogleTest would
// number the cases, and a row inserted in the table would rename those after it.
INSTANTIATE_TEST_SUITE_P(determine, station, ::testing::ValuesIn(stations),
                         [](const auto& p) { return std::string(p.param.name); });

// ==== refusals ===========================================================================================
struct refusal_case {
    const char* name;
    // Mostly one base list plus the option under test. The cases about a missing or wrong method,
    // nominal power or antenna spell their arguments out, since the base lists already hold those
    // options.
    std::vector<std::string> args;
    // In refusals this is the whole of the error stream, line end included; in usage_errors it is
    // just the part between the command's prefix and the usage line. It is a bare pointer, so text
    // built at run time needs an owner that lives as long as the table and is initialized before
    // it, as long_value_cut_message is.
    const char* err;
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

// Holds no power, voltage or current, so that a case can add its own. They cannot be given here
// and overridden later, because an option given twice is itself a usage error.
const std::vector<std::string> meter = {"--method", "meter", "--nominal", "10", "--antenna", "da"};
// A complete determination that succeeds: 9.5 kW of 10.53 kW is 90.2 %, status 0. A case that adds
// one wrong option to it can therefore be refused for that option alone.
const std::vector<std::string> meter_road =
    with(meter, {"--power", "9.5", "--voltage", "5000", "--current", "2"});
// Complete but for --rf-current and --resistance. The voltage of 5000 V and the current of 2 A are
// both within their limits, so the refusal has to come from the two values a case adds or from
// their product.
const std::vector<std::string> rf = {"--method", "rf",        "--nominal", "10",        "--antenna",
                                     "nda",      "--voltage", "5000",      "--current", "2"};
// Lacks the voltage, the current and F, all three of which go into the operating power.
const std::vector<std::string> indirect = {"--method", "indirect", "--nominal", "10", "--antenna", "nda"};

// clang-format off
const std::string long_value_cut_message =
    "telvanix: --station " + std::string(1024, 'W') + "...: at most 12 printable ASCII characters\n";

// Several cases also fix which fault is told first: a nominal power out of range is named although
// power, voltage and current are missing too, and --method rf alone asks for the nominal power
// before the antenna. The computed cases pass every limit on typed values and fail on the product:
// 1 A squared x 5 ohms is 5 W, 100 A squared x 1000 ohms is 10000 kW, 25000 V x 1000 A is 25000
// kW, and 25000 V x 3 A x 0.9 is 67.5 kW.
const refusal_case refusals[] = {
    // Just past each limit.
    {"nominal_above", {"--method", "meter", "--nominal", "50.001", "--antenna", "da"}, "telvanix: --nominal 50.001: outside 0.01 to 50 kW\n"},
    {"nominal_below", {"--method", "meter", "--nominal", "0.009", "--antenna", "da"}, "telvanix: --nominal 0.009: outside 0.01 to 50 kW\n"},
    {"power_above", with(meter, {"--power", "60.001", "--voltage", "5000", "--current", "2"}), "telvanix: --power 60.001: outside 0.01 to 60 kW, the limits of a typed entry (a logged reading has none)\n"},
    {"power_in_watts", with(meter, {"--power", "9500", "--voltage", "5000", "--current", "2"}), "telvanix: --power 9500: outside 0.01 to 60 kW, the limits of a typed entry (a logged reading has none)\n"},
    {"voltage_above", with(meter, {"--power", "9.5", "--voltage", "25000.1", "--current", "2"}), "telvanix: --voltage 25000.1: outside 1 to 25000 V, the limits of a typed entry (a logged reading has none)\n"},
    {"voltage_below", with(meter, {"--power", "9.5", "--voltage", "0.99", "--current", "2"}), "telvanix: --voltage 0.99: outside 1 to 25000 V, the limits of a typed entry (a logged reading has none)\n"},
    {"current_above", with(meter, {"--power", "9.5", "--voltage", "5000", "--current", "1200"}), "telvanix: --current 1200: outside 0.01 to 1000 A, the limits of a typed entry (a logged reading has none)\n"},
    {"current_below", with(meter, {"--power", "9.5", "--voltage", "5000", "--current", "0.009"}), "telvanix: --current 0.009: outside 0.01 to 1000 A, the limits of a typed entry (a logged reading has none)\n"},
    {"f_above", with(indirect, {"--voltage", "5000", "--current", "2", "--f", "0.991"}), "telvanix: --f 0.991: outside 0.01 to 0.99, the limits of a typed entry (a logged reading has none)\n"},
    {"rf_current_above", with(rf, {"--rf-current", "100.01", "--resistance", "50"}), "telvanix: --rf-current 100.01: outside 0.01 to 100 A, the limits of a typed entry (a logged reading has none)\n"},
    {"resistance_above", with(rf, {"--rf-current", "10", "--resistance", "1000.01"}), "telvanix: --resistance 1000.01: outside 0.01 to 1000 ohms, the limits of a typed entry (a logged reading has none)\n"},
    {"zero", with(meter, {"--power", "0", "--voltage", "5000", "--current", "2"}), "telvanix: --power 0: outside 0.01 to 60 kW, the limits of a typed entry (a logged reading has none)\n"},
    // A number only partly read, or none.
    {"decimal_comma", with(meter, {"--power", "9,5", "--voltage", "5000", "--current", "2"}), "telvanix: --power 9,5: not a number from 0.01 to 60 kW\n"},
    {"blank_inside", with(meter, {"--power", "9.5", "--voltage", "5 000", "--current", "2"}), "telvanix: --voltage 5 000: not a number from 1 to 25000 V\n"},
    {"two_points", with(meter, {"--power", "9.5", "--voltage", "5000", "--current", "1.5.5"}), "telvanix: --current 1.5.5: not a number from 0.01 to 1000 A\n"},
    {"empty", with(meter, {"--power", "", "--voltage", "5000", "--current", "2"}), "telvanix: --power : not a number from 0.01 to 60 kW\n"},
    // Computed figures that their cells cannot hold.
    {"rf_power_below", with(rf, {"--rf-current", "1", "--resistance", "5"}),
     "telvanix: --rf-current 1 x --resistance 5: operating power 0.005 kW outside 0.01 to 60 kW\n"},
    {"rf_power_above", with(rf, {"--rf-current", "100", "--resistance", "1000"}),
     "telvanix: --rf-current 100 x --resistance 1000: operating power 10000.000 kW outside 0.01 to 60 kW\n"},
    {"dc_input_power_too_wide", with(meter, {"--power", "60", "--voltage", "25000", "--current", "1000"}),
     "telvanix: --voltage 25000 x --current 1000: DC input power 25000.000 kW outside 0 to 9999.999 kW\n"},
    {"indirect_power_above", with(indirect, {"--voltage", "25000", "--current", "3", "--f", "0.9"}),
     "telvanix: --voltage 25000 x --current 3 x --f 0.9: operating power 67.500 kW outside 0.01 to 60 kW\n"},
    // Missing inputs and wrong choices.
    {"no_method", {"--nominal", "10"}, "telvanix: determine needs --method (meter, rf or indirect)\n"},
    {"unknown_method", {"--method", "direct"}, "telvanix: --method direct: one of meter, rf, indirect\n"},
    {"no_nominal", {"--method", "rf"}, "telvanix: --method rf needs --nominal (0.01 to 50 kW)\n"},
    {"no_antenna", {"--method", "rf", "--nominal", "10"}, "telvanix: --method rf needs --antenna (da or nda)\n"},
    {"antenna_not_a_choice", {"--method", "rf", "--nominal", "10", "--antenna", "D"}, "telvanix: --antenna D: one of da, nda\n"},
    {"missing_current", with(meter, {"--power", "9.5", "--voltage", "5000"}), "telvanix: --method meter needs --current (0.01 to 1000 A)\n"},
    {"missing_f", with(indirect, {"--voltage", "5000", "--current", "2"}), "telvanix: --method indirect needs --f (0.01 to 0.99)\n"},
    {"input_of_another_method", with(meter_road, {"--f", "0.8"}), "telvanix: --f: not an input of --method meter\n"},
    {"text_of_another_method", with(meter_road, {"--source", "book"}), "telvanix: --source: not a text of --method meter\n"},
    {"station_too_long", with(meter_road, {"--station", "WXYZ-AM-FM-12"}), "telvanix: --station WXYZ-AM-FM-12: at most 12 printable ASCII characters\n"},
    {"device_not_ascii", with(meter_road, {"--device", "Bird \xc3\xa9"}), "telvanix: --device Bird \xc3\xa9: at most 21 printable ASCII characters\n"},
    {"unknown_format", with(meter_road, {"--format", "xml"}), "telvanix: --format xml: one of text, json\n"},
    // A unit of another quantity, or any unit after F.
    {"power_in_volt_amperes", with(meter, {"--power", "52.6kVA", "--voltage", "5000", "--current", "2"}), "telvanix: --power 52.6kVA: not a unit of power (W, kW, MW)\n"},
    {"voltage_in_kiloamperes", with(meter, {"--power", "9.5", "--voltage", "15 kA", "--current", "2"}), "telvanix: --voltage 15 kA: not a unit of voltage (mV, V, kV)\n"},
    {"current_in_kiloamperes", with(meter, {"--power", "9.5", "--voltage", "5000", "--current", "2kA"}), "telvanix: --current 2kA: not a unit of current (mA, A)\n"},
    {"nominal_in_volts", {"--method", "meter", "--nominal", "50 V", "--antenna", "da"}, "telvanix: --nominal 50 V: not a unit of power (W, kW, MW)\n"},
    {"resistance_in_kiloohms", with(rf, {"--rf-current", "10", "--resistance", "1kohm"}), "telvanix: --resistance 1kohm: not a unit of resistance (ohm, ohms, \u03a9)\n"},
    {"f_with_a_unit", with(indirect, {"--voltage", "5000", "--current", "2", "--f", "0.85x"}), "telvanix: --f 0.85x: a number without a unit, 0.01 to 0.99\n"},
    // A converted value is held to the limits in the input's own unit.
    {"power_in_watts_above", with(meter, {"--power", "60001 W", "--voltage", "5000", "--current", "2"}), "telvanix: --power 60001 W: outside 0.01 to 60 kW, the limits of a typed entry (a logged reading has none)\n"},
    // Control characters are shown escaped, so the message stays one line and the terminal untouched.
    {"escape_in_a_number", with(meter, {"--power", "9\x1b[2J", "--voltage", "5000", "--current", "2"}), "telvanix: --power 9\\x1b[2J: not a number from 0.01 to 60 kW\n"},
    {"line_end_in_a_text", with(meter_road, {"--station", "AB\ntelvanix: row 9"}), "telvanix: --station AB\\ntelvanix: row 9: at most 12 printable ASCII characters\n"},
    {"line_end_in_a_choice", {"--method", "rf\r\n"}, "telvanix: --method rf\\r\\n: one of meter, rf, indirect\n"},
    // CSI as one C1 byte and as UTF-8 (U+009B), and a byte that starts no character.
    {"csi_in_a_text", with(meter_road, {"--station", "A\x9b" "2J\xc2\x9b" "2J\xff"}), "telvanix: --station A\\x9b2J\\u009b2J\\xff: at most 12 printable ASCII characters\n"},
    {"controls_in_file_names", with(meter, {"--readings", "a\x01", "b\x7f"}), "telvanix: --readings a\\x01 b\\x7f: several files are read through a station's profile (--station-file)\n"},
    // A value past what anyone types is shown cut, so the message stays a line a person can read.
    {"long_value_cut", with(meter_road, {"--station", std::string(1100, 'W')}), long_value_cut_message.c_str()},
    {"force_without_record", with(meter_road, {"--force"}), "telvanix: --force: only with --record\n"},
    {"record_with_readings", with(meter, {"--readings", "-", "--record", "x.txt"}), "telvanix: --record: not with --readings (its output is one line per reading)\n"},
    {"text_with_readings", with(meter, {"--readings", "-", "--station", "WXYZ"}), "telvanix: --station: not with --readings (its output is one line per reading)\n"},
};
// clang-format on

class refusal : public ::testing::TestWithParam<refusal_case> {};

// The whole message is compared, so a second line, a missing line end or a raw control byte fails
// the case. The empty output matters most for the cases built on meter_road: their figures could
// be calculated, yet none may appear beside a refusal.
TEST_P(refusal, one_line_and_nothing_written) {
    const refusal_case& c = GetParam();
    outcome o = run(c.args);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, 2);
}

INSTANTIATE_TEST_SUITE_P(determine, refusal, ::testing::ValuesIn(refusals),
                         [](const auto& p) { return std::string(p.param.name); });

// A usage error names what was wrong, then the usage line follows.
// clang-format off
const refusal_case usage_errors[] = {
    {"unknown_option", with(meter_road, {"--pwer", "9"}), "unknown option --pwer"},
    {"unknown_option_with_its_value", with(meter_road, {"--pwer=9"}), "unknown option --pwer"},
    {"not_an_option", with(meter_road, {"9.5"}), "not an option: 9.5"},
    {"a_single_dash", with(meter_road, {"-p"}), "not an option: -p"},
    {"given_twice", with(meter_road, {"--power=9.6"}), "--power given twice"},
    {"no_value", with(meter, {"--power"}), "--power needs a value"},
    {"no_method_value", {"--method"}, "--method needs a value"},
    {"flag_with_a_value", with(meter_road, {"--record", "x.txt", "--force=yes"}), "--force takes no value"},
    {"help_with_a_value", {"--help=all"}, "--help takes no value"},
    {"a_control_in_the_name", {"--po\x1bwer\n"}, "unknown option --po\\x1bwer\\n"},
};
// clang-format on

class usage_error : public ::testing::TestWithParam<refusal_case> {};

// Puts the expected text together from the fragment in the table: for --pwer=9 it is "telvanix:
// determine: unknown option --pwer", a line end, then determine_usage_line and another line end.
// The value after the equals sign is not repeated in the message. The usage line comes from the
// command's own constant, so rewording it does not touch this table.
TEST_P(usage_error, is_named_before_the_usage_line) {
    const refusal_case& c = GetParam();
    outcome o = run(c.args);
    EXPECT_EQ(o.err, std::string("telvanix: determine: ") + c.err + "\n" + determine_usage_line + "\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, 2);
}

INSTANTIATE_TEST_SUITE_P(determine, usage_error, ::testing::ValuesIn(usage_errors),
                         [](const auto& p) { return std::string(p.param.name); });

// Mixes both ways of giving a value and both ways of writing a unit, joined as in 10kW and after a
// blank as in "9.5 kW", which arrives as one argument. The values are those of
// ten_kw_da_just_within, where every figure is checked, so one line is enough here.
TEST(determine, the_option_value_may_follow_an_equals_sign_and_carry_a_unit) {
    outcome o = run({"--method=meter", "--nominal=10kW", "--antenna=da", "--power", "9.5 kW",
                     "--voltage=5000V", "--current", "2A"});
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("percent of authorized power: 90.2 %\n"), std::string::npos) << o.out;
}

// The JSON form is used for the comparison because it repeats the method's name: equal output
// shows that METER is written as "meter" and not as it was typed.
TEST(determine, the_choices_are_taken_in_any_case) {
    const outcome lower = run({"--method", "meter", "--nominal", "10", "--antenna", "da", "--power", "9.5",
                               "--voltage", "5000", "--current", "2", "--format", "json"});
    // Stops the test if the plain spelling fails, since two failed runs would both have empty
    // output and compare equal.
    ASSERT_EQ(lower.status, 0) << lower.err;
    const outcome mixed = run({"--method", "METER", "--nominal", "10", "--antenna", "DA", "--power", "9.5",
                               "--voltage", "5000", "--current", "2", "--format", "Json"});
    EXPECT_EQ(mixed.err, "");
    EXPECT_EQ(mixed.out, lower.out);
    // An NDA is authorized its nominal 10 kW, a DA 10.53 kW, so the line searched for shows that
    // Nda was taken as nda and not merely accepted.
    const outcome nda = run({"--method", "Meter", "--nominal", "10", "--antenna", "Nda", "--power", "9.5",
                             "--voltage", "5000", "--current", "2"});
    EXPECT_EQ(nda.status, 0) << nda.err;
    EXPECT_NE(nda.out.find("authorized power: 10.000 kW\n"), std::string::npos) << nda.out;
    // The same words on the way into a log's JSON Lines.
    const outcome lines = run(
        {"--method", "METER", "--nominal", "10", "--antenna", "NDA", "--readings", "-", "--format", "JSON"},
        "power,voltage,current\n9.5,5000,2\n");
    // 9.5 kW of the 10 kW authorized for an NDA is 95 %, so the one row is within and the status
    // is 0.
    EXPECT_EQ(lines.status, 0) << lines.err;
    EXPECT_NE(lines.out.find("\"authorized_power_kw\": 10.000"), std::string::npos) << lines.out;
}

TEST(determine, a_unit_that_scales_the_input_is_converted) {
    // The same determination as with the plain numbers, whatever the scale the values came in.
    const std::vector<std::string> plain = {"--power", "52.6", "--voltage", "15000", "--current", "4.1"};
    // The three rows come to the same values: 52600 W and 0.0526 MW are 52.6 kW, 15 kV and
    // 15000000 mV are 15000 V, 4100 mA is 4.1 A. Units are taken in any case, and since the units
    // of current are mA and A, MA can be nothing but milliamperes.
    const std::vector<std::string> scaled[] = {
        {"--power", "52600W", "--voltage", "15kV", "--current", "4100mA"},
        {"--power", "0.0526 MW", "--voltage", "15000000 mv", "--current", "4.1 A"},
        {"--power", "52.6 KW", "--voltage", "15 KV", "--current", "4100 MA"},
    };
    // Inserts a whole vector, which with() cannot do because it takes an initializer list. The
    // values go after the method, as they do in the table of stations.
    auto meter_with = [](const std::vector<std::string>& values) {
        std::vector<std::string> a = with(fifty_kw_da, {"--method", "meter"});
        a.insert(a.end(), values.begin(), values.end());
        return a;
    };
    // The reference run has to succeed before anything is compared with it; otherwise a refusal of
    // both spellings would pass as equal output.
    outcome want = run(meter_with(plain));
    ASSERT_EQ(want.status, 0) << want.err;
    for (const auto& values : scaled) {
        outcome o = run(meter_with(values));
        // values[1] is the power as typed, which tells the three rows apart when one fails.
        EXPECT_EQ(o.out, want.out) << values[1];
        EXPECT_EQ(o.err, "");
    }
    // The omega is the Greek capital letter, U+03A9, which the source spells as an escape and the
    // command receives as UTF-8. 32.45 A squared x 50 ohms is 52.65 kW, 100 % of what is
    // authorized, so status 0 shows both that the unit was accepted and that the resistance was
    // not scaled.
    for (const char* ohms : {"50 ohms", "50ohm", "50 \u03a9", "50 OHMS"}) {
        outcome o = run(with(fifty_kw_da, {"--method", "rf", "--rf-current", "32.45", "--resistance", ohms,
                                           "--voltage", "15000", "--current", "4.1"}));
        EXPECT_EQ(o.status, 0) << ohms << o.err;
    }
}

TEST(determine, a_long_number_is_read_whole) {
    // 52.6000...e-3 kW is 52.6 W, not 52.6 kW: far below the authorized power.
    outcome watts =
        run(with(fifty_kw_da, {"--method", "meter", "--power", "52.6" + std::string(70, '0') + "e-3",
                               "--voltage", "15000", "--current", "4.1"}));
    // 0.0526 kW / 52.65 kW is 0.0999 %, printed as 0.1. If the exponent after the seventy zeros
    // were dropped, the power would be 52.6 kW and the result 99.9 %, within tolerance. 0.0526 kW
    // is still above the lower limit of 0.01 kW, so the value is judged and not refused.
    EXPECT_NE(watts.out.find("percent of authorized power: 0.1 %\n"), std::string::npos) << watts.out;
    EXPECT_EQ(watts.status, 3);
    // Leading zeros do not push the digits that count out of the number.
    outcome volts = run(with(fifty_kw_da, {"--method", "meter", "--power", "52.6", "--voltage",
                                           std::string(61, '0') + "15000", "--current", "4.1"}));
    // 15000 V x 4.1 A is 61.5 kW. A reader that kept only the first sixty or so characters would
    // see nothing but zeros and refuse the voltage.
    EXPECT_NE(volts.out.find("DC input power: 61.500 kW\n"), std::string::npos) << volts.out << volts.err;
    // Beyond the doubles at either end: outside the limits, not a number cut to fit.
    for (const char* huge : {"1e400", "-1e400", "1e-400", "0.0000000000000000000000000001e-300"}) {
        // Two values are too large in size and two too small. In the last one neither part is out
        // of reach alone: 1e-300 is still a double, and it is the digits after the point that
        // bring the number below the smallest one. Each has to get the message of a number outside
        // the limits and not that of text that is no number.
        outcome o = run(with(meter, {"--power", huge, "--voltage", "5000", "--current", "2"}));
        EXPECT_EQ(o.err,
                  std::string("telvanix: --power ") + huge +
                      ": outside 0.01 to 60 kW, the limits of a typed entry (a logged reading has none)\n");
    }
}

// An option that takes a value takes the next argument whatever it looks like. "--help" is six
// printable characters, within the twelve a station may have, so the determination runs as usual
// and prints its figures.
TEST(determine, help_as_the_value_of_an_option_is_that_value) {
    outcome o = run(with(meter_road, {"--station", "--help"}));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.find("usage:"), std::string::npos) << o.out;
    for (const char* help : {"--help", "-h"}) {
        // Here help stands where an option is expected. It wins over the unknown option that
        // follows it: the status is 0 and no usage error is told.
        outcome asked = run(with(meter_road, {help, "--bogus"}));
        EXPECT_EQ(asked.status, 0) << help;
        // rfind with position 0 can match at the very start and nowhere else, so the usage has to
        // be the first thing printed.
        EXPECT_EQ(asked.out.rfind("usage: telvanix determine", 0), 0u) << help;
    }
}

// Builds the expected wording from the limits in rule and cli, not from figures written here, so a
// limit that is changed without its help text fails this test.
TEST(determine, help_tells_the_limits_of_the_rule) {
    outcome o = run({"--help"});
    // Returns one line of the help text by its beginning, without the line ends on either side. An
    // option's line has to be indented by exactly two blanks to be found. If there is none the
    // result is empty, which then fails the ends_with checks.
    auto line_of = [&](const std::string& start) {
        std::size_t at = o.out.find("\n  " + start);
        return at == std::string::npos ? std::string()
                                       : o.out.substr(at + 1, o.out.find('\n', at + 1) - at - 1);
    };
    // to_chars without a precision writes the shortest text that reads back as the same double:
    // 0.01 gives "0.01" and 50 gives "50". That text is at most 24 characters long, so 32 are
    // enough. No terminator is written, hence the string built from the two pointers.
    auto shortest = [](double x) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
    };
    // Gives the form the help text uses, such as "0.01 to 50 kW". An empty unit adds nothing, so a
    // plain number ends without a blank.
    auto range = [&](rule::limits l, const char* unit) {
        return shortest(l.lo) + " to " + shortest(l.hi) + (*unit ? std::string(" ") + unit : "");
    };
    EXPECT_TRUE(line_of("--nominal KW").ends_with(", " + range(rule::nominal_power_kw, "kW")))
        << line_of("--nominal");
    // Pairs each option with the rule's entry for the same quantity. An input added to the rule
    // needs a row here too, or its line in the help stays unchecked.
    const std::pair<const char*, rule::input> inputs[] = {
        {"--power", rule::input::power},           {"--rf-current", rule::input::rf_current},
        {"--resistance", rule::input::resistance}, {"--voltage", rule::input::voltage},
        {"--current", rule::input::current},       {"--f", rule::input::f},
    };
    for (auto [option, i] : inputs) {
        const rule::input_info& info = rule::info_of(i);
        // The blank after the option is part of the search: without it "--f" could match the line
        // of --format or --force, whichever came first.
        std::string line = line_of(std::string(option) + " ");
        EXPECT_TRUE(line.ends_with(", " + range(info.range, info.unit))) << line;
    }
    // These limits stand in running text and not on an option's line, so they are searched for
    // anywhere in the output. For the DC input power just the upper limit is named: cutting "0 to
    // " from "0 to 9999.999 kW" leaves "above 9999.999 kW", which depends on the lower limit being
    // written as 0.
    for (const std::string& figure :
         {"above " + range(rule::dc_input_power_kw, "kW").substr(std::strlen("0 to ")),
          "outside " + range(rule::operating_power_kw, "kW"), "within " + range(rule::tolerance_percent, "%"),
          std::to_string(cli::max_row_bytes) + " bytes", std::to_string(cli::max_columns) + " columns"})
        EXPECT_NE(o.out.find(figure), std::string::npos) << figure;
}

// Calls determine_command itself, because the stream handed over as the output has to be the very
// file that --record names.
TEST(determine, a_record_onto_the_standard_output_is_refused) {
    temp_dir dir;
    const std::string name = dir.path + "/out.txt";
    // Opening for writing creates the file, so by the time the command looks it exists and is
    // empty.
    std::FILE* out = std::fopen(name.c_str(), "w");
    std::FILE* err = std::tmpfile();
    // --force is given so that the refusal cannot be the one about a file that exists; it has to
    // come from the two being the same file.
    std::vector<std::string> args = with(meter_road, {"--record", name, "--force"});
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which therefore must neither change nor go away
    // before the call has returned. The array starts with the first option, not with a program
    // name.
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_EQ(determine_command(static_cast<int>(argv.size()), argv.data(), stdin, out, err), 2);
    // Closing flushes the stream, so any figure the command had written to it would be in the file
    // when it is read back below.
    std::fclose(out);
    EXPECT_EQ(contents(err), "telvanix: --record " + name +
                                 ": the standard output goes there (the figures would be lost)\n");
    EXPECT_EQ(read_file(name), "");
}

// 61 kW is just above the 60 kW limit. Checking that no file exists, and not just that it is
// empty, shows the refusal comes before the record is created.
TEST(determine, a_refused_value_writes_no_record) {
    temp_dir dir;
    std::string name = dir.path + "/r.txt";
    outcome o = run(with(meter, {"--power", "61", "--voltage", "5000", "--current", "2", "--record", name}));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(access(name.c_str(), F_OK), 0) << "no record";
}

// --method meter alone would be refused for its missing inputs. With --help after it, the help is
// printed instead and the status is 0.
TEST(determine, help_shows_an_example_of_each_method_and_of_a_readings_file) {
    outcome o = run({"--method", "meter", "--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    for (const char* example : {"telvanix determine --method meter", "telvanix determine --method rf",
                                "telvanix determine --method indirect", "--readings log.csv"})
        EXPECT_NE(o.out.find(example), std::string::npos) << example;
}

// ==== the record =========================================================================================
struct record_case {
    // Names the method whose inputs the case covers, one case for each of the three.
    const char* name;
    // In the first case 1 picks the method at the menu, then each letter picks a cell and \r ends
    // its text: S takes WXYZ, N takes 50, O takes 52.6. The antenna takes a single letter after A,
    // D or N, with no \r. A key too many or too few shifts all that follow it.
    const char* keys;  // typed at the menu and in the worksheet, before Enter leaves it
    // The same inputs as in keys, given as options. The two must be changed together, texts
    // included, since the records are compared whole.
    std::vector<std::string> args;
};

void PrintTo(const record_case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const record_case records[] = {
    {"power_meter",
     "1SWXYZ\rN50\rADO52.6\rDBird 4421\rV15000\rC4.1\rTHarris DX50\r",
     {"--method", "meter", "--nominal", "50", "--antenna", "da", "--power", "52.6", "--voltage", "15000",
      "--current", "4.1", "--station", "WXYZ", "--device", "Bird 4421", "--transmitter", "Harris DX50"}},
    {"rf_current_and_resistance",
     "2SKABC-AM\rN1\rANRC5.8\rR30\r\rDbridge 2023-05-01\rV50\rC28\r",
     {"--method", "rf", "--nominal", "1", "--antenna", "nda", "--rf-current", "5.8", "--resistance", "30",
      "--voltage", "50", "--current", "28", "--station", "KABC-AM", "--source", "bridge 2023-05-01"}},
    {"f_factor",
     "3N50\rADV15000\rC4.1\rF0.85\rDmaker's test report\rTDX50 #2\r",
     {"--method", "indirect", "--nominal", "50", "--antenna", "da", "--voltage", "15000", "--current", "4.1",
      "--f", "0.85", "--source", "maker's test report", "--transmitter", "DX50 #2"}},
};
// clang-format on

class record : public ::testing::TestWithParam<record_case> {};

// Makes one record by typing at the screen and one by command, from the same inputs, and requires
// the same bytes in both files. The names of the files differ, so the name cannot be part of the
// record.
TEST_P(record, equals_the_one_saved_at_the_screen) {
    const record_case& c = GetParam();
    temp_dir dir;
    const std::string at_screen = dir.path + "/s.txt", by_command = dir.path + "/c.txt";
    session s;
    // Done before the session and again before the command, so that neither starts from values
    // left in the worksheet. Without the second reset, what was typed at the screen could fill the
    // command's record and hide an option it failed to take over.
    reset_worksheet_state();
    s.term.type(c.keys);
    s.term.key(keycode::enter);
    // Y and the file name save the record, N answers what follows. All keys are queued before the
    // menu runs and none comes later, so they have to carry the session to its end.
    s.term.type("Y" + at_screen + "\rN");
    s.run(main_menu);
    // An assertion, because two files that were never written would both read as empty and compare
    // equal below. A record made from other inputs further down is held to the same length.
    ASSERT_EQ(read_file(at_screen).size(), 1968u) << "the screen saved its record";

    reset_worksheet_state();
    outcome o = run(with(c.args, {"--record", by_command}));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(read_file(by_command), read_file(at_screen));
    EXPECT_EQ(con::attached(), &s.term) << "the terminal before it is put back";
}

INSTANTIATE_TEST_SUITE_P(determine, record, ::testing::ValuesIn(records),
                         [](const auto& p) { return std::string(p.param.name); });

// Both runs have valid inputs, so the existing file is the sole reason for the refusal. The status
// is 1 and not 2: the arguments are right, but the work could not be done.
TEST(determine, an_existing_record_is_replaced_only_with_force) {
    temp_dir dir;
    const std::string name = dir.path + "/r.txt";
    // The temporary stream is destroyed at the end of the statement, which closes the file, so its
    // text is on disk before the command runs.
    std::ofstream(name) << "kept";
    outcome kept = run(with(meter_road, {"--record", name}));
    EXPECT_EQ(kept.err, "telvanix: --record " + name + ": the file exists (--force replaces it)\n");
    EXPECT_EQ(kept.out, "") << "a failed record prints no figures";
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(read_file(name), "kept");

    outcome replaced = run(with(meter_road, {"--record", name, "--force"}));
    EXPECT_EQ(replaced.err, "");
    EXPECT_EQ(replaced.status, 0);
    // The length shows the old text was replaced and not added to: the four bytes of "kept" in
    // front of a record would make 1972.
    EXPECT_EQ(read_file(name).size(), 1968u);
}

TEST(determine, a_record_that_cannot_be_written_gives_the_reason_and_status_1) {
    temp_dir dir;
    const std::string fifo = dir.path + "/fifo";
    // Opening a FIFO for writing normally waits until someone reads from it, and nobody does here,
    // so a command that simply opened it would hang instead of giving the reason.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The failures arise at different points: a directory that is missing, a name longer than the
    // usual 255 bytes, targets of the wrong kind, and /dev/full, which on Linux opens normally but
    // fails every write for lack of space. That last one shows errors are noticed when the text is
    // written out, not just when the file is opened.
    const std::pair<std::string, const char*> cases[] = {
        {dir.path + "/no/such/dir.txt", "No such file or directory"},
        {fifo, "not a file or a printer"},
        {dir.path, "Is a directory"},
        {dir.path + "/" + std::string(300, 'n'), "File name too long"},
        {"/dev/full", "No space left on device (a file that was there is kept as it was)"},
    };
    for (const auto& [name, reason] : cases) {
        outcome o = run(with(meter_road, {"--record", name}));
        EXPECT_EQ(o.err, "telvanix: --record " + name + ": " + reason + "\n");
        EXPECT_EQ(o.status, 1) << name;
    }
}

// ==== readings ===========================================================================================
// The refusals told on standard error, without the line of counts that ends every run.
std::string without_counts(const std::string& err) {
    // Finds where the last message begins by searching backwards for its prefix. The bound is two
    // bytes before the end, and 0 for a text shorter than that, so an empty text is searched
    // without the subtraction wrapping round.
    std::size_t last = err.rfind("telvanix: ", err.size() < 2 ? 0 : err.size() - 2);
    // The words " within, " mark the line of counts. A text whose last message is not that line,
    // or which holds no message, is returned unchanged, so a plain refusal is never cut off by
    // mistake.
    if (last == std::string::npos || err.find(" within, ", last) == std::string::npos) return err;
    return err.substr(0, last);
}
// The log comes from standard input, and the header has to name voltage, current and power, since
// no option gives them. A 10 kW DA is authorized 10.53 kW, which is the divisor in most of the
// rows below.
const std::vector<std::string> ten_kw_meter = {"--method",  "meter", "--nominal",  "10",
                                               "--antenna", "da",    "--readings", "-"};

TEST(readings, each_row_determined_and_a_bad_one_reported_and_skipped) {
    // CR LF line ends; a time column and a quoted note passed through, one of them holding a comma, a
    // doubled quote and a line end; a blank line.
    const std::string log =
        "time,voltage,current,power,note\r\n"
        "2024-03-01 06:00,5000,2,9.5,\r\n"                      // 9.5 / 10.53 = 90.2 %: within
        "2024-03-01 06:01,5000,2,9,\"low, \"\"check\"\"\"\r\n"  // 9 / 10.53 = 85.5 %: outside
        "2024-03-01 06:02,5000,2;1,9.5,\r\n"                    // a malformed current
        "\r\n"
        "2024-03-01 06:03,5000,2\r\n"                      // two fields short
        "\"2024-03-01\r\n06:04\",\"4900\",2.1,10.8,x\r\n"  // 4900 V x 2.1 A = 10.29 kW; 10.8 / 10.29 = 1.050
        "2024-03-01 06:05,25000,1000,9.5,\r\n";  // 25000 kW DC, far past what may be typed: still a reading
    outcome o = run(ten_kw_meter, log);
    // The fields of the log come back as they were written, quotes, doubled quotes and the line
    // end inside a field included, with the calculated ones added after them. An empty note stays
    // an empty field. In the last row 9.5 kW / 25000 kW is 0.00038, written as 0.000.
    EXPECT_EQ(o.out,
              "time,voltage,current,power,note,dc_input_power_kw,f,f_above_0_99,authorized_power_kw,"
              "percent_of_authorized,within_tolerance\n"
              "2024-03-01 06:00,5000,2,9.5,,10.000,0.950,no,10.530,90.2,yes\n"
              "2024-03-01 06:01,5000,2,9,\"low, \"\"check\"\"\",10.000,0.900,no,10.530,85.5,no\n"
              "\"2024-03-01\r\n06:04\",\"4900\",2.1,10.8,x,10.290,1.050,yes,10.530,102.6,yes\n"
              "2024-03-01 06:05,25000,1000,9.5,,25000.000,0.000,no,10.530,90.2,yes\n");
    EXPECT_EQ(o.err,
              "telvanix: standard input:4: current 2;1: not a number\n"
              "telvanix: standard input:6: 3 fields, the header has 5\n"
              "telvanix: 4 readings, 3 within, 1 outside, 0 missing, 0 off, 2 refused\n");
    EXPECT_EQ(o.status, 2) << "a refused row comes before one outside the tolerance";
}

TEST(readings, the_status_is_3_when_a_row_is_outside_and_0_when_all_are_within) {
    outcome outside = run(ten_kw_meter, "voltage,current,power\n5000,2,9.5\n5000,2,11.1\n");
    EXPECT_EQ(outside.err, "telvanix: 2 readings, 1 within, 1 outside, 0 missing, 0 off, 0 refused\n");
    EXPECT_EQ(outside.status, 3) << outside.out;  // 11.1 / 10.53 = 105.4 %
    outcome within = run(ten_kw_meter, "voltage,current,power\n5000,2,9.5\n5000,2,11\n");
    EXPECT_EQ(within.status, 0) << within.out;  // 11 / 10.53 = 104.5 %
    // The header here has no line end and no row follows. That is a valid log with nothing in it:
    // the output's own header is still written, and the status is 0.
    outcome header_only = run(ten_kw_meter, "voltage,current,power");
    EXPECT_EQ(header_only.out,
              "voltage,current,power,dc_input_power_kw,f,f_above_0_99,authorized_power_kw,"
              "percent_of_authorized,within_tolerance\n");
    EXPECT_EQ(header_only.status, 0);
}

// A logged row whose figures no fixed text holds is still answered: an F over an Ep x Ip of almost nothing
// in the shortest form that reads back as it, one beyond the doubles unknown; a power beyond any meter
// refused in one line; -0 is 0. None ends the run.
TEST(readings, figures_of_any_size_are_written_and_the_run_goes_on) {
    outcome o = run({"--method", "meter", "--nominal", "0.01", "--antenna", "da", "--readings", "-"},
                    "power,voltage,current\n1000000,1e-10,1e-10\n1000000,1e-150,1e-160\n1e30,1,1\n-0,1,1\n");
    // 1e-10 V x 1e-10 A is 1e-23 kW, and 1000000 / 1e-23 is 1e+29. In the second row the quotient
    // would be about 1e+319, above the largest double of about 1.8e+308, so those cells stay empty
    // while the percentage, which needs no voltage or current, is still given: 1000000 / 0.0108 is
    // 9259259259.3 %. Exactly 1000000 kW is still accepted as a reading.
    EXPECT_EQ(o.out,
              "power,voltage,current,dc_input_power_kw,f,f_above_0_99,authorized_power_kw,"
              "percent_of_authorized,within_tolerance\n"
              "1000000,1e-10,1e-10,0.000,1e+29,yes,0.011,9259259259.3,no\n"
              "1000000,1e-150,1e-160,,,,0.011,9259259259.3,no\n"
              "-0,1,1,0.001,0.000,no,0.011,0.0,no\n");
    EXPECT_EQ(o.err,
              "telvanix: standard input:4: power 1e30: beyond any reading (more than 1000000 kW)\n"
              "telvanix: 3 readings, 0 within, 3 outside, 0 missing, 0 off, 1 refused\n");
    EXPECT_EQ(o.status, 2);
}

TEST(readings, options_give_what_every_row_shares) {
    // Indirect, F from the option: 5000 V x 2 A x 0.8 = 8 kW; NDA 8 kW nominal: 100 %. RF with the
    // resistance and the voltage from the options: 12.65 A squared x 50 ohms = 8.001 kW, F 8.001 / 10;
    // 0.4 A squared x 50 ohms = 8 W, a logged reading judged however low it is.
    outcome by_f =
        run({"--method", "indirect", "--nominal", "8", "--antenna", "nda", "--f", "0.8", "--readings", "-"},
            "t,voltage,current\n1,5000,2\n");
    // The output has no column for F: it was given by option, and with this method it goes into
    // the result instead of coming out of it. The column t is not an input, so it is passed
    // through.
    EXPECT_EQ(by_f.out,
              "t,voltage,current,dc_input_power_kw,operating_power_kw,authorized_power_kw,"
              "percent_of_authorized,within_tolerance\n"
              "1,5000,2,10.000,8.000,8.000,100.0,yes\n");
    EXPECT_EQ(by_f.status, 0);
    outcome by_rf = run({"--method", "rf", "--nominal", "8", "--antenna", "nda", "--resistance", "50",
                         "--voltage", "5000", "--readings", "-"},
                        "rf_current,current\n12.65,2\n0.4,2\n");
    // The calculated columns follow the method: with rf the operating power comes first, then the
    // DC input power and F. In the second row 0.008 / 8 is 0.1 %, and 0.008 / 10 is 0.0008,
    // written as 0.001.
    EXPECT_EQ(by_rf.out,
              "rf_current,current,operating_power_kw,dc_input_power_kw,f,f_above_0_99,authorized_power_kw,"
              "percent_of_authorized,within_tolerance\n"
              "12.65,2,8.001,10.000,0.800,no,8.000,100.0,yes\n"
              "0.4,2,0.008,10.000,0.001,no,8.000,0.1,no\n");
    EXPECT_EQ(without_counts(by_rf.err), "");
    // The first row is within and the second outside; one row outside is enough for status 3.
    EXPECT_EQ(by_rf.status, 3);
}

// A plain readings file and a station's profile that names nothing more are one log read by one
// reader: the same rows, the same gaps (NULL), the same units in the header (voltage (kV)), the same
// refusals and counts, whatever the format. A meter reading without its voltage is judged all the same.
TEST(readings, the_plain_file_and_the_profile_read_the_same_log_alike) {
    // One log is read in two ways: with the method, nominal power and antenna given as options,
    // and with the same three taken from a profile. Messages, counts and status have to agree in
    // both formats. The CSV layouts differ, so they are checked one by one at the end.
    temp_dir dir;
    const std::string log = dir.path + "/log.csv", profile = dir.path + "/station.toml";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the command opens it. Binary mode keeps the CR LF line ends as written.
    std::ofstream(log, std::ios::binary)
        << "time,voltage (kV),current,power\r\n"
           "2025-01-01 00:00,5,2,9.5\r\n"      // 5000 V x 2 A; 9.5 / 10.53 = 90.2 %
           "2025-01-01 00:01,5,2,NULL\r\n"     // a gap, not a refusal
           "2025-01-01 00:02,5,2,x\r\n"        // refused
           "2025-01-01 00:03,5,2,9\r\n"        // 85.5 %: outside
           "2025-01-01 00:04,NULL,2,9.5\r\n";  // judged, F unknown
    std::ofstream(profile)
        << "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 10\nantenna = \"da\"\n";
    const std::vector<std::string> plain = {"--method",  "meter", "--nominal",  "10",
                                            "--antenna", "da",    "--readings", log};
    // Gives no method, nominal power or antenna as options: they have to come from the profile.
    const std::vector<std::string> through_profile = {"--station-file", profile, "--readings", log};
    // Shared by all four runs. Of the five rows, those with 9.5 kW are within, also the one
    // without a voltage, and the one with 9 kW is outside, which makes 3 readings. The row without
    // a power counts as missing and the malformed one as refused; neither is a reading.
    const std::string err = "telvanix: " + log +
                            ":4: power x: not a number\n"
                            "telvanix: 3 readings, 2 within, 1 outside, 1 missing, 0 off, 1 refused\n";
    for (const char* format : {"csv", "json"}) {
        outcome a = run(with(plain, {"--format", format})),
                b = run(with(through_profile, {"--format", format}));
        EXPECT_EQ(a.err, err) << format;
        EXPECT_EQ(b.err, err) << format;
        EXPECT_EQ(a.status, 2) << format;
        EXPECT_EQ(b.status, 2) << format;
        if (std::string(format) == "json") {
            // The plain file's time column is passed on as it reads; the profile names no time column.
            std::string plain_out = a.out;
            // 00:02 is not in the list because its row is refused and gives no JSON line.
            for (const char* t : {"00:00", "00:01", "00:03", "00:04"}) {
                std::string key = std::string("\"time\": \"2025-01-01 ") + t + "\", ";
                std::size_t at = plain_out.find(key);
                // Has to stop the test: erase with a position past the end of the string throws.
                ASSERT_NE(at, std::string::npos) << key;
                // The key includes the comma and the blank after it, so what is left of the line
                // can match the other output byte for byte.
                plain_out.erase(at, key.size());
            }
            EXPECT_EQ(plain_out, b.out);
        }
    }
    // Run without --format, which gives CSV. The voltage comes back as 5, as logged, although the
    // calculation used 5000 V. The row without a power keeps its place with all six calculated
    // cells empty; the row without a voltage lacks just the DC input power, F and its mark.
    EXPECT_EQ(run(plain).out,
              "time,voltage (kV),current,power,dc_input_power_kw,f,f_above_0_99,authorized_power_kw,"
              "percent_of_authorized,within_tolerance\n"
              "2025-01-01 00:00,5,2,9.5,10.000,0.950,no,10.530,90.2,yes\n"
              "2025-01-01 00:01,5,2,NULL,,,,,,\n"
              "2025-01-01 00:03,5,2,9,10.000,0.900,no,10.530,85.5,no\n"
              "2025-01-01 00:04,NULL,2,9.5,,,,10.530,90.2,yes\n");
    EXPECT_EQ(run(with(through_profile, {"--format", "csv"})).out,
              "file,line,time,time_iso,mode,power,voltage,current,gap,dc_input_power_kw,f,f_above_0_99,"
              "authorized_power_kw,percent_of_authorized,within_tolerance\n" +
                  log + ",2,,,,9.5,5000,2,,10.000,0.950,no,10.530,90.2,yes\n" + log +
                  ",3,,,,,5000,2,power,,,,,,\n" + log + ",5,,,,9,5000,2,,10.000,0.900,no,10.530,85.5,no\n" +
                  log + ",6,,,,9.5,,2,,,,,10.530,90.2,yes\n");
}

// A log that is refused for its header. The arguments are part of the case because a header can be
// wrong merely in combination with an option, as when a column and --voltage both give the
// voltage.
struct header_case {
    const char* name;
    std::vector<std::string> args;
    // Apart from the empty file, a row follows the header, so a command that went on past a bad
    // header would have something to read.
    const char* input;
    // The whole of the error stream: no line of counts is expected, since the run ends before any
    // row is read.
    const char* err;
};

void PrintTo(const header_case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const header_case headers[] = {
    {"input_both_ways", with(ten_kw_meter, {"--voltage", "5000"}), "voltage,current,power\n5000,2,9.5\n",
     "telvanix: standard input:1: column \"voltage\" gives voltage, and so does --voltage: one or the other\n"},
    {"input_of_another_method", ten_kw_meter, "voltage,current,power,f\n5000,2,9.5\n",
     "telvanix: standard input:1: column f: not an input of --method meter\n"},
    {"input_neither_way", ten_kw_meter, "time,voltage,current\n5000,2,9.5\n",
     "telvanix: standard input:1: the header names \"time\", \"voltage\", \"current\" but no column for power\n"},
    {"column_twice", ten_kw_meter, "voltage,current,power,\"power\"\n5000,2,9.5\n", "telvanix: standard input:1: column power: given twice\n"},
    {"empty_file", ten_kw_meter, "", "telvanix: standard input: no header at line 1: the file ends before it\n"},
    {"open_quote", ten_kw_meter, "voltage,\"current,power\n5000,2,9.5\n", "telvanix: standard input:1: the header is unreadable: a quoted field is not closed\n"},
};
// clang-format on

class readings_header : public ::testing::TestWithParam<header_case> {};

// The empty output means that not even the header of the results may be written, unlike for a log
// with a good header and no rows. Whoever receives the output is thus not left with the start of a
// table.
TEST_P(readings_header, is_a_usage_error_before_any_row) {
    const header_case& c = GetParam();
    outcome o = run(c.args, c.input);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, 2);
}

INSTANTIATE_TEST_SUITE_P(readings, readings_header, ::testing::ValuesIn(headers),
                         [](const auto& p) { return std::string(p.param.name); });

// The 70000 commas are inside quotes and so make one field, which is why the limit on bytes is the
// one that applies here and not the limit on columns. The reader has to skip to the end of the
// long row so that the one after it is read from its beginning.
TEST(readings, a_row_too_long_is_reported_and_the_next_is_read) {
    std::string log =
        "note,voltage,current,power\n\"" + std::string(70000, ',') + "\",5000,2,9.5\nok,5000,2,9.5\n";
    outcome o = run(ten_kw_meter, log);
    EXPECT_EQ(without_counts(o.err), "telvanix: standard input:2: longer than 65536 bytes\n");
    EXPECT_EQ(o.out.substr(o.out.find('\n') + 1), "ok,5000,2,9.5,10.000,0.950,no,10.530,90.2,yes\n");
}

// A log whose header is accepted and whose rows are the matter under test. All cases run with
// ten_kw_meter, so the input is all that changes.
struct row_case {
    const char* name;
    // A std::string and not a pointer, since one case holds a NUL byte, which would end a C string
    // early.
    std::string input;
    // A null pointer stands for one determined row whose text is too long to write out in the
    // table; an empty string means that no row may come out at all.
    const char* out;  // the rows after the header
    // Without the line of counts, which the test removes before it compares.
    const char* err;
    // 2 as soon as one row is refused, even when the others are within.
    int status;
};

void PrintTo(const row_case& c, std::ostream* os) { *os << c.name; }

// Used together with long_note_row. It must stay above the table, which reads it while being
// initialized.
const std::string note_power = "note,voltage,current,power\n";
// Makes a valid row of a chosen length: the note is filler, and the three readings after it are
// 90.2 % of the authorized power, so the length alone decides whether the row is accepted.
const std::string long_note_row(int note_bytes, const char* line_end) {
    return std::string(note_bytes, 'n') + ",5000,2,9.5" + line_end;
}
// sizeof counts the literal's terminating NUL, hence the minus 1: 11 bytes. With the limit of
// 65536 bytes a note of 65525 makes the longest row accepted, and one of 65526 a row that is a
// byte too long.
constexpr int row_rest = sizeof ",5000,2,9.5" - 1;

// clang-format off
const row_case rows[] = {
    // A byte order mark before the header is no part of its first name.
    {"byte_order_mark", "\xef\xbb\xbfvoltage,current,power\n5000,2,9.5\n", "5000,2,9.5,10.000,0.950,no,10.530,90.2,yes\n", "", 0},
    // CR alone ends a line, and a row's number counts such lines.
    {"cr_line_ends", "voltage,current,power\r5000,2,9.5\r\r5000,x,9\r", "5000,2,9.5,10.000,0.950,no,10.530,90.2,yes\n",
     "telvanix: standard input:4: current x: not a number\n", 2},
    // The row limit is the row's own bytes, whatever its line end.
    {"longest_row_with_lf", note_power + long_note_row(cli::max_row_bytes - row_rest, "\n"), nullptr, "", 0},
    {"longest_row_with_cr_lf", note_power + long_note_row(cli::max_row_bytes - row_rest, "\r\n"), nullptr, "", 0},
    {"a_byte_too_long", note_power + long_note_row(cli::max_row_bytes - row_rest + 1, "\r\n"), "",
     "telvanix: standard input:2: longer than 65536 bytes\n", 2},
    // A NUL byte ends no field: the row is refused whole.
    {"nul_in_a_number", "voltage,current,power\n" + std::string("50\0", 3) + "00,2,9.5\n", "",
     "telvanix: standard input:2: a NUL byte in it\n", 2},
    // A line end or ESC in a refused field is shown escaped: one line, nothing raw to the terminal.
    {"line_end_in_a_field", "voltage,current,power\n\"50\ntelvanix: standard input:9: x\",2,9.5\n\"9\x1b[2J\",2,9.5\n", "",
     "telvanix: standard input:2: voltage 50\\ntelvanix: standard input:9: x: not a number\n"
     "telvanix: standard input:4: voltage 9\\x1b[2J: not a number\n", 2},
    // Units in a field, as at the command line.
    {"units_in_fields", "voltage,current,power\n5 kV,2000mA,9500 W\n5000,2,9.5 kVA\n", "5 kV,2000mA,9500 W,10.000,0.950,no,10.530,90.2,yes\n",
     "telvanix: standard input:3: power 9.5 kVA: kVA is not a unit of power (W, kW, MW)\n", 2},
    // More fields than the most a header may have: refused, and the next row read.
    {"too_many_fields", "voltage,current,power\n" + std::string(5000, ',') + "\n5000,2,9.5\n", "5000,2,9.5,10.000,0.950,no,10.530,90.2,yes\n",
     "telvanix: standard input:2: more than 1024 fields\n", 2},
};
// clang-format on

class readings_row : public ::testing::TestWithParam<row_case> {};

// Removes the header of the results and the line of counts, so the table can state just what
// concerns its rows.
TEST_P(readings_row, is_read_as_it_stands) {
    const row_case& c = GetParam();
    outcome o = run(ten_kw_meter, c.input);
    std::string determined = o.out.substr(o.out.find('\n') + 1);
    // For the two rows at the limit it is enough that exactly one line comes out; the error text
    // and the status are still compared below.
    if (c.out)
        EXPECT_EQ(determined, c.out);
    else
        EXPECT_EQ(std::count(determined.begin(), determined.end(), '\n'), 1) << "one row determined";
    EXPECT_EQ(without_counts(o.err), c.err);
    EXPECT_EQ(o.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(readings, readings_row, ::testing::ValuesIn(rows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(readings, a_header_name_with_a_nul_byte_is_refused) {
    // The length is passed because a constructor from the bare literal would stop at the NUL and
    // leave "voltage" alone. The 36 bytes reach to the end of the data row, without its line end.
    // A reader that cut the name at the NUL would take it for a proper voltage column and go on.
    outcome o = run(ten_kw_meter, std::string("voltage\0xyz,current,power\n5000,2,9.5\n", 36));
    EXPECT_EQ(o.err, "telvanix: standard input:1: the header is unreadable: a NUL byte in it\n");
    EXPECT_EQ(o.status, 2);
    // The commas stand for 1024 empty names in front of the three real ones, 1027 in all. A header
    // too wide ends the run, whereas a row too wide is skipped.
    outcome wide = run(ten_kw_meter, std::string(cli::max_columns, ',') + "voltage,current,power\n");
    EXPECT_EQ(wide.err, "telvanix: standard input:1: the header is unreadable: more than 1024 fields\n");
}

// A stream made as it is read, never stored: a header, then a row of `commas` commas, then enough blank
// lines to bring the next row past `lines`, then one row that is refused.
class generated_stream {
public:
    // The counts are used up as the stream is read, so an object serves for one reading and not
    // for a second.
    generated_stream(long long commas, long long blank_lines) : commas_(commas), blanks_(blank_lines) {}
    // Hands out a stdio stream whose bytes come from read(). The stream holds a pointer to this
    // object and does not own it, so the object has to stay in place until fclose.
    std::FILE* open() {
        // fopencookie is an extension found in glibc. The functions left null are those for
        // writing, seeking and closing, none of which is needed for a stream read once from start
        // to end.
        cookie_io_functions_t io{};
        // A lambda without captures converts to the C function pointer that is wanted here; the
        // object comes back through the cookie argument.
        io.read = [](void* self, char* buf, std::size_t size) -> ssize_t {
            return static_cast<generated_stream*>(self)->read(buf, size);
        };
        return fopencookie(this, "r", io);
    }

private:
    // Fills the buffer as far as it goes and resumes at the next call where this one stopped,
    // since a buffer may end in the middle of any part. stage_ says which part is due. Once the
    // last one is done it returns 0, which stdio takes as the end of the file.
    ssize_t read(char* buf, std::size_t size) {
        std::size_t n = 0;
        // Copies as much of a fixed text as fits. When the text is complete it resets offset_ and
        // moves on; otherwise the stage stays, and the next call continues with the rest of the
        // same text.
        auto put = [&](std::string_view part) {
            std::size_t k = std::min(part.size() - offset_, size - n);
            std::memcpy(buf + n, part.data() + offset_, k);
            n += k;
            offset_ += k;
            if (offset_ == part.size()) offset_ = 0, ++stage_;
        };
        // The test of n keeps a full buffer from being written past its end, and it also means
        // that put and fill have room for at least one byte and so make progress.
        while (n < size && stage_ < 6) {
            switch (stage_) {
            case 0: put("voltage,current,power\n"); break;
            case 1: n += fill(buf + n, size - n, commas_, ','); break;
            case 2: put("\n"); break;
            case 3: n += fill(buf + n, size - n, blanks_, '\n'); break;
            case 4: put("5000,x,9.5\n"); break;
            case 5: ++stage_; break;
            }
        }
        return static_cast<ssize_t>(n);
    }
    // Up to room bytes of c, of the left ones; the next stage once none are left.
    std::size_t fill(char* buf, std::size_t room, long long& left, char c) {
        // The minimum is taken in long long because left may be 2^31 or more; the result is no
        // larger than room, so it fits std::size_t. A count of 0 copies nothing and just moves to
        // the next stage.
        std::size_t k = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(room)));
        std::memset(buf, c, k);
        left -= static_cast<long long>(k);
        if (left == 0) ++stage_;
        return k;
    }

    // 64 bits, since the long test asks for more than 2^31 of each. They hold what is still to be
    // written.
    long long commas_, blanks_;
    // Runs from 0 for the header to 6 for the end.
    int stage_ = 0;
    // How much of the current fixed text has been handed out; 0 whenever a new part begins.
    std::size_t offset_ = 0;
};

// The refusals of a generated stream of a row of commas and then blank lines, one row after them, given
// to the command through a pipe as a live log would come.
std::string refusals_of(long long commas, long long blank_lines) {
    // Declared before the thread that uses it, and the thread is joined before the function
    // returns, so the object outlives every use.
    generated_stream stream(commas, blank_lines);
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    // A pipe holds a limited amount, so writing it all before the command starts to read would
    // block for good; the writer therefore has a thread of its own. It closes its end when done,
    // and without that the command would go on waiting for more input.
    std::thread writer([&] {
        std::FILE* generated = stream.open();
        char chunk[64 * 1024];
        // Passes the stream on in chunks of 64 KiB and stops at the end of the stream or at a
        // write that does not take the whole chunk.
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, generated)) > 0;)
            if (::write(ends[1], chunk, n) != static_cast<ssize_t>(n)) break;
        std::fclose(generated);
        ::close(ends[1]);
    });
    // The stream takes over the descriptor, so fclose(in) closes the reading end and no separate
    // close is needed.
    std::FILE* in = ::fdopen(ends[0], "rb");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::vector<char*> argv;
    // The command's interface wants char*, as main has it. The strings belong to ten_kw_meter,
    // which lasts as long as the program.
    for (const std::string& a : ten_kw_meter) argv.push_back(const_cast<char*>(a.c_str()));
    int status = determine_command(static_cast<int>(argv.size()), argv.data(), in, out, err);
    // Comes before fclose(in): with the reading end closed, a write still under way would raise
    // SIGPIPE, which by default ends the whole process.
    writer.join();
    std::fclose(in);
    std::fclose(out);
    // Status and messages are joined into one string, such as "2 telvanix: ...", so a single
    // comparison covers both.
    return std::to_string(status) + " " + contents(err);
}

std::string expected_refusals(const std::string& row_refusal, long long blank_lines) {
    return "2 telvanix: standard input:2: " + row_refusal +
           "\n"
           "telvanix: standard input:" +
           std::to_string(blank_lines + 3) +
           ": current x: not a number\n"
           "telvanix: 0 readings, 0 within, 0 outside, 0 missing, 0 off, 2 refused\n";
}

TEST(readings, a_row_past_the_column_limit_keeps_nothing_more_and_lines_are_counted_on) {
    // 3072 commas make 3073 fields, three times the limit, yet the row is far shorter than 65536
    // bytes, so the refusal has to be the one about fields.
    EXPECT_EQ(refusals_of(cli::max_columns * 3, 100'000),
              expected_refusals("more than 1024 fields", 100'000));
}

// Neither a row of more than 2^31 fields nor 2^31 lines wraps a counter: the row is refused by the row
// limit (its fields are counted only within it), and the row after 2^31 blank lines is named by its true
// line. Some 4 GiB go through the reader (under a minute), so it runs when TELVANIX_LONG_TESTS is set, as
// CI sets it.
TEST(readings, counters_hold_past_2_to_the_31_fields_and_lines) {
    if (!std::getenv("TELVANIX_LONG_TESTS")) GTEST_SKIP() << "a long test: TELVANIX_LONG_TESTS=1 runs it";
    constexpr long long past_int = 1LL << 31;
    EXPECT_EQ(refusals_of(past_int + 1, past_int), expected_refusals("longer than 65536 bytes", past_int));
}

// Status 1 stands for a file or stream that failed, as opposed to 2 for wrong arguments or refused
// rows.
TEST(readings, a_file_that_cannot_be_read_or_an_output_that_cannot_be_written_is_status_1) {
    outcome missing =
        run({"--method", "meter", "--nominal", "10", "--antenna", "da", "--readings", "/no/such.csv"});
    EXPECT_EQ(missing.err, "telvanix: /no/such.csv: No such file or directory\n");
    EXPECT_EQ(missing.status, 1);
    // On Linux fopen can open a directory for reading, and it is the first read that fails, so
    // this takes another path than the missing file and must still give the system's reason.
    outcome directory =
        run({"--method", "meter", "--nominal", "10", "--antenna", "da", "--readings", "/tmp"});
    EXPECT_EQ(directory.err, "telvanix: /tmp: Is a directory\n");
    EXPECT_EQ(directory.status, 1);

    // Out of tolerance and a refused row, but the output failed: 1 comes first.
    std::FILE* in = std::tmpfile();
    // 9 / 10.53 is 85.5 %, which alone would give status 3, and the malformed current alone would
    // give 2. Both are present so that the failed output has something to take precedence over.
    std::fputs("voltage,current,power\n5000,2,9\n5000,x,9\n", in);
    // Back to the start, or the command would begin at the end of what was just written and find
    // no header.
    std::rewind(in);
    // Output to a stdio stream is buffered, so with so little text the error shows up when the
    // buffer is flushed. The command has to flush and check before it settles its status.
    std::FILE* full = std::fopen("/dev/full", "w");
    std::FILE* err = std::tmpfile();
    // The literals are cast because the interface takes char*; they must not be written to. The 8
    // in the call below is the number of entries and has to change with them.
    char* argv[] = {const_cast<char*>("--method"),   const_cast<char*>("meter"),
                    const_cast<char*>("--nominal"),  const_cast<char*>("10"),
                    const_cast<char*>("--antenna"),  const_cast<char*>("da"),
                    const_cast<char*>("--readings"), const_cast<char*>("-")};
    EXPECT_EQ(determine_command(8, argv, in, full, err), 1);
    std::fclose(in);
    std::fclose(full);
    std::string said = contents(err);
    // A search and not a comparison, because the refusal of the malformed row may stand in the
    // same text.
    EXPECT_NE(said.find("telvanix: standard output: No space left on device\n"), std::string::npos) << said;
}

}  // namespace
