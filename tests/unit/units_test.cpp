#include "rule/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

using rule::quantity;

TEST(units, ScalesToTheProgramsOwnUnits) {
    struct case_ {
        quantity q;
        const char* unit;
        double scale;
    };
    const case_ cases[] = {
        {quantity::power, "W", 0.001},       {quantity::power, "kW", 1},
        {quantity::power, "MW", 1000},       {quantity::power, "kw", 1},
        {quantity::power, "KW", 1},          {quantity::power, "", 1},
        {quantity::voltage, "mV", 0.001},    {quantity::voltage, "V", 1},
        {quantity::voltage, "kV", 1000},     {quantity::voltage, "KV", 1000},
        {quantity::current, "mA", 0.001},    {quantity::current, "A", 1},
        {quantity::resistance, "ohm", 1},    {quantity::resistance, "Ohms", 1},
        {quantity::resistance, "\u03a9", 1},
    };
    for (const case_& c : cases) EXPECT_EQ(rule::unit_scale(c.q, c.unit), c.scale) << c.unit;
}

TEST(units, AUnitOfAnotherQuantityOrNoneIsRefused) {
    struct case_ {
        quantity q;
        const char* unit;
    };
    const case_ cases[] = {
        {quantity::power, "V"},     {quantity::power, "kVA"},  {quantity::voltage, "A"},
        {quantity::current, "kA"},  {quantity::current, "W"},  {quantity::resistance, "k"},
        {quantity::voltage, "kV "}, {quantity::power, "Watt"},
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

namespace {

// The number's shortest digits with their exponent moved by the scale's, read back: what a converted
// value is, worked out the long way for every number.
double moved_by_its_digits(double number, double scale) {
    char text[48];
    char* end = std::to_chars(text, text + 40, number, std::chars_format::scientific).ptr;
    char* e = std::find(text, end, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    exponent += static_cast<int>(std::lround(std::log10(scale)));
    end = std::to_chars(e + 1, text + sizeof text, exponent).ptr;
    double value = number * scale;  // past the doubles' range from_chars leaves it
    std::from_chars(text, end, value);
    return value;
}

}  // namespace

// Readings of every length and count of decimals, and doubles of any bits, come out of each scale as
// the long way gives them, to the last bit.
TEST(units, ConvertedAsTheDigitsMovedForEveryNumber) {
    std::mt19937_64 random(73);
    const double scales[] = {1e-6, 1e-3, 1e-2, 0.1, 10, 1e3, 1e6};
    std::uniform_int_distribution<int> digits(1, 16), places(0, 12);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 400000; ++i) {
        double number = 0;
        if (i % 4 == 3) {
            number = std::bit_cast<double>(bits(random));
            if (!std::isfinite(number)) continue;
        } else {
            // A reading as a logger writes it: a count of its last places.
            const int n = digits(random);
            std::uint64_t count = bits(random) % static_cast<std::uint64_t>(std::pow(10.0, n));
            number = static_cast<double>(count) / std::pow(10.0, places(random));
            if (i % 2) number = -number;
        }
        for (double scale : scales) {
            const double got = rule::converted(number, scale), want = moved_by_its_digits(number, scale);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                << number << " x " << scale << ": " << got << " against " << want;
        }
    }
    for (double number : {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                          999999999999999.0, 1e15, 0.000000001, 4.98, 0.9900001})
        for (double scale : scales)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(rule::converted(number, scale)),
                      std::bit_cast<std::uint64_t>(moved_by_its_digits(number, scale)))
                << number << " x " << scale;
}

// A number whose digits are known as written comes out of every scale as the same number read first
// and converted after, to the last bit.
TEST(units, ConvertedFromItsDigitsAsFromItsDouble) {
    std::mt19937_64 random(1964);
    const double scales[] = {1e-22, 1e-9, 1e-6, 1e-3, 1e-2, 0.1, 1, 10, 1e3, 1e6, 1e9, 1e22};
    std::uniform_int_distribution<int> length(1, 16), places(0, 15);
    std::uniform_int_distribution<std::uint64_t> bits;
    auto check = [&](std::uint64_t digits, int at) {
        std::string text = std::to_string(digits);
        if (at > 0) {
            if (static_cast<int>(text.size()) <= at)
                text.insert(0, static_cast<std::size_t>(at) + 1 - text.size(), '0');
            text.insert(text.size() - static_cast<std::size_t>(at), 1, '.');
        }
        if (text.size() > 16) return;  // for the general reader
        plain_decimal plain;
        ASSERT_TRUE(read_plain_decimal(text, plain)) << text;
        for (double scale : scales)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(rule::converted(plain, scale)),
                      std::bit_cast<std::uint64_t>(rule::converted(plain.value, scale)))
                << text << " x " << scale;
    };
    for (int i = 0; i < 300000; ++i) {
        const int n = length(random);
        const std::uint64_t digits = bits(random) % static_cast<std::uint64_t>(std::pow(10.0, n));
        check(digits, std::min(places(random), 14));
    }
    // Sixteen digits above 2^53, where the double is not the number as written.
    std::uniform_int_distribution<std::uint64_t> above(9007199254740993ull, 9999999999999999ull);
    for (int i = 0; i < 100000; ++i) check(above(random), 0);
    // About the 15-digit bound, 2^53, the ends of the powers held exact, and 0.
    for (std::uint64_t digits : {0ull, 1ull, 5ull, 4980ull, 999999999999999ull, 1000000000000000ull,
                                 1000000000000001ull, 9007199254740991ull, 9007199254740992ull})
        for (int at : {0, 1, 3, 7, 14}) check(digits, at);
}
