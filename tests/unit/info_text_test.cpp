// The information text: the shape of its store, its layout, its fixed lines, and the words the key word
// search is shown with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "session.h"
#include "shell/menu.h"
#include "toolkit/identity.h"
#include "viewer/info_text.h"
#include "worksheet_reset.h"
#include "worksheets/worksheets.h"

namespace {

constexpr int last_line = text_rows - 2;  // 230; the row after it is the end marker

std::string line(int k) { return std::string(text[k], 80); }

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The lines that hold a word, letters compared without regard to case, as the search compares them.
std::vector<int> lines_holding(const std::string& word) {
    std::vector<int> found;
    for (int k = 0; k <= last_line; ++k)
        if (upper(line(k)).find(upper(word)) != std::string::npos) found.push_back(k);
    return found;
}

// The built-in text's shape is checked when it is compiled; these hold the checks to texts that break it.
TEST(info_text, the_build_checks_catch_a_broken_row_and_a_broken_marker) {
#define ROW_OF_80 "                                                                                "
    constexpr char good[3][text_row_bytes] = {ROW_OF_80, ROW_OF_80, "\x03"};
#undef ROW_OF_80
    static_assert(first_malformed_row(good) == -1 && marker_row_alone(good));
    char broken[3][text_row_bytes];
    auto fresh = [&] { std::copy(&good[0][0], &good[0][0] + sizeof good, &broken[0][0]); };
    const struct {
        int row, col;
        char byte;
        int malformed;  // the row first_malformed_row names
        bool marker;    // what marker_row_alone says
    } cases[] = {
        {0, 10, '\t', 0, true},    // a TAB
        {1, 79, '\0', 1, true},    // a short row
        {1, 0, '\x7f', 1, true},   // DEL
        {0, 40, '\xb1', 0, true},  // a byte of the upper half
        {2, 0, ' ', -1, false},    // no marker
        {2, 5, 'x', -1, false},    // something after the marker
    };
    for (const auto& c : cases) {
        fresh();
        broken[c.row][c.col] = c.byte;
        EXPECT_EQ(first_malformed_row(broken), c.malformed) << "row " << c.row << " column " << c.col;
        EXPECT_EQ(marker_row_alone(broken), c.marker) << "row " << c.row << " column " << c.col;
    }
}

TEST(info_text, title_is_followed_by_zero_bytes) {
    EXPECT_STREQ(title, "+++ Determining DIRECT/INDIRECT AM POWER +++");
    EXPECT_TRUE(
        std::all_of(title + std::strlen(title), title + sizeof title, [](char c) { return c == '\0'; }));
}

TEST(info_text, blank_lines_separate_the_paragraphs) {
    const std::vector<int> blank = {1,   8,   14,  17,  27,  48,  71,  77,  81,  87,  95,
                                    124, 127, 130, 133, 136, 141, 143, 145, 158, 165, 167,
                                    177, 181, 183, 195, 199, 200, 202, 212, 216, 220};
    for (int k = 0; k <= last_line; ++k) {
        bool is_blank = std::find(blank.begin(), blank.end(), k) != blank.end();
        EXPECT_EQ(line(k) == std::string(80, ' '), is_blank) << "line " << k;
    }
}

struct fixed_line {
    int k;
    int col;  // 1-based column of the first character
    const char* text;
};

const std::string f_rule = "-----------+-------------+-------------------------+-----------";

// Lines that stand word for word, each alone on its line from its column.
const fixed_line fixed_lines[] = {
    {15, 3, "----------------------------------------------------------------------------"},
    {16, 3, "Section 73.51  DETERMINING OPERATING POWER.  (47 CFR Ch. 1 (10-1-90 Edition))"},
    {82, 20, "Antenna input power = Ep * Ip * F"},
    {111, 1, f_rule.c_str()},
    {112, 1, "           |  Method of  |  Maximum rated carrier  |  Class of"},
    {113, 1, "Factor (F) | Modulation  |       power             |  amplifier"},
    {114, 1, f_rule.c_str()},
    {115, 1, "    0.70   |  Plate..... |  1 kW or less.........  |"},
    {116, 1, "     .80   |  Plate..... |  2.5 kW and over......  |"},
    {117, 1, "     .35   |  Low level. |  0.25 kW and over.....  |  B."},
    {118, 1, "     .65   |  Low level. |  0.25 kW and over.....  |  BC (1)."},
    {119, 1, "     .35   |  Grid...... |  0.25 kW and over.....  |"},
    {120, 1, f_rule.c_str()},
    {121, 1, "(1) All linear amplifier operation where efficiency approaches that of class C"},
    {122, 1, "operation."},
    {123, 3, "---------------------------------------------------------------------------"},
};

TEST(info_text, fixed_lines_stand_word_for_word) {
    EXPECT_EQ(std::strlen(fixed_lines[0].text), 76u);
    EXPECT_EQ(std::strlen(fixed_lines[std::size(fixed_lines) - 1].text), 75u);
    for (const fixed_line& f : fixed_lines)
        EXPECT_EQ(line(f.k), padded(std::string(f.col - 1, ' ') + f.text)) << "line " << f.k;
}

TEST(info_text, lines_that_begin_or_end_as_given) {
    const std::pair<int, const char*> beginnings[] = {
        {125, "ABOUT THE PROGRAM & USING IT:  TELVANIX signs on with a screen that prompts you"},
        {159, "As with most of the KESTREL programs, this one uses a COMMAND LINE DATA ENTRY"},
        {230, "measure its resistance & reactance).   ###"},
    };
    for (auto [k, begins] : beginnings) EXPECT_EQ(line(k).rfind(begins, 0), 0u) << "line " << k;

    EXPECT_NE(line(9).find("telvanix"), std::string::npos) << "the program file by its name";
    EXPECT_TRUE(lines_holding(".EXE").empty()) << "the program is no .EXE";
    std::string l13 = line(13);
    l13.erase(l13.find_last_not_of(' ') + 1);
    EXPECT_TRUE(l13.ends_with("But first, here's what the FCC rules say on it:")) << l13;
    EXPECT_EQ(line(221).rfind("USING IT:", 0), 0u);
}

TEST(info_text, heading_and_closing_line_carry_the_sign_off) {
    std::string head = line(0);
    EXPECT_NE(head[0], ' ');
    EXPECT_NE(head[17], ' ');
    EXPECT_EQ(head.substr(18, 50), std::string(50, ' ')) << "columns 19 to 68";
    EXPECT_EQ(head.substr(68), std::string(sign_off) + std::string(12 - std::strlen(sign_off), ' '));

    std::string last = line(last_line);
    EXPECT_EQ(last.substr(39, 3), "###");
    EXPECT_EQ(last.substr(42, 25), std::string(25, ' ')) << "columns 43 to 67";
    EXPECT_NE(last[67], ' ') << "the date stamp begins in column 68";
    EXPECT_NE(last[79], ' ');
}

// The text of lines first to last, each without its padding, joined by one blank: a sentence that runs
// on over a line end reads as one.
std::string joined(int first, int last) {
    std::string s;
    for (int k = first; k <= last; ++k) {
        std::string l = line(k);
        l.erase(l.find_last_not_of(' ') + 1);
        l.erase(0, l.find_first_not_of(' '));
        if (!l.empty()) s += (s.empty() ? "" : " ") + l;
    }
    return s;
}

// One item of the notes: the line that holds key and the lines after it that go on at the item's
// indentation, joined.
std::string item_holding(const std::string& key) {
    std::vector<int> at = lines_holding(key);
    if (at.empty()) return "";
    int last = at.front();
    while (last < last_line && line(last + 1).starts_with(std::string(7, ' '))) ++last;
    return joined(at.front(), last);
}

bool in_order(const std::string& s, const std::vector<std::string>& parts) {
    std::size_t at = 0;
    for (const std::string& p : parts) {
        at = s.find(p, at);
        if (at == std::string::npos) return false;
    }
    return true;
}

TEST(info_text, the_rule_is_told_as_it_stands) {
    // (b): the rule's own items end with (3)(ii); the worked example follows as the program's note.
    std::string b = joined(28, 47);
    std::size_t note = b.find("Note");
    ASSERT_NE(note, std::string::npos) << b;
    EXPECT_LT(b.rfind("(ii)"), note);
    for (const char* figure : {"5.4 kW", "10.53 kW"}) EXPECT_GT(b.find(figure), note) << figure;

    // A station is held to its authorized antenna input power, never to a transmitter output.
    EXPECT_TRUE(lines_holding("held to").empty());

    // F is the antenna input power over the DC input power, so it is no efficiency of the final stage.
    EXPECT_TRUE(lines_holding("efficiency of the final stage").empty());
    EXPECT_NE(joined(9, 13).find("antenna input power over the DC input power"), std::string::npos);

    // The sources of F in the rule's order of preference.
    std::string sources = item_holding("source of the F factor");
    EXPECT_TRUE(
        in_order(sources, {"(f)(1)", "method <1> or <2>", "(f)(2)(i)", "test report", "(f)(2)(ii)", "table"}))
        << sources;

    // The 90 to 105 percent band is not from 73.51: wherever it is stated, its section follows.
    std::string all = joined(0, last_line);
    int bands = 0;
    for (std::size_t at = all.find("90 to 105"); at != std::string::npos;
         at = all.find("90 to 105", at + 1), ++bands)
        EXPECT_NE(all.substr(at, 80).find("73.1560"), std::string::npos) << all.substr(at, 80);
    EXPECT_GT(bands, 0);

    EXPECT_NE(item_holding("<R>ESISTANCE").find("73.54"), std::string::npos)
        << "where to read how it is measured";
}

// Each limit the notes state, found in the item that states it.
TEST(info_text, the_notes_state_the_entry_limits) {
    const std::pair<const char*, const char*> limits[] = {
        {"<N>  NOMINAL POWER", "0.01 to 50)"},
        {"<O>  OPERATING POWER", "0.01 to 60)"},
        {"<V>  INPUT VOLTAGE", "1 to 25000)"},
        {"<C>  INPUT CURRENT", "0.01 to 1000)"},
        {"<C>URRENT, the unmodulated", "0.01 to 100 amps"},
        {"<R>ESISTANCE", "0.01 to 1000 ohms"},
        {"current squared x resistance", "0.01 to 60 kW"},
        {"<F>  F factor", "0.01 to 0.99"},
        {"OPERATING POWER = F factor", "0.01 to 60"},
    };
    for (auto [key, limit] : limits)
        EXPECT_NE(item_holding(key).find(limit), std::string::npos) << item_holding(key);

    // Why the operating power goes above the highest nominal power: 105 % of 52.65 kW is 55.2825 kW, and
    // taking up to 60 kW from it is the program's own conclusion.
    std::string using_it = joined(221, last_line);
    EXPECT_TRUE(in_order(using_it, {"52.650 kW", "55.28 kW", "60 kW", "the program's note, not the rule's"}))
        << using_it;
}

// The picture of the menu and of worksheet 1 shows the real screens: text line, screen row.
TEST(info_text, menu_choices_read_as_the_menu_shows_them) {
    session s;
    s.run(main_menu);
    EXPECT_EQ(line(142), padded(identification_line));
    EXPECT_EQ(s.row(1), line(142));
    for (auto [k, r] : {std::pair{128, 12}, {129, 13}, {131, 15}, {132, 16}, {134, 18}, {135, 19}})
        EXPECT_EQ(line(k), s.row(r)) << "line " << k;
}

TEST(info_text, worksheet_picture_reads_as_worksheet_1) {
    reset_worksheet_state();
    session s;
    s.run(pwr_direct);
    EXPECT_EQ(line(144), s.row(4));
    for (int r = 6; r <= 17; ++r) EXPECT_EQ(line(140 + r), s.row(r)) << "line " << 140 + r;
}

// The words with which the key word search is shown find exactly these lines by their content.
TEST(info_text, search_words_stand_where_the_search_expects_them) {
    const std::pair<const char*, std::vector<int>> words[] = {
        {"plate", {115, 116}},  // also no "template", "plates" or "Plate" anywhere else
        {"###", {230}},
        {"231", {}},  // found only by its number: the end-marker line
        {"300", {}},  // beyond the last line: found nowhere
    };
    for (const auto& [word, where] : words) EXPECT_EQ(lines_holding(word), where) << word;

    std::vector<int> power = lines_holding("POWER");
    ASSERT_FALSE(power.empty());
    EXPECT_EQ(power.front(), 0);

    std::vector<int> digits_45 = lines_holding("45");
    EXPECT_TRUE(digits_45.empty() || digits_45.front() >= 45) << digits_45.front();
}

}  // namespace
