// The text helpers every room shares: how outside text is escaped for a message, a JSON string and a
// CSV field, names compared in any case, choices, and the numbers a message tells.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/csv.h"
#include "text/escape.h"
#include "text/json.h"
#include "text/names.h"
#include "text/numbers.h"

namespace {

// One input as each writer gives it.
struct shown_case {
    const char* what;
    std::string input;
    std::string message, json;
};

// clang-format off
const shown_case shown_cases[] = {
    {"printable ASCII",         "Fwd Pwr (kW) \\ 5",     "Fwd Pwr (kW) \\ 5",     R"("Fwd Pwr (kW) \\ 5")"},
    {"a quote",                 "say \"on\"",            "say \"on\"",            R"("say \"on\"")"},
    {"line end, CR, tab",       "a\nb\rc\td",            "a\\nb\\rc\\td",         R"("a\u000ab\u000dc\u0009d")"},
    {"other C0 controls",       std::string("\x00\x01\x1b[2J", 6), "\\x00\\x01\\x1b[2J", R"("\u0000\u0001\u001b[2J")"},
    {"DEL",                     "a\x7f",                 "a\\x7f",                R"("a\u007f")"},
    {"C1 as a raw byte",        "a\x9b" "2J",            "a\\x9b2J",              R"("a\ufffd2J")"},
    {"C1 as UTF-8",             "a\xc2\x9b" "2J\xc2\x85", "a\\u009b2J\\u0085",    R"("a\u009b2J\u0085")"},
    {"letters beyond ASCII",    "\xc3\xa9 \xce\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb", "\xc3\xa9 \xce\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb",
                                "\"\xc3\xa9 \xce\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb\""},
    {"U+00A0, the first after C1", "\xc2\xa0",           "\xc2\xa0",              "\"\xc2\xa0\""},
    {"0xff",                    "log\xff.csv",           "log\\xff.csv",          R"("log\ufffd.csv")"},
    {"a lone continuation",     "\x80x",                 "\\x80x",                R"("\ufffdx")"},
    {"a character cut short",   "ab\xc3",                "ab\\xc3",               R"("ab\ufffd")"},
    {"cut short before ASCII",  "\xe2\x82z",             "\\xe2\\x82z",           R"("\ufffd\ufffdz")"},
    {"an overlong slash",       "\xc0\xaf",              "\\xc0\\xaf",            R"("\ufffd\ufffd")"},
    {"an overlong ESC",         "\xe0\x80\x9b",          "\\xe0\\x80\\x9b",       R"("\ufffd\ufffd\ufffd")"},
    {"a surrogate",             "\xed\xa0\x80",          "\\xed\\xa0\\x80",       R"("\ufffd\ufffd\ufffd")"},
    {"past U+10FFFF",           "\xf4\x90\x80\x80",      "\\xf4\\x90\\x80\\x80",  R"("\ufffd\ufffd\ufffd\ufffd")"},
};
// clang-format on

TEST(text, outside_text_is_escaped_the_same_way_in_a_message_and_in_json) {
    for (const shown_case& c : shown_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(texts::escaped(c.input), c.message);
        std::string json;
        texts::append_json_string(json, c.input);
        EXPECT_EQ(json, c.json);
        // What was escaped reads the same when a message built of it is escaped once more.
        EXPECT_EQ(texts::escaped(c.message), c.message);
    }
}

TEST(text, an_escaped_text_cut_is_cut_at_its_original_bytes) {
    EXPECT_EQ(texts::escaped_cut("Europe/\x1b[2J", 64), "Europe/\\x1b[2J");
    EXPECT_EQ(texts::escaped_cut("abc\x1b"
                                 "def",
                                 4),
              "abc\\x1b...");
    EXPECT_EQ(texts::escaped_cut("abcd", 4), "abcd");
    // A character that would not fit whole is left out, not split into a stray byte.
    EXPECT_EQ(texts::escaped_cut("abc\xc3\xa9", 4), "abc...");
    EXPECT_EQ(texts::escaped_cut("ab\xc3\xa9z", 4), "ab\xc3\xa9...");
    EXPECT_EQ(texts::escaped_cut("abc\xffz", 4), "abc\\xff...");
}

TEST(text, a_csv_field_is_escaped_then_quoted_when_it_must_be) {
    struct {
        std::string input, field;
    } const cases[] = {
        {"day", "day"},
        {"", ""},
        {"night, DA", "\"night, DA\""},
        {"say \"on\"", "\"say \"\"on\"\"\""},
        {"two\nlines", "two\\nlines"},  // escaped: no line end left to quote
        {"d\x1b[2J,\xc2\x9b", "\"d\\x1b[2J,\\u009b\""},
    };
    for (const auto& c : cases) {
        std::string line = "x,";
        texts::append_csv_field(line, c.input);
        EXPECT_EQ(line, "x," + c.field) << c.input;
    }
}

// A field that stands as it is, found a word at a time, against a look at each byte: every byte value
// at every place of fields of every length to past two blocks of sixteen, the rest of each field
// printable.
TEST(text, a_field_stands_as_it_is_exactly_when_no_byte_is_special) {
    auto special = [](unsigned char b) { return b < 0x20 || b >= 0x7f || b == ',' || b == '"'; };
    for (std::size_t length = 1; length <= 40; ++length)
        for (std::size_t at = 0; at < length; ++at)
            for (int b = 0; b < 256; ++b) {
                std::string field(length, 'x');
                for (std::size_t k = 0; k < length; ++k)
                    field[k] = static_cast<char>(' ' + (k * 7 + at) % 95);
                for (char& c : field)
                    if (special(static_cast<unsigned char>(c))) c = '~';
                field[at] = static_cast<char>(b);
                ASSERT_EQ(texts::stands_as_csv_field(field), !special(static_cast<unsigned char>(b)))
                    << "byte " << b << " at " << at << " of " << length;
            }
    EXPECT_TRUE(texts::stands_as_csv_field(""));
    EXPECT_TRUE(texts::stands_as_csv_field("12/31/2024 06:00:00 PM"));
    // Only the field's own bytes are looked at, not those after it.
    EXPECT_TRUE(texts::stands_as_csv_field(std::string_view("day,night", 3)));
}

TEST(text, names_match_in_any_case_of_their_ascii_letters) {
    struct {
        const char* a;
        const char* b;
        bool same;
    } const cases[] = {
        {"NDA", "nda", true}, {"Nda", "nDA", true},
        {"kV", "KV", true},   {"", "", true},
        {"da", "nda", false}, {"da", "d", false},
        {"a", "a ", false},   {"[", "{", false},
        {"@", "`", false},    {"\xc3\xa9", "\xc3\x89", false},  // only ASCII letters are folded
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts::same_letters(c.a, c.b), c.same) << c.a << " / " << c.b;
        // A table keyed by the folded name finds what same_letters matches, and nothing else.
        EXPECT_EQ(texts::folded(c.a) == texts::folded(c.b), c.same) << c.a << " / " << c.b;
    }
}

TEST(text, a_choice_is_found_in_any_case_and_listed_in_its_own) {
    constexpr texts::choice choices[] = {{"meter", 0}, {"rf", 1}, {"indirect", 2}};
    const texts::choice* c = texts::find_choice(choices, "INDIRECT");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value, 2);
    EXPECT_EQ(texts::find_choice(choices, "Rf")->value, 1);
    EXPECT_EQ(texts::find_choice(choices, "direct"), nullptr);
    EXPECT_EQ(texts::find_choice(choices, ""), nullptr);
    EXPECT_EQ(texts::choice_names(choices), "meter, rf, indirect");
}

TEST(text, a_range_is_told_in_the_shortest_numbers_that_read_back) {
    EXPECT_EQ(texts::range_text(0.01, 50, "kW"), "0.01 to 50 kW");
    EXPECT_EQ(texts::range_text(0, 9999.999, "kW"), "0 to 9999.999 kW");
    EXPECT_EQ(texts::range_text(0.01, 0.99, ""), "0.01 to 0.99");
    EXPECT_EQ(texts::shortest(1e-7), "1e-07");
}

TEST(text, floor_division_rounds_toward_minus_infinity) {
    struct {
        std::int64_t a, b, q;
    } const cases[] = {{7, 2, 3},       {-7, 2, -4},       {-8, 2, -4},         {0, 86400, 0},
                       {-1, 86400, -1}, {86399, 86400, 0}, {-86400, 86400, -1}, {-86401, 86400, -2}};
    for (const auto& c : cases) EXPECT_EQ(texts::floor_div(c.a, c.b), c.q) << c.a << " / " << c.b;
}

}  // namespace
