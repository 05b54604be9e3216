/*
 * Holds two readers of decimal text to exact results. read_decimal gives back how many characters
 * it took, and is compared with std::from_chars bit by bit on random and on hard numbers.
 * read_plain_decimal, which takes only short fields of digits with at most one mark, is then
 * compared with read_decimal, so its tests lean on the earlier ones. The random generators have
 * fixed seeds, so a failure comes back on the next run with the same library. What from_chars
 * reads differently, such as a plus sign or leading blanks, is checked against written-out answers
 * at the end.
 */
#include "rule/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>
#include <string>

namespace {

// The number read both ways must be the same double (its bits: -0 is not 0) and take the same text.
void expect_as_from_chars(const std::string& text) {
    double want = 0;
    // from_chars takes neither a leading plus nor blanks, so the texts passed to this helper start
    // with a digit, a point or a minus.
    auto [stop, ec] =
        std::from_chars(text.data(), text.data() + text.size(), want, std::chars_format::general);
    if (ec != std::errc()) return;  // beyond the doubles: told apart by its own test
    // Starts at 1, not 0, so that a reader which never writes its result cannot pass on a text
    // whose value is 0.
    double got = 1;
    std::size_t taken = read_decimal(text, got);
    // A failed assertion leaves only this helper, not the test that called it: the caller's loop
    // goes on with its next number.
    ASSERT_EQ(taken, static_cast<std::size_t>(stop - text.data())) << text;
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << ": " << got << " against " << want;

    // The same number with a decimal comma.
    std::string with_comma = text;
    // Replacing the first point is enough, as the callers' texts hold at most one.
    if (auto point = with_comma.find('.'); point != std::string::npos) with_comma[point] = ',';
    double comma_value = 1;
    ASSERT_EQ(read_decimal(with_comma, comma_value, ','), taken) << with_comma;
    ASSERT_EQ(std::memcmp(&comma_value, &want, sizeof got), 0) << with_comma;
}

std::string random_digits(std::mt19937_64& random, int count) {
    std::string s;
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + digit(random));
    return s;
}

TEST(number_text, random_numbers_read_as_from_chars_reads_them) {
    std::mt19937_64 random(1231);
    // Up to 24 digits on either side of the point go well past what 64 bits can hold, so cut-off
    // digits and their rounding are covered. A coin of 0 comes up one time in four.
    std::uniform_int_distribution<int> length(0, 24), coin(0, 3), exponent(-340, 340);
    for (int i = 0; i < 1'000'000; ++i) {
        std::string text = coin(random) == 0 ? "-" : "";
        std::string whole = random_digits(random, length(random)),
                    fraction = random_digits(random, length(random));
        // Without this, a text could be a bare point or a bare minus, which is no number.
        if (whole.empty() && fraction.empty()) whole = "0";
        text += whole;
        // The second condition adds a point with nothing behind it now and then, as in "5.".
        if (!fraction.empty() || coin(random) == 0) text += "." + fraction;
        // The divisor is 1, 21, 41 or 61. Undivided exponents reach past both ends of the double
        // range, while the divided ones stay small: 340 / 21 gives 16 and 340 / 61 gives 5.
        if (coin(random) == 0)
            text += (coin(random) ? "e" : "E") + std::to_string(exponent(random) / (1 + coin(random) * 20));
        expect_as_from_chars(text);
    }
}

TEST(number_text, readings_as_a_log_writes_them_read_as_from_chars_reads_them) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> places(0, 6);
    std::uniform_int_distribution<long> units(0, 99'999'999);
    for (int i = 0; i < 1'000'000; ++i) {
        std::string digits = std::to_string(units(random));
        // Leaves at least one digit before the point. 14950 with 3 places becomes "14.950", but 7
        // with 3 places is cut to 0 places and stays "7".
        int after = std::min<int>(places(random), static_cast<int>(digits.size()) - 1);
        expect_as_from_chars(digits.substr(0, digits.size() - after) +
                             (after ? "." + digits.substr(digits.size() - after) : ""));
    }
}

TEST(number_text, hard_numbers_read_as_from_chars_reads_them) {
    // Ties go to the even neighbour: 9007199254740993 lies midway between two doubles and becomes
    // 9007199254740992, while 9007199254740995 goes up to 9007199254740996. At the ends of the
    // range, 1.7976931348623158e308 still rounds down to the largest double and
    // 2.4703282292062328e-324 rounds up to the smallest one above 0.
    const char* const hard[] = {
        // About 2^53, where the one-step conversion stops being exact.
        "9007199254740992",
        "9007199254740993",
        "9007199254740994",
        "9007199254740995",
        "18014398509481985",
        // 17 digits and more, halfway between two doubles and just off it.
        "0.30000000000000004",
        "0.1000000000000000055511151231257827",
        "0.1000000000000000055511151231257828",
        "2.00000000000000011102230246251565404236316680908203125",
        "2.00000000000000011102230246251565404236316680908203124",
        "2.00000000000000011102230246251565404236316680908203126",
        "12345678901234567890123",
        "1234567890123456789",
        "12345678901234567890",
        "00000000000000000000000000001.5",
        // 2^64 and 2^65: twenty digits whose low 64 bits are all 0.
        "18446744073709551616",
        "36893488147419103232",
        "1844674407370955161.6",
        "0.0000000000000000000001",
        "0.000000000000000000000000000000000000000001234",
        "5000.00000000000000000000000",
        // The exponents on either side of 10^22, and past them.
        "1e22",
        "1e23",
        "9007199254740993e22",
        "123456789e-22",
        "1e-23",
        "4.5e15",
        "1.7e-7",
        // The ends of the double range.
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "2.2250738585072014e-308",
        "2.2250738585072011e-308",
        "4.9406564584124654e-324",
        "2.4703282292062328e-324",
        "1e-320",
        "0e999999999",
        "-0",
        "-0.0e-5",
        "0.",
        ".5",
        "5.e3",
        "-.25E+2",
    };
    for (const char* text : hard) expect_as_from_chars(text);
}

