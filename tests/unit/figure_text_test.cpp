#include "rule/figure_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "rule/number_text.h"

namespace {

constexpr int most_decimals = 9;

std::string by_writer(double value, int decimals) {
    char text[400];
    auto [end, ec] = write_fixed(text, text + sizeof text, value, decimals);
    EXPECT_EQ(ec, std::errc()) << value;
    return std::string(text, end);
}

std::string by_to_chars(double value, int decimals) {
    char text[400];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    EXPECT_EQ(ec, std::errc()) << value;
    return std::string(text, end);
}

// Stops at the first value that differs, so that one fault does not give a million lines.
void expect_same_bytes(double value, int decimals) {
    std::string want = by_to_chars(value, decimals), got = by_writer(value, decimals);
    ASSERT_EQ(got, want) << "value " << std::hexfloat << value << ", " << decimals << " decimals";
}

TEST(figure_text, random_values_of_every_magnitude_give_the_bytes_of_to_chars) {
    std::mt19937_64 random(20251231);
    std::uniform_int_distribution<int> binary_exponent(-80, 40);  // well past 2^32 on both sides
    std::uniform_real_distribution<double> unit(1, 2);
    for (int i = 0; i < 3'000'000; ++i) {
        double value = std::ldexp(unit(random), binary_exponent(random));
        if (i & 1) value = -value;
        expect_same_bytes(value, i % (most_decimals + 1));
    }
}

TEST(figure_text, readings_as_a_log_writes_them_give_the_bytes_of_to_chars) {
    // Values written with a few decimals and then computed with, as a row's figures are.
    std::mt19937_64 random(73);
    std::uniform_int_distribution<long> hundredths(0, 99'999'999);
    for (int i = 0; i < 1'000'000; ++i) {
        double kw = static_cast<double>(hundredths(random)) / 100;
        expect_same_bytes(kw, 3);
        expect_same_bytes(kw / 10.53 * 100, 1);
        expect_same_bytes(kw / 10.53 * 100, 2);
    }
}

TEST(figure_text, every_tie_and_its_neighbours_round_as_to_chars_does) {
    // With d decimals a tie is an odd multiple of 2^-(d+1): 0.125 with two decimals, 2.5 with none.
    // Those below 2^32 are far too many, so each precision takes its first ones and a spread of others;
    // the doubles either side of each are the near-ties.
    std::mt19937_64 random(5);
    for (int d = 0; d <= most_decimals; ++d) {
        std::uniform_int_distribution<long> odd_multiple(0, (1L << (31 + d)) - 1);
        for (long k = 0; k < 200'000; ++k) {
            long m = 2 * (k < 100'000 ? k : odd_multiple(random)) + 1;
            double tie = std::ldexp(static_cast<double>(m), -(d + 1));
            if (tie >= 0x1p32) continue;
            for (double value : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 0x1p33)}) {
                expect_same_bytes(value, d);
                expect_same_bytes(-value, d);
            }
        }
    }
}

TEST(figure_text, decimal_near_ties_round_as_to_chars_does) {
    // The doubles nearest to x.xx5 and a few either side: the figures that sit on a rounding step.
    for (int d = 0; d <= most_decimals; ++d) {
        double step = std::pow(10.0, -d);
        for (long k = 0; k < 20'000; ++k) {
            double near_tie = (static_cast<double>(k) + 0.5) * step;
            double value = near_tie;
            for (int i = 0; i < 3; ++i) value = std::nextafter(value, 0.0);
            for (int i = 0; i < 7; ++i, value = std::nextafter(value, 1e10)) expect_same_bytes(value, d);
        }
    }
}

TEST(figure_text, the_ends_of_every_range_give_the_bytes_of_to_chars) {
    constexpr double most = std::numeric_limits<double>::max();
    constexpr double least = std::numeric_limits<double>::denorm_min();
    const double ends[] = {
        0.0,
        -0.0,
        least,
        -least,
        std::numeric_limits<double>::min(),
        0.5,
        1.0,
        std::nextafter(0x1p32, 0.0),
        0x1p32,
        std::nextafter(0x1p32, 1e300),
        -std::nextafter(0x1p32, 0.0),
        9999.999,
        60.0,
        0.01,
        0.99,
        89.95,
        104.95,
        105.05,
        most,
        -most,
    };
    for (double value : ends)
        for (int d = 0; d <= most_decimals + 3; ++d) expect_same_bytes(value, d);
    EXPECT_EQ(by_writer(std::numeric_limits<double>::infinity(), 3), "inf");
    EXPECT_EQ(by_writer(-std::numeric_limits<double>::quiet_NaN(), 3),
              by_to_chars(-std::numeric_limits<double>::quiet_NaN(), 3));
}

