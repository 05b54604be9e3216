// The key word search of the viewer (Alt-K) and its line editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "session.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace {

namespace key = keycode;

struct find {
    int top;  // the top line while the row flashed
    int row;  // the screen row that flashed
    bool operator==(const find&) const = default;
};

// Lets a failed comparison print the finds as numbers.
std::ostream& operator<<(std::ostream& os, const find& f) {
    return os << "{top " << f.top << ", row " << f.row << "}";
}

// A row whose 80 cells are all in reverse video: the flash of a find.
int flashing_row() {
    // Rows 1 and 25 are left out, as they hold the title and the status row. That also leaves 0
    // free to mean that no row flashes.
    for (int r = 2; r <= 24; ++r) {
        bool all = true;
        for (int c = 1; c <= 80 && all; ++c) all = session::attr(c, r) == con::reverse_attr;
        if (all) return r;
    }
    return 0;
}

// The viewer run with keys; every flash seen while the viewer waits out its pause is noted.
struct search_run {
    // The constructor does the whole run, so the members can be checked as soon as it returns. The
    // keys and the hook must be in place before s.run(), which takes them from there.
    session s;
    std::vector<find> finds;
    std::vector<unsigned long long> flash_times;
    explicit search_run(const std::vector<std::pair<int, std::string>>& script) {
        for (const auto& [k, typed] : script) {
            // A key of 0 means none, so an entry can hold typed text alone.
            if (k) s.term.key(k);
            s.term.type(typed);
        }
        s.term.on_show = [this] {
            // The top line is read while the flash is on the screen; by the end of the run it may
            // have moved on.
            if (int r = flashing_row()) finds.push_back({lines.line_count, r});
        };
        s.run([] { info_txt(); });
    }
};

// Alt-K, the word and Enter.
std::pair<int, std::string> alt_k(const std::string& word) { return {key::alt_k, word + "\r"}; }
std::pair<int, std::string> press(int k) { return {k, ""}; }

// Twelve cells, such as LC:0116/0231.
std::string counter() { return session::row(25).substr(0, 12); }

TEST(search, plate_finds_115_then_116_then_ends_with_a_beep) {
    // Enter continues from 115 to 116; the space continues again, finds no further match and so
    // ends the search.
    search_run v({alt_k("plate"), press(key::enter), press(' ')});
    EXPECT_EQ(v.finds, (std::vector<find>{{115, 2}, {116, 2}}));
    EXPECT_EQ(lines.line_count, 116);
    EXPECT_EQ(counter(), "LC:0116/0231");
    EXPECT_EQ(v.s.term.bells, 2 + 1);
    EXPECT_EQ(flashing_row(), 0) << "the flash is over";
}

TEST(search, the_continue_prompt_stands_three_cells_after_the_word) {
    search_run v({alt_k("plate")});
    ASSERT_EQ(v.finds, (std::vector<find>{{115, 2}}));
    // The word starts at column 24, so five letters end at 28, three blanks follow and PRESS:
    // begins at 32. The literals are cut where an E after \xB1 would be read as a hex digit.
    EXPECT_EQ(v.s.row(25), std::string("LC:0115/0231\xB1Key Word: plate   PRESS:\xB1"
                                       "Enter\xB1or\xB1"
                                       "Esc\xB1<\xB1>") +
                               std::string(26, ' '));
    // Columns 12 to 23: the counter's last digit, the shade, the nine cells of "Key Word:" in
    // reverse and the blank before the word.
    EXPECT_EQ(v.s.attrs(12, 25, 12), "70 07 70 70 70 70 70 70 70 70 70 07");
    EXPECT_EQ(v.s.attrs(24, 25, 8), "07 07 07 07 07 07 07 07") << "the word in the normal attribute";
    EXPECT_EQ(v.s.attrs(32, 25, 8), "70 70 70 70 70 70 07 70");
    EXPECT_EQ(v.s.attrs(52, 25, 4), "70 07 70 07");
    // Between the < and the > at columns 52 and 54.
    EXPECT_EQ(v.s.cursor_col(), 53);
    EXPECT_EQ(v.s.cursor_row(), 25);
}

struct search_case {
    const char* name;
    std::vector<std::pair<int, std::string>> script;
    std::vector<find> finds;
    int top;  // the top line at the end
    // A case with one search wants 3 whether it finds nothing, one place or two, and the case with
    // two searches wants 4, so a find adds no bell of its own.
    int bells;
};

// A failing case is named in the output, not dumped as bytes.
void PrintTo(const search_case& c, std::ostream* os) { *os << c.name; }