// A field of digits with at most one mark is read in one pass: the same double as the general reader's
// (and from_chars's), the digits and places as written; anything else is left to the general reader.
void expect_plain_as_general(const std::string& text, char mark) {
    plain_decimal plain;
    plain.value = 1;
    double general = 1;
    const bool whole = read_decimal(text, general, mark) == text.size();
    if (!read_plain_decimal(text, plain, mark)) {
        // Only a number of more than 16 characters, or one written otherwise, is left to the general way.
        const std::size_t digits = static_cast<std::size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
        // True if the text starts with a digit and holds nothing but digits and at most one mark.
        // "5." counts 1 digit and 1 mark, which makes up its 2 characters; "1.2.3" counts 3 and 1
        // against 5 and is not plain.
        const bool plain_form = !text.empty() && text[0] >= '0' && text[0] <= '9' &&
                                digits + (text.find(mark) != std::string::npos ? 1 : 0) == text.size() &&
                                std::count(text.begin(), text.end(), mark) <= 1;
        // The mark counts towards the 16 characters. A longer plain text may be refused or taken,
        // but if taken it has to pass the checks below.
        ASSERT_FALSE(plain_form && text.size() <= 16) << text;
        return;
    }
    ASSERT_TRUE(whole) << text;
    ASSERT_EQ(std::memcmp(&plain.value, &general, sizeof general), 0) << text << ": " << plain.value;
    std::string digits = text;
    std::size_t at = digits.find(mark);
    // The digits behind the mark, trailing zeros included: "1.990" has 5 characters with the mark
    // at 1, which gives 3 places and the digits 1990. "5." has 0 places.
    const int places = at == std::string::npos ? 0 : static_cast<int>(digits.size() - 1 - at);
    if (at != std::string::npos) digits.erase(at, 1);
    EXPECT_EQ(plain.digits, std::stoull(digits)) << text;
    EXPECT_EQ(plain.places, places) << text;
}

TEST(number_text, plain_decimals_read_in_one_pass_as_the_general_reader_reads_them) {
    // These lie around the 16-character limit and around 2^53. "9007199254740993" has 16 digits,
    // so it must be taken in one pass, yet no double equals it and it has to round as the general
    // reader rounds it.
    const char* const hard[] = {
        "0",
        "00",
        "0.000",
        "5.",
        "4980",
        "1.990",
        "9.62",
        "007.50",
        "9007199254740992",
        "9007199254740993",
        "9999999999999999",
        "999999999999999.",
        "0.000000000000001",
        "1.23456789012345",
        "123456789012345.6",
        "4503599627370497.5",
    };
    for (const char* text : hard) {
        expect_plain_as_general(text, '.');
        std::string comma = text;
        if (auto at = comma.find('.'); at != std::string::npos) comma[at] = ',';
        expect_plain_as_general(comma, ',');
    }
    // Each left to the general reader, which reads a sign, blanks, an exponent and a leading point.
    const char* const refused[] = {
        "",
        ".",
        ".5",
        "-5",
        "+5",
        " 5",
        "5 ",
        "1.2.3",
        "1e5",
        "1,5",
        "5kV",
        "12345678901234567",
        "0.1234567890123456",
        "1\t2",
    };
    for (const char* text : refused) {
        plain_decimal plain;
        // Refusal is required here, whereas the helper above lets a plain text of 17 characters go
        // either way.
        EXPECT_FALSE(read_plain_decimal(text, plain, '.')) << text;
    }
    std::mt19937_64 random(2026);
    std::uniform_int_distribution<int> length(1, 17), coin(0, 5);
    for (int i = 0; i < 500'000; ++i) {
        std::string text = random_digits(random, length(random));
        // Five texts in six get a point, anywhere from before the first digit to after the last,
        // so ".5" and "5." both come up.
        if (coin(random)) {
            std::uniform_int_distribution<std::size_t> at(0, text.size());
            text.insert(at(random), 1, '.');
        }
        // One text in six has its first character replaced by one of the six in the string, which
        // the coin's 0 to 5 index exactly. The text is never empty here, since at least one digit
        // is drawn.
        if (coin(random) == 0) text[0] = "-+ e,."[coin(random)];
        expect_plain_as_general(text, '.');
    }
}

TEST(number_text, what_is_no_number_or_only_the_start_of_one_is_read_as_before) {
    struct case_ {
        const char* text;
        std::size_t taken;
        double value;
    };
    // Leading blanks and the sign count as taken: in "  +2.5kW" that is the 8 characters less the
    // 2 of the unit. An e without digits behind it is left unread, so "5e+" takes 1 character and
    // gives 5.
    const case_ cases[] = {
        {"", 0, 0},        {"+", 0, 0},     {".", 0, 0},    {"-.", 0, 0},
        {"e5", 0, 0},      {"inf", 0, 0},   {"nan", 0, 0},  {"0x10", 1, 0},
        {"5e", 1, 5},      {"5e+", 1, 5},   {"5e-x", 1, 5}, {"  +2.5kW", 8 - 2, 2.5},
        {"1.5.5", 3, 1.5}, {"\t7 V", 2, 7},
    };
    for (const case_& c : cases) {
        // Where nothing is taken the value must still be set, to 0; the 1 put in beforehand shows
        // whether it was.
        double value = 1;
        EXPECT_EQ(read_decimal(c.text, value), c.taken) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
