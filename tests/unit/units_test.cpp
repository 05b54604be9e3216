#include "rule/units.h"

#include <gtest/gtest.h>

using rule::quantity;

TEST(units, ScalesToTheProgramsOwnUnits) {
    struct case_ {
        quantity q;
        const char* unit;
        double scale;
    };
    const case_ cases[] = {
        {quantity::power, "W", 0.001},       {quantity::power, "kW", 1},        {quantity::power, "MW", 1000},
        {quantity::power, "kw", 1},          {quantity::power, "KW", 1},        {quantity::power, "", 1},
        {quantity::voltage, "mV", 0.001},    {quantity::voltage, "V", 1},       {quantity::voltage, "kV", 1000},
        {quantity::voltage, "KV", 1000},     {quantity::current, "mA", 0.001}, {quantity::current, "A", 1},
        {quantity::resistance, "ohm", 1},    {quantity::resistance, "Ohms", 1}, {quantity::resistance, "\u03a9", 1},
    };
    for (const case_& c : cases) EXPECT_EQ(rule::unit_scale(c.q, c.unit), c.scale) << c.unit;
}

TEST(units, AUnitOfAnotherQuantityOrNoneIsRefused) {
    struct case_ {
        quantity q;
        const char* unit;
    };
    const case_ cases[] = {
        {quantity::power, "V"},   {quantity::power, "kVA"},   {quantity::voltage, "A"}, {quantity::current, "kA"},
        {quantity::current, "W"}, {quantity::resistance, "k"}, {quantity::voltage, "kV "}, {quantity::power, "Watt"},
    };
    for (const case_& c : cases) EXPECT_EQ(rule::unit_scale(c.q, c.unit), 0) << c.unit;
}

TEST(units, NamesForMessages) {
    EXPECT_STREQ(rule::unit_names(quantity::power), "W, kW, MW");
    EXPECT_STREQ(rule::unit_names(quantity::current), "mA, A");
}

// A value converted into our units is the number as written with its point moved: 11200 W is 11.2 kW,
// the double a person would write, not 11.200000000000001.
TEST(units, ConvertedAsWrittenWithThePointMoved) {
    struct {
        double number, scale, expected;
    } const cases[] = {
        {11200, 0.001, 11.2},
        {4100, 0.001, 4.1},
        {9500, 0.001, 9.5},
        {52.6, 1, 52.6},
        {5.1, 1000, 5100},
        {15, 1000, 15000},
        {0.3, 1000, 300},
        {1, 0.001, 0.001},
        {990.0001, 0.001, 0.9900001},
        {1234.5678, 0.001, 1.2345678},
        {0.0001234, 1000, 0.1234},
        {1e-300, 0.001, 1e-303},
        {0, 0.001, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rule::converted(c.number, c.scale), c.expected) << c.number;
    EXPECT_NE(11200 * 0.001, 11.2);         // what a plain product gives
    EXPECT_NE(990.0001 / 1000, 0.9900001);  // and a plain quotient
}