const search_case search_cases[] = {
    {"power_finds_line_0_itself", {alt_k("power"), press(key::esc)}, {{0, 2}}, 0, 3},
    {"a_new_search_starts_at_the_top_line",
     {alt_k("power"), press(key::esc), alt_k("POWER"), press(key::esc)},
     {{0, 2}, {0, 2}},
     0,
     4},
    {"hashes_find_the_last_text_line_on_row_23", {alt_k("###"), press(key::esc)}, {{209, 23}}, 209, 3},
    {"45_finds_line_45_by_its_number", {alt_k("45"), press(key::esc)}, {{45, 2}}, 45, 3},
    {"231_finds_the_end_marker_line_on_row_24", {alt_k("231"), press(key::esc)}, {{209, 24}}, 209, 3},
    {"continuing_after_the_last_line_ends_at_once", {alt_k("231"), press(key::enter)}, {{209, 24}}, 209, 3},
    {"0_finds_line_0_by_its_number", {alt_k("0"), press(key::esc)}, {{0, 2}}, 0, 3},
    {"300_finds_nothing", {press(key::pgdn), alt_k("300")}, {}, 23, 3},
    {"enter_at_once_searches_nothing", {press(key::pgdn), alt_k("")}, {}, 23, 3},
    {"esc_at_once_searches_nothing", {press(key::pgdn), {key::alt_k, "pl\x1b"}}, {}, 23, 3},
    {"no_wrap_past_the_last_line", {press(key::end), alt_k("plate")}, {}, 209, 3},
    // The 0 of the arrow continues; its scan code then answers the next continue prompt.
    {"extended_key_at_the_prompt_continues_twice",
     {alt_k("plate"), press(key::down)},
     {{115, 2}, {116, 2}},
     116,
     3},
};

// A fixture of its own, since gtest does not let the plain tests of the suite "search" share a
// name with parameterised ones.
class search_cases_ : public ::testing::TestWithParam<search_case> {};

TEST_P(search_cases_, find_and_place_the_page) {
    const search_case& c = GetParam();
    search_run v(c.script);
    EXPECT_EQ(v.finds, c.finds);
    EXPECT_EQ(lines.line_count, c.top);
    // Twelve characters and the closing zero.
    char want[13];
    std::snprintf(want, sizeof want, "LC:%04d/0231", c.top);
    EXPECT_EQ(counter(), want);
    EXPECT_EQ(v.s.term.bells, c.bells);
}

