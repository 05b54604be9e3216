// Taking a text or a number on the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "rule/number_text.h"
#include "session.h"
#include "worksheets/field_entry.h"

namespace {

using namespace keycode;
// 25 characters long, so the typing starts in column 28: data_input puts a colon and a blank after
// the prompt.
constexpr const char* nominal_prompt = "ENTER nominal power <kW>:";
using rule::quantity;
// no_unit marks a field without a unit to convert: there even 0.5kW is refused, though 0.5 lies
// within the limits.
constexpr std::optional<quantity> kw = quantity::power, volts = quantity::voltage, amps = quantity::current,
                                  no_unit = std::nullopt;

// The number read_decimal finds at the front of text.
double decimal_of(const char* text) {
    // Starts at 1 so that an expected 0, as for "inf" or an empty text, shows that read_decimal
    // stored it rather than left value alone.
    double value = 1;
    read_decimal(text, value);
    return value;
}

TEST(field_entry, prompt_stands_in_reverse_video_and_the_typing_three_columns_after_it) {
    for (auto [prompt, col] :
         {std::pair{nominal_prompt, 28}, {"ENTER Source/date for RESISTANCE value:", 42}}) {
        session s;
        s.run([&] { data_input(prompt, 0.01, 50, kw); });
        int n = static_cast<int>(std::strlen(prompt));
        EXPECT_EQ(s.row_trimmed(25), std::string(prompt) + ":");
        EXPECT_EQ(s.attrs(1, 25, 1), "70");
        EXPECT_EQ(s.attrs(n, 25, 3), "70 07 07") << "the prompt's own colon reverse, then a normal \": \"";
        EXPECT_EQ(s.cursor_col(), col);
        EXPECT_EQ(s.cursor_row(), 25);
    }
}

struct number_case {
    const char* typed;
    double lo, hi;
    std::optional<quantity> measures;
    double accepted;  // what data_input gives; -1 when the entry is refused
};

// Some rows would end the other way if the number were not converted first: 26 lies within 1 to
// 25000, but 26kV is 26000 and is refused; 4100 is over 10, but 4100mA is 4.1 and is taken.
const number_case number_cases[] = {
    {"10", 0.01, 50, kw, 10},
    {"5kW", 0.01, 50, kw, 5},
    {"1e1", 0.01, 50, kw, 10},
    {"0.01", 0.01, 50, kw, 0.01},
    {"50", 0.01, 50, kw, 50},
    {"0.99", 0.01, 0.99, no_unit, 0.99},
    {"50.001", 0.01, 50, kw, -1},
    {"0.991", 0.01, 0.99, no_unit, -1},
    {"0", 0.01, 50, kw, -1},
    {"-1", 0.01, 50, kw, -1},
    {"kW", 0.01, 50, kw, -1},
    {"25000", 1, 25000, volts, 25000},
    {"0x10", 0.01, 50, kw, -1},
    {"inf", 0.01, 50, kw, -1},
    // A unit after the number is read past; a second number, a comma or a second point would leave
    // part of the typing unread, so the entry is refused rather than taken as its first number.
    {"5000 V", 1, 25000, volts, 5000},
    {"10 kW", 0.01, 50, kw, 10},
    {"5,5", 0.01, 50, kw, -1},
    {"1 000", 0.01, 50, kw, -1},
    {"1.5.5", 0.01, 50, kw, -1},
    {"10kW2", 0.01, 50, kw, -1},
    {"5e.5", 0.01, 50, kw, -1},
    // A unit of the field's quantity is converted, then held to the limits; any other unit, or one
    // at F, is refused rather than read past.
    {"15kV", 1, 25000, volts, 15000},
    {"4100mA", 0.01, 10, amps, 4.1},
    {"52600 W", 0.01, 50, kw, -1},
    {"26kV", 1, 25000, volts, -1},
    {"15kW", 1, 25000, volts, -1},
    {"5 A", 0.01, 50, kw, -1},
    {"0.5kW", 0.01, 0.99, no_unit, -1},
    {"10 kg", 0.01, 50, kw, -1},
    {"2500 mA", 0.01, 10, amps, 2.5},
    // An exponent without digits is no unit either: "5e" may be "5e3" cut short.
    {"5e", 0.01, 50, kw, -1},
};

TEST(field_entry, read_decimal_takes_decimal_notation_only) {
    // Reading stops at the first character that cannot continue the number, so only the 0 of 0x10
    // is taken. An exponent counts only with digits: 5e+ gives 5, 1e+2x gives 100.
    const std::pair<const char*, double> cases[] = {
        {"12.5", 12.5}, {".5", 0.5},    {"5.", 5},     {"+.5e1", 5}, {"-2", -2},   {"5e", 5},
        {"5e+", 5},     {"1e+2x", 100}, {"2E-1", 0.2}, {"0x10", 0},  {"0x1p3", 0}, {"inf", 0},
        {"nan", 0},     {"-", 0},       {".", 0},      {"e5", 0},    {"", 0},      {"5,5", 5},
    };
    for (auto [text, want] : cases) EXPECT_DOUBLE_EQ(decimal_of(text), want) << text;
}

TEST(field_entry, a_number_beyond_the_doubles_is_the_largest_or_zero_by_where_its_digits_stand) {
    constexpr double largest = std::numeric_limits<double>::max();
    // Digits and exponent are judged together: 0.001e312 is 1e309, over the largest double of
    // about 1.8e308, and 123.45e-330 is about 1.2e-328, under the smallest of about 4.9e-324. Zero
    // digits stay zero whatever the exponent.
    const std::pair<const char*, double> cases[] = {
        {"1e400", largest},     {"-1e400", -largest}, {"1000e306", largest},
        {"0.001e312", largest}, {"1e-400", 0},        {"-1e-400", 0},
        {"123.45e-330", 0},     {"0.0001e-321", 0},   {"00000.0e999", 0},
    };
    for (auto [text, want] : cases) EXPECT_EQ(decimal_of(text), want) << text;
    // The same with a decimal comma, as a log may write its numbers.
    double value = 1;
    // The result counts the number's characters, exponent included: 9 here, with the blank and kV
    // left over.
    EXPECT_EQ(read_decimal("0,001e312 kV", value, ','), 9u);
    EXPECT_EQ(value, largest);
    EXPECT_EQ(read_decimal("12,5e-400", value, ','), 9u);
    EXPECT_EQ(value, 0);
}

TEST(field_entry, numbers_convert_from_their_start_and_the_limits_are_inclusive) {
    for (const number_case& c : number_cases) {
        session s;
        s.term.type(std::string(c.typed) + "\r");
        const double again = c.hi;  // refused: the prompt comes back, and takes its upper limit
        char again_typed[16];
        // %g keeps six significant digits, enough for the limits in the table. A limit of 1234567
        // would be typed as 1.23457e+06, which is above it and so refused again.
        std::snprintf(again_typed, sizeof again_typed, "%g\r", again);
        // Queued before the run: keys given to type outlast the three-second wait, unlike those of
        // during_pause.
        if (c.accepted < 0) s.term.type(again_typed);
        double got = -2;
        EXPECT_TRUE(s.run([&] { got = data_input(nominal_prompt, c.lo, c.hi, c.measures); })) << c.typed;
        if (c.accepted < 0) {
            EXPECT_EQ(got, again) << c.typed;
            EXPECT_EQ(s.term.now_ms, 3000u) << c.typed;
            EXPECT_EQ(s.term.bells, 1) << c.typed;
        } else {
            EXPECT_EQ(got, c.accepted) << c.typed;
            EXPECT_EQ(s.term.now_ms, 0u) << c.typed;
            EXPECT_EQ(s.term.bells, 0) << c.typed;
        }
    }
}

TEST(field_entry, a_refused_number_shows_the_message_for_three_seconds_then_the_prompt_again) {
    session s;
    std::string during_wait;
    s.term.on_show = [&] {
        // Keeps the first picture with the message in column 1. If none comes, during_wait stays
        // empty and the comparison after the run fails, so the attribute check cannot be skipped
        // unnoticed.
        if (during_wait.empty() && s.row_trimmed(25) != "" && s.row(25).find("!!!") == 0) {
            during_wait = s.row_trimmed(25);
            EXPECT_EQ(s.attrs(1, 25, 1), "07");
        }
    };
    s.term.type("99\r");
    s.term.during_pause({'7'});  // typed while the message shows: dropped
    s.run([] { data_input(nominal_prompt, 0.01, 50, kw); });
    EXPECT_EQ(during_wait, "!!! DATA VALUE TOO BIG or too small !!!");
    EXPECT_EQ(s.term.now_ms, 3000u);
    // The first colon belongs to the prompt and the second to data_input; neither the 99 nor the
    // dropped 7 is left behind them.
    EXPECT_EQ(s.row_trimmed(25), "ENTER nominal power <kW>::");
    EXPECT_EQ(s.cursor_col(), 28);
}

TEST(field_entry, empty_entries_beep_once_and_give_nothing) {
    // Enter alone, Esc after two digits, and a blank in the first place all count as empty, even
    // with a digit after the blank.
    const std::vector<std::vector<int>> empties = {{enter}, {'1', '2', esc}, {' ', '5', enter}};
    for (const auto& keys : empties) {
        session s;
        for (int k : keys) s.term.key(k);
        double got = -1;
        EXPECT_TRUE(s.run([&] { got = data_input(nominal_prompt, 0.01, 50, kw); }));
        EXPECT_EQ(got, 0);
        EXPECT_EQ(s.term.bells, 1);
        EXPECT_EQ(s.term.now_ms, 0u) << "no range test for an empty entry";

        session t;
        for (int k : keys) t.term.key(k);
        char text[13] = "OLD CALLSIGN";
        EXPECT_TRUE(t.run([&] { text_input("ENTER station call letters:", text, 12); }));
        EXPECT_EQ(text[0], ' ');
        EXPECT_EQ(std::strlen(text), 12u);
        EXPECT_EQ(t.term.bells, 1);
    }
}

TEST(field_entry, a_number_takes_ten_characters_and_the_eleventh_rings) {
    session s;
    // The first ten make 1234567890, under the limit of 1e10, so the one bell comes from the
    // eleventh key and not from a refusal.
    s.term.type("12345678901\r");
    double got = 0;
    EXPECT_TRUE(s.run([&] { got = data_input("ENTER input voltage <volts>:", 1, 1e10, volts); }));
    EXPECT_EQ(got, 1234567890);
    EXPECT_EQ(s.term.bells, 1);
}

TEST(field_entry, a_text_is_filled_to_its_width) {
    session s;
    s.term.type("WXYZ\r");
    char text[13];
    // The x in the last byte makes sure that text_input writes the closing zero itself; the width
    // of 12 does not count it.
    std::memset(text, 'x', sizeof text);
    EXPECT_TRUE(s.run([&] { text_input("ENTER station call letters:", text, 12); }));
    EXPECT_STREQ(text, "WXYZ        ");
    EXPECT_EQ(s.term.bells, 0);
    EXPECT_EQ(s.row_trimmed(25), "ENTER station call letters:: WXYZ") << "the typing stays for the caller";
}

TEST(field_entry, a_user_text_is_never_a_format) {
    session s;
    s.run([] { data_input("ENTER %s %n %d:", 0.01, 50, kw); });
    EXPECT_EQ(s.row_trimmed(25), "ENTER %s %n %d::");
}

}  // namespace