TEST(figure_text, a_text_without_room_is_refused_as_to_chars_refuses_it) {
    char text[6];
    auto [end, ec] = write_fixed(text, text + sizeof text, 123.4567, 3);  // "123.457" is 7
    EXPECT_EQ(ec, std::errc::value_too_large);
    EXPECT_EQ(end, text + sizeof text);
    auto fits = write_fixed(text, text + sizeof text, -1.5, 3);  // "-1.500" is 6
    EXPECT_EQ(fits.ec, std::errc());
    EXPECT_EQ(std::string(text, fits.ptr), "-1.500");
}

// The value a figure beyond its bound is written as, counted with std::round itself.
double off_the_bound_by_round(double value, int decimals, double bound, int side) {
    const double scale = std::pow(10.0, decimals);
    double count = std::round(value * scale);
    if (!std::isfinite(count) || !(std::fabs(count) < 1e15)) return value;
    if (side < 0 && !(count / scale < bound)) {
        while (count / scale > value) count -= 1;
        return count / scale;
    }
    if (side > 0 && !(count / scale > bound)) {
        while (count / scale < value) count += 1;
        return count / scale;
    }
    return value;
}

TEST(figure_text, a_value_beyond_its_bound_moves_as_std_round_counts_it) {
    // Around the bounds the figures have, and values whose count is a half, or near 1e15 and 2^62
    // where the count is left as it is; on both sides of zero.
    struct bound_case {
        double bound;
        int decimals;
    } const bounds[] = {{0.99, 3}, {90, 1},   {105, 1},  {90, 2},    {105, 2},
                        {0, 0},    {-0.5, 1}, {1e11, 3}, {0x1p52, 0}};
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> spread(-1, 1);
    for (const bound_case& b : bounds)
        for (int i = 0; i < 200'000; ++i) {
            const double scale = std::pow(10.0, b.decimals);
            double value = b.bound + spread(random) * std::ldexp(1.0, -(i % 40)) * (1 + std::fabs(b.bound));
            if (i % 5 == 0)  // a half of the last decimal, and a double either side
                value = (std::round(value * scale) + 0.5) / scale;
            if (i % 5 == 1) value = std::nextafter(value, i % 2 ? 1e300 : -1e300);
            for (int side : {-1, 1}) {
                const double want = off_the_bound_by_round(value, b.decimals, b.bound, side);
                const double got = off_the_bound(value, b.decimals, b.bound, side);
                ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                    << std::hexfloat << value << " bound " << b.bound << " side " << side << ": " << got
                    << " against " << want;
            }
        }
    for (double value : {1e15 / 1000 - 0.0005, 1e15 / 1000, 0x1p62 / 1000, 0x1p63 / 1000, 1e300, -1e300,
                         std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                         -0.0, -0.0004, 0.0005, -0.0005})
        for (int side : {-1, 1}) {
            const double want = off_the_bound_by_round(value, 3, 0.99, side);
            const double got = off_the_bound(value, 3, 0.99, side);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << std::hexfloat << value << " side " << side;
        }
}

TEST(figure_text, whole_numbers_give_the_digits_of_to_chars) {
    std::vector<std::uint64_t> values = {0, std::numeric_limits<std::uint64_t>::max()};
    for (std::uint64_t power = 1; power <= 10'000'000'000'000'000'000u; power *= 10) {
        for (std::uint64_t v : {power - 1, power, power + 1, 2 * power, 9 * power + 9}) values.push_back(v);
        if (power == 10'000'000'000'000'000'000u) break;
    }
    std::mt19937_64 random(64);
    for (int i = 0; i < 100'000; ++i) values.push_back(random() >> (i % 64));
    for (std::uint64_t v : values) {
        char text[24], want[24];
        const std::string got(text, decimal_digits::whole(text, v));
        ASSERT_EQ(got, std::string(want, std::to_chars(want, want + sizeof want, v).ptr)) << v;
    }
}

}  // namespace