INSTANTIATE_TEST_SUITE_P(cases, search_cases_, ::testing::ValuesIn(search_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(search, after_the_search_the_status_row_is_drawn_again) {
    search_run v({alt_k("300")});
    // From column 13, right after the counter: no cell of the longer prompt may be left over.
    EXPECT_EQ(v.s.row(25).substr(12),
              "\xB1PRESS:\xB1\xB1Home\xB1\xB1"
              "End\xB1\xB1PgUp\xB1\xB1PgDn\xB1\xB1\x18\xB1\xB1\x19"
              "\xB1\xB1"
              "Alt_K=Key_Word\xB1\xB1"
              "Esc=Quit\xB1\xB1\xB1<\xB1>");
    EXPECT_EQ(v.s.attr(79, 25), 0xF0);
    EXPECT_EQ(v.s.cursor_col(), 79);
}

TEST(search, the_flash_is_a_short_pause_and_keys_typed_during_it_wait) {
    session s;
    s.term.key(key::alt_k);
    s.term.type("0\r");         // line 0 by its number
    // The script holds no other key for the prompt, so an Esc lost during the flash would leave it
    // unanswered.
    s.term.during_pause({27});  // Esc typed while the row flashes: it answers the continue prompt
    s.run([] { info_txt(); });
    EXPECT_GE(s.term.now_ms, 50u);
    EXPECT_LE(s.term.now_ms, 500u);
    EXPECT_EQ(s.term.bells, 3);
    // At column 14 the prompt would show "Key Word:" instead, so PRESS: here means the status row
    // is back.
    EXPECT_EQ(s.row(25).substr(13, 6), "PRESS:") << "the search has ended";
}

TEST(search, a_short_text_shows_its_last_line_lower_down) {
    // Five lines, each but the last ended by a zero. The length passed on leaves out the zero that
    // the compiler adds after "last".
    static const char store[] = "alpha\0beta\0gamma\0delta\0last";
    session s;
    std::vector<find> finds;
    s.term.on_show = [&] {
        if (int r = flashing_row()) finds.push_back({lines.line_count, r});
    };
    s.term.key(37);
    s.term.type("LAST\r\x1b");
    // info_txt() is not run here, so the test sets the screen pointer and builds the index itself
    // before the first key is read.
    screen_ptr = screen_addr();
    build_line_index(store, sizeof store - 1);
    s.run([] {
        for (;;) cmd_key();
    });
    EXPECT_EQ(finds, (std::vector<find>{{0, 6}}));
    EXPECT_EQ(lines.line_count, 0);
}

// ==== the line editor ==================================================================================
struct input_case {
    const char* name;
    bool full;  // twenty characters typed first
    std::vector<int> keys;
    std::string want;
    int bells;
    std::string echo;  // row 25 from column 24, trimmed
};

// A failing case is named in the output, not dumped as bytes.
void PrintTo(const input_case& c, std::ostream* os) { *os << c.name; }

// As long as a word may be, so the next character meets the limit. It must stay above the table,
// which copies it: objects in one file are built in the order they are defined.
const std::string twenty = "abcdefghijklmnopqrst";

// An extended key arrives as two codes, 0 and a scan code. At the limit each is refused with a
// beep; below it both are dropped, so the F1 between a and b leaves "ab". Backspace on the full
// word drops the t, and the X takes its place without a beep.
const input_case input_cases[] = {
    {"enter_ends_the_word", false, {'a', 'b', 'c', key::enter}, "abc", 0, "abc"},
    {"esc_gives_an_empty_word_and_leaves_the_echo", false, {'a', 'b', 'c', key::esc}, "", 0, "abc"},
    {"a_21st_character_beeps", true, {'u', key::enter}, twenty, 1, twenty},
    {"backspace_at_the_limit_frees_a_place",
     true,
     {key::backspace, 'X', key::enter},
     "abcdefghijklmnopqrsX",
     0,
     "abcdefghijklmnopqrsX"},
    {"backspace_at_an_empty_word_does_nothing", false, {key::backspace, 'a', key::enter}, "a", 0, "a"},
    {"an_extended_key_below_the_limit_is_dropped", false, {'a', key::f1, 'b', key::enter}, "ab", 0, "ab"},
    {"an_extended_key_at_the_limit_beeps_twice", true, {key::up, key::enter}, twenty, 2, twenty},
    {"control_and_high_codes_are_ignored", false, {'a', 9, 1, 10, 0xE9, 'b', key::enter}, "ab", 0, "ab"},
    {"code_127_is_taken", false, {127, key::enter}, "\x7f", 0, "\x7f"},
};

class line_editor : public ::testing::TestWithParam<input_case> {};

TEST_P(line_editor, fills_the_word_and_zeros_up_to_the_limit) {
    const input_case& c = GetParam();
    session s;
    if (c.full) s.term.type(twenty);
    for (int k : c.keys) s.term.key(k);
    // Room for the word, its closing zero and one byte more that must stay untouched.
    char inputs[key_word_limit + 2];
    std::memset(inputs, '#', sizeof inputs);
    // The echo starts at the cursor, so this fixes the column the last check reads from.
    con::gotoxy(24, 25);
    ASSERT_TRUE(s.run([&] { get_string(inputs, key_word_limit); }));
    EXPECT_EQ(std::string(inputs), c.want);
    // After "abc", indexes 3 to 20 must all be zero, not just the first one behind the word.
    for (int i = static_cast<int>(c.want.size()); i <= key_word_limit; ++i) EXPECT_EQ(inputs[i], 0) << i;
    EXPECT_EQ(inputs[key_word_limit + 1], '#') << "nothing past the limit";
    EXPECT_EQ(s.term.bells, c.bells);
    // Each case echoes something, so the trimmed row reaches column 24 and substr has a valid
    // start.
    EXPECT_EQ(s.row_trimmed(25).substr(23), c.echo);
}

INSTANTIATE_TEST_SUITE_P(cases, line_editor, ::testing::ValuesIn(input_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A key word reads as a line number the way the viewer's 16-bit line counter holds it, wrapping at
// its ends; a word without a number in front is line 0.
TEST(search, a_line_number_wraps_as_a_16_bit_int) {
    // Numbers outside the range move by 65536: 65581 comes back as 45, 32768 as -32768 and -32769
    // as 32767. Text after the digits is ignored.
    const std::pair<const char*, int> cases[] = {
        {"45", 45},    {"0045 plate", 45}, {"32767", 32767}, {"32768", -32768}, {"65535", -1}, {"65536", 0},
        {"65581", 45}, {"-32769", 32767},  {"-1", -1},       {"plate", 0},      {"", 0},
    };
    for (auto [word, line] : cases) EXPECT_EQ(line_number_of(word), line) << word;
}

}  // namespace
