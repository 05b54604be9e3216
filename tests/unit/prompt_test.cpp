// The command line helpers and the line input.
#include <gtest/gtest.h>

#include <ostream>

#include "session.h"
#include "toolkit/prompt.h"

namespace {

// Tests the line input and the prompt helpers against a scripted terminal. Each test makes a
// session first, queues keys on s.term, calls the helper, then reads back the screen rows,
// attributes, cursor and bell count. The con calls and the helpers act on that session, so it must
// exist before them.
struct kybrd_case {
    const char* name;
    std::vector<int> keys;  // each arrives on its own; Enter is added at the end
    int limit;
    const char* buf;   // what get_kybrd must return
    const char* echo;  // row 25 afterwards, trimmed
    int bells;
};

// A failing case is named in the output, not dumped as bytes.
void PrintTo(const kybrd_case& c, std::ostream* os) { *os << c.name; }

using namespace keycode;

// The returned text is padded with blanks to the limit. With limit 3, a b c, backspace, x gives
// "abx", since the backspace frees the third place. Esc returns blanks alone though the echo keeps
// "abc".
const kybrd_case kybrd_cases[] = {
    {"three_digits", {'1', '2', '3'}, 10, "123       ", "123", 0},
    {"eleventh_key_rings",
     {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1'},
     10,
     "1234567890",
     "1234567890",
     1},
    {"backspace_at_limit_frees_a_place", {'a', 'b', 'c', backspace, 'x'}, 3, "abx", "abx", 0},
    {"backspace_on_empty_line_is_silent", {backspace, backspace, 'z'}, 4, "z   ", "z", 0},
    {"esc_discards_but_echo_stays", {'a', 'b', 'c', esc}, 5, "     ", "abc", 0},
    {"extended_key_below_limit_is_dropped", {'a', keycode::up, f10, 'b'}, 5, "ab   ", "ab", 0},
    {"extended_key_at_limit_rings_twice", {'a', 'b', keycode::up}, 2, "ab", "ab", 2},
    {"control_and_high_codes_ignored", {9, 1, 200, 255, 'q'}, 3, "q  ", "q", 0},
    {"code_127_is_stored", {127}, 2, "\x7f ", "\x7f", 0},
};

class line_input : public ::testing::TestWithParam<kybrd_case> {};

TEST_P(line_input, returns_exactly_limit_characters) {
    const kybrd_case& c = GetParam();
    session s;
    for (int k : c.keys) s.term.key(k);
    // Esc ends the input by itself, so Enter is added only when the keys do not end with it.
    if (c.keys.empty() || c.keys.back() != esc) s.term.key(enter);
    clr_cmd_line();
    char buf[32];
    // The filler shows where writing stopped: the terminator sits at buf[limit] and the byte after
    // it must still be '#'. A limit must stay below 31 for that check to fit.
    std::memset(buf, '#', sizeof buf);
    get_kybrd(buf, c.limit);
    EXPECT_EQ(std::string(buf), c.buf);
    EXPECT_EQ(buf[c.limit], '\0');
    EXPECT_EQ(buf[c.limit + 1], '#') << "writes no more than limit + 1 bytes";
    EXPECT_EQ(s.row_trimmed(25), c.echo);
    EXPECT_EQ(s.term.bells, c.bells);
}

INSTANTIATE_TEST_SUITE_P(cases, line_input, ::testing::ValuesIn(kybrd_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(prompt, rev_printf_shows_text_as_text_and_restores_normal) {
    session s;
    con::textattr(0x07);
    con::gotoxy(1, 25);
    rev_printf("DO YOU REALLY WANT TO QUIT <Y>es or <N>o? < >\b\b");
    // The text is 45 characters long, which leaves the cursor at column 46; the two backspaces
    // bring it to 44, the blank between < and >.
    EXPECT_EQ(con::wherex(), 44);
    EXPECT_EQ(con::wherey(), 25);
    EXPECT_EQ(s.attr(1, 25), 0x70);
    EXPECT_EQ(s.attr(46, 25), 0x07);
    con::putch('x');  // written in the attribute now current: normal again
    EXPECT_EQ(s.attr(44, 25), 0x07);
    con::gotoxy(1, 24);
    rev_printf("100% %s %d");
    EXPECT_EQ(s.row_trimmed(24), "100% %s %d");
}

TEST(prompt, clr_cmd_line_blanks_row_25_and_parks_the_cursor) {
    session s;
    con::gotoxy(1, 25);
    rev_printf("SOMETHING");
    con::gotoxy(40, 10);
    clr_cmd_line();
    EXPECT_EQ(s.row_trimmed(25), "");
    EXPECT_EQ(s.attr(1, 25), 0x07);
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 25);
}

TEST(prompt, clr_kybrd_drops_typed_ahead_keys_both_codes_of_an_extended_key_included) {
    session s;
    // These three keys arrive together and 'c' separately, so clearing after 'a' must drop both
    // codes of pgdn and the 'b' but leave 'c'.
    s.term.group({'a', keycode::pgdn, 'b'});
    s.term.key('c');
    EXPECT_EQ(con::getch(), 'a');
    clr_kybrd();
    EXPECT_EQ(con::getch(), 'c');
}

TEST(prompt, beep_does_not_move_text) {
    session s;
    con::printf("ab");
    beep();
    con::printf("cd");
    EXPECT_EQ(s.row_trimmed(1), "abcd");
    EXPECT_EQ(s.term.bells, 1);
}

TEST(prompt, ask_yes_takes_only_y) {
    for (auto [k, yes] : {std::pair{'y', true}, {'Y', true}, {'n', false}, {13, false}, {'x', false}}) {
        // A new session for each key, so that the bell count starts from zero.
        session s;
        s.term.key(k);
        EXPECT_EQ(ask_yes("QUESTION? < >\b\b"), yes) << k;
        EXPECT_EQ(s.term.bells, 1);
    }
}

}  // namespace
