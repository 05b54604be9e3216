// The rule at its bounds: a value exactly at a bound is within it, a value past it by any amount a
// person can write is outside, whatever the last bit of the arithmetic in between says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "command_run.h"
#include "rule/determination.h"
#include "rule/number_text.h"
#include "session.h"
#include "worksheet_reset.h"
#include "worksheets/worksheet_state.h"
#include "worksheets/worksheets.h"

namespace {

using rule::input;
using rule::method;
using rule::no_result;

// A number as a person writes it, read as the program reads it.
double typed(const char* text) {
    double value;
    std::string_view unit;
    EXPECT_TRUE(number_with_unit(text, value, unit) && unit.empty()) << text;
    return value;
}

rule::determination of(method how, const char* nominal, bool da,
                       std::initializer_list<std::pair<input, const char*>> inputs) {
    rule::determination d{how, typed(nominal), da, {}};
    for (auto [i, text] : inputs) d.value[rule::index_of(i)] = typed(text);
    return d;
}

struct bound_case {
    const char* name;
    rule::determination d;
    no_result missing;
    double operating_kw;  // when there is a result
    bool f_above;
    bool within;
};

void PrintTo(const bound_case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const bound_case bound_cases[] = {
    // 18000 V x 555.5555 A = 9999.999 kW exactly, the most the DC input power cell holds.
    {"dc_input_power_at_its_limit",
     of(method::meter, "50", false, {{input::power, "50"}, {input::voltage, "18000"}, {input::current, "555.5555"}}),
     no_result::none, 50, false, true},
    {"dc_input_power_past_its_limit",
     of(method::meter, "50", false, {{input::power, "50"}, {input::voltage, "18000"}, {input::current, "555.5556"}}),
     no_result::dc_input_power, 0, false, false},
    // 12.8 A squared x 366.2109375 ohms and 25.6 A squared x 91.552734375 ohms are 60.000 kW exactly.
    {"rf_power_at_60_kw",
     of(method::rf, "50", true, {{input::rf_current, "12.8"}, {input::resistance, "366.2109375"},
                                 {input::voltage, "25000"}, {input::current, "4"}}),
     no_result::none, 60, false, false},
    {"rf_power_at_60_kw_another_way",
     of(method::rf, "50", true, {{input::rf_current, "25.6"}, {input::resistance, "91.552734375"},
                                 {input::voltage, "25000"}, {input::current, "4"}}),
     no_result::none, 60, false, false},
    {"rf_power_past_60_kw",
     of(method::rf, "50", true, {{input::rf_current, "12.8"}, {input::resistance, "366.211"},
                                 {input::voltage, "25000"}, {input::current, "4"}}),
     no_result::operating_power, 0, false, false},
    // 2.97 kW at 3000 V x 1 A is an F of 0.990 exactly: no mark; 2.9701 kW is above it.
    {"f_at_0_99", of(method::meter, "3", false, {{input::power, "2.97"}, {input::voltage, "3000"}, {input::current, "1"}}),
     no_result::none, 2.97, false, true},
    {"f_past_0_99", of(method::meter, "3", false, {{input::power, "2.9701"}, {input::voltage, "3000"}, {input::current, "1"}}),
     no_result::none, 2.9701, true, true},
    // The tolerance on a 10 kW non-directional station: 9 and 10.5 kW are within, a hair past is not.
    {"exactly_90_percent", of(method::meter, "10", false, {{input::power, "9"}, {input::voltage, "5000"}, {input::current, "2"}}),
     no_result::none, 9, false, true},
    {"just_below_90_percent", of(method::meter, "10", false, {{input::power, "8.9999999999"}, {input::voltage, "5000"}, {input::current, "2"}}),
     no_result::none, 8.9999999999, false, false},
    {"exactly_105_percent", of(method::meter, "10", false, {{input::power, "10.5"}, {input::voltage, "15000"}, {input::current, "1"}}),
     no_result::none, 10.5, false, true},
    {"just_above_105_percent", of(method::meter, "10", false, {{input::power, "10.5000000001"}, {input::voltage, "15000"}, {input::current, "1"}}),
     no_result::none, 10.5000000001, false, false},
    // A 50 kW DA: 90 % of 52.65 kW is 47.385 kW, 105 % is 55.2825 kW.
    {"fifty_kw_da_at_90_percent", of(method::meter, "50", true, {{input::power, "47.385"}, {input::voltage, "15000"}, {input::current, "4.1"}}),
     no_result::none, 47.385, false, true},
    {"fifty_kw_da_at_105_percent", of(method::meter, "50", true, {{input::power, "55.2825"}, {input::voltage, "15000"}, {input::current, "4.1"}}),
     no_result::none, 55.2825, false, true},
    {"fifty_kw_da_past_105_percent", of(method::meter, "50", true, {{input::power, "55.28251"}, {input::voltage, "15000"}, {input::current, "4.1"}}),
     no_result::none, 55.28251, false, false},
    // A 5 kW DA runs at 5.4 kW: 4.86 and 5.67 kW are its bounds. Indirect: 10000 V x 0.6 A x 0.81 = 4.86.
    {"five_kw_da_at_90_percent_indirect", of(method::indirect, "5", true, {{input::voltage, "10000"}, {input::current, "0.6"}, {input::f, "0.81"}}),
     no_result::none, 4.86, false, true},
    {"five_kw_da_at_105_percent", of(method::meter, "5", true, {{input::power, "5.67"}, {input::voltage, "10000"}, {input::current, "0.6"}}),
     no_result::none, 5.67, false, true},
    // An input not given gives no result, whichever it is.
    {"an_input_not_given", of(method::indirect, "5", true, {{input::voltage, "10000"}, {input::current, "0.6"}}),
     no_result::input_missing, 0, false, false},
};
// clang-format on

class bounds : public ::testing::TestWithParam<bound_case> {};

TEST_P(bounds, are_decided_on_the_value_typed) {
    const bound_case& c = GetParam();
    rule::figures r = rule::determine(c.d);
    ASSERT_EQ(r.missing, c.missing);
    if (c.missing != no_result::none) return;
    EXPECT_NEAR(r.operating_kw, c.operating_kw, 1e-12);
    EXPECT_EQ(r.f_above, c.f_above);
    EXPECT_EQ(r.within, c.within) << r.percent << " %";
}

INSTANTIATE_TEST_SUITE_P(rule, bounds, ::testing::ValuesIn(bound_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(rule, the_da_factor_changes_above_5_kw) {
    const std::pair<const char*, double> cases[] = {
        {"0.01", 1.08}, {"5", 1.08}, {"5.000000001", 1.053}, {"5.01", 1.053}, {"50", 1.053}};
    for (auto [nominal, factor] : cases) EXPECT_EQ(rule::da_factor(true, typed(nominal)), factor) << nominal;
    EXPECT_EQ(rule::da_factor(false, 5.01), 1.0);
}

// Every input's limits, and the nominal power's: each bound is held, a value past it by the least a
// person writes is not.
TEST(rule, every_value_holds_its_bounds_and_nothing_past_them) {
    struct value_bounds {
        const char* name;
        rule::limits range;
        const char *lo, *below_lo, *hi, *above_hi;
    };
    const value_bounds cases[] = {
        {"nominal", rule::nominal_power_kw, "0.01", "0.0099999999", "50", "50.0000000001"},
        {"power", rule::info_of(input::power).range, "0.01", "0.0099999999", "60", "60.0000000001"},
        {"rf_current", rule::info_of(input::rf_current).range, "0.01", "0.0099999999", "100",
         "100.0000000001"},
        {"resistance", rule::info_of(input::resistance).range, "0.01", "0.0099999999", "1000",
         "1000.000000001"},
        {"voltage", rule::info_of(input::voltage).range, "1", "0.9999999999", "25000", "25000.00000001"},
        {"current", rule::info_of(input::current).range, "0.01", "0.0099999999", "1000", "1000.000000001"},
        {"f", rule::info_of(input::f).range, "0.01", "0.0099999999", "0.99", "0.9900000001"},
        {"dc_input_power", rule::dc_input_power_kw, "0", "-0.0000000001", "9999.999", "9999.9990000001"},
    };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (double never : {infinity, -infinity, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(rule::operating_power_kw.holds(never)) << never;
    for (const value_bounds& c : cases) {
        EXPECT_TRUE(c.range.holds(typed(c.lo))) << c.name << " " << c.lo;
        EXPECT_TRUE(c.range.holds(typed(c.hi))) << c.name << " " << c.hi;
        EXPECT_FALSE(c.range.holds(typed(c.below_lo))) << c.name << " " << c.below_lo;
        EXPECT_FALSE(c.range.holds(typed(c.above_hi))) << c.name << " " << c.above_hi;
    }
}

// Past a bound or not, as the slack decides it: the quick look at the side a value is on never answers
// otherwise than the comparison with the slack. Every bound the rule has, values a few units in the
// last place either side of it, far off, 0, the infinities and NaN.
TEST(rule, a_bound_is_passed_as_the_comparison_with_its_slack_says) {
    const double bounds[] = {0, 0.01, 0.99, 1, 5, 9.999, 10.53, 50, 60, 90, 105, 1000, 9999.999, 25000, -5};
    constexpr double infinity = std::numeric_limits<double>::infinity();
    std::mt19937_64 random(28);
    std::uniform_int_distribution<int> steps(-40, 40);
    std::uniform_real_distribution<double> spread(-2, 2);
    for (double bound : bounds) {
        std::vector<double> values = {
            bound,     -bound,   0.0, -0.0, infinity, -infinity, std::numeric_limits<double>::quiet_NaN(),
            bound * 2, bound / 2};
        for (int i = 0; i < 2000; ++i) {
            double v = bound;
            for (int n = steps(random); n != 0; n += n > 0 ? -1 : 1)
                v = std::nextafter(v, n > 0 ? infinity : -infinity);
            values.push_back(v);
            values.push_back(bound + spread(random));
        }
        for (double v : values) {
            const int side = rule::compare_to_bound(v, bound);
            EXPECT_EQ(rule::above(v, bound), side > 0) << v << " against " << bound;
            EXPECT_EQ(rule::below(v, bound), side < 0) << v << " against " << bound;
        }
    }
}

// ==== the same bounds at the command line and at the screen ================================================
int exit_status_of(std::vector<std::string> args) { return run_determine(std::move(args)).status; }

TEST(rule, the_command_takes_the_same_bounds) {
    const std::vector<std::string> ten_kw = {"--method",  "meter", "--nominal", "10", "--antenna", "nda",
                                             "--voltage", "15000", "--current", "1",  "--power"};
    auto with = [](std::vector<std::string> a, const char* last) {
        a.push_back(last);
        return a;
    };
    EXPECT_EQ(exit_status_of(with(ten_kw, "9")), 0);
    EXPECT_EQ(exit_status_of(with(ten_kw, "10.5")), 0);
    EXPECT_EQ(exit_status_of(with(ten_kw, "8.9999999999")), 3);
    EXPECT_EQ(exit_status_of(with(ten_kw, "10.5000000001")), 3);
    const std::vector<std::string> rf = {"--method",  "rf",    "--nominal", "50", "--antenna",   "da",
                                         "--voltage", "25000", "--current", "4",  "--rf-current"};
    EXPECT_EQ(exit_status_of(with(with(with(rf, "12.8"), "--resistance"), "366.2109375")), 3)
        << "60 kW: a result";
    EXPECT_EQ(exit_status_of(with(with(with(rf, "25.6"), "--resistance"), "91.552734375")), 3)
        << "60 kW: a result";
    EXPECT_EQ(exit_status_of(with(with(with(rf, "12.8"), "--resistance"), "366.211")), 2)
        << "past 60 kW: none";
}

// The RF entry takes 60 kW exactly from a current and a resistance too long to type at its prompt but
// stored all the same; it computes from the stored values on its way out.
TEST(rule, the_rf_entry_takes_exactly_60_kw) {
    const std::pair<double, double> sixty[] = {{12.8, 366.2109375}, {25.6, 91.552734375}};
    for (auto [amperes, ohms] : sixty) {
        session s;
        reset_worksheet_state();
        values.rf_current = amperes;
        values.rf_resistance = ohms;
        s.term.type("R\r");
        s.run(pwr_rc_direct);
        EXPECT_NEAR(values.meas_power, 60, 1e-12) << amperes << " A: kept, not refused as 0";
        EXPECT_EQ(session::row(8).substr(20, 8), "  60.000") << amperes << " A";
    }
}

}  // namespace

// A figure beyond a bound is never printed as the bound or on its other side; any other rounds to the
// nearest.
TEST(rule, FiguresBeyondABoundNeverPrintedOnIt) {
    struct {
        double value;
        int decimals;
        double bound;
        int side;
        const char* text;
    } const cases[] = {
        {0.9900001, 3, 0.99, 1, "0.991"}, {0.9904, 3, 0.99, 1, "0.991"},      {1.0004, 3, 0.99, 1, "1.000"},
        {0.9899999, 3, 0.99, 0, "0.990"}, {89.96, 1, 90, -1, "89.9"},         {85.47, 1, 90, -1, "85.5"},
        {105.0048, 1, 105, 1, "105.1"},   {104.96, 1, 105, 0, "105.0"},       {112.84, 1, 105, 1, "112.8"},
        {1e31, 3, 0.99, 1, "1e+31"},      {9.259e40, 1, 105, 1, "9.259e+40"},
    };
    for (const auto& c : cases) {
        char text[32];
        std::size_t n = fixed_beyond(c.value, c.decimals, c.bound, c.side, text, sizeof text);
        EXPECT_EQ(std::string(text, n), c.text) << c.value;
    }
}
