// The information viewer: its screen, its paging keys, and the way back to the caller's screen.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>
#include <vector>

#include "session.h"
#include "shell/menu.h"
#include "toolkit/screen_store.h"
#include "viewer/info_text.h"
#include "viewer/viewer.h"

namespace {

namespace key = keycode;

std::string text_line(int k) { return std::string(text[k], 80); }

// The attributes of a whole row in the normal attribute, as session::attrs gives them.
std::string normal_row() {
    std::string s = "07";
    for (int i = 1; i < 80; ++i) s += " 07";
    return s;
}

// The viewer opened with the given keys; tops holds the top line each time the viewer waited.
struct viewer_run {
    session s;
    std::vector<int> tops;
    explicit viewer_run(const std::vector<int>& keys) {
        for (int k : keys) s.term.key(k);
        // The hook is set before run, so the first wait, ahead of any key, is recorded too: n keys
        // give n + 1 entries. It holds this, so the object must stay where it was built while the
        // hook can fire.
        s.term.on_show = [this] { tops.push_back(lines.line_count); };
        // run gives false when the keys are used up while the function still waits. The list must
        // therefore not contain Esc, which lets info_txt return.
        EXPECT_FALSE(s.run([] { info_txt(); }));
    }
};

// Rows 2 to 24 show lines top to top + 22 of the text.
void expect_page(int top) {
    for (int r = 2; r <= 24; ++r) {
        int k = top + r - 2;
        std::string want = k < 231 ? text_line(k) : std::string(80, ' ');
        // ASSERT_EQ leaves this helper at the first wrong row and skips the counter check, but the
        // calling test goes on.
        ASSERT_EQ(session::row(r), want) << "row " << r << ", line " << k;
    }
    char counter[13];
    std::snprintf(counter, sizeof counter, "LC:%04d/0231", top);
    EXPECT_EQ(session::row(25).substr(0, 12), counter);
}

TEST(viewer, opening_beeps_twice_and_shows_the_first_page) {
    viewer_run v({});
    EXPECT_EQ(v.s.term.bells, 2);
    expect_page(0);
    // The cell between < and > at the end of row 25.
    EXPECT_EQ(v.s.cursor_col(), 79);
    EXPECT_EQ(v.s.cursor_row(), 25);
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(v.s.attrs(1, r, 80), normal_row()) << "row " << r;
}

TEST(viewer, title_is_centred_on_a_shade_band) {
    viewer_run v({});
    std::string row1 = v.s.row(1);
    // substr counts from 0 and attr from 1, so offset 17 is column 18. The 44 characters of the
    // title end in column 61.
    EXPECT_EQ(row1.substr(17, 44), "+++ Determining DIRECT/INDIRECT AM POWER +++");
    EXPECT_EQ(row1.substr(0, 17), std::string(17, '\xB1'));
    EXPECT_EQ(row1.substr(61), std::string(19, '\xB1'));
    for (int col = 1; col <= 80; ++col)
        EXPECT_EQ(v.s.attr(col, 1), col >= 18 && col <= 61 ? 0x01 : 0x07) << "column " << col;
}

TEST(viewer, status_row_shows_the_counter_and_the_key_legend) {
    viewer_run v({});
    // The literal is broken before End, Alt_K and Esc because E and A are hexadecimal digits and
    // would be read as part of the \xB1 in front of them.
    EXPECT_EQ(v.s.row(25),
              "LC:0000/0231\xB1PRESS:\xB1\xB1Home\xB1\xB1"
              "End\xB1\xB1PgUp\xB1\xB1PgDn\xB1\xB1\x18\xB1\xB1\x19"
              "\xB1\xB1"
              "Alt_K=Key_Word\xB1\xB1"
              "Esc=Quit\xB1\xB1\xB1<\xB1>");
    // Columns from, to and attribute, as the row is laid out.
    struct run {
        int from, to, attr;
    };
    // The runs join without a gap from column 1 to 80. Column 79 expects 0xF0, the reverse video
    // 0x70 with the blink bit 0x80 added.
    const run runs[] = {{1, 12, 0x70},  {13, 13, 0x07}, {14, 19, 0x70}, {20, 21, 0x07}, {22, 25, 0x70},
                        {26, 27, 0x07}, {28, 30, 0x70}, {31, 32, 0x07}, {33, 36, 0x70}, {37, 38, 0x07},
                        {39, 42, 0x70}, {43, 44, 0x07}, {45, 45, 0x70}, {46, 47, 0x07}, {48, 48, 0x70},
                        {49, 50, 0x07}, {51, 64, 0x70}, {65, 66, 0x07}, {67, 74, 0x70}, {75, 77, 0x07},
                        {78, 78, 0x70}, {79, 79, 0xF0}, {80, 80, 0x70}};
    for (const run& r : runs)
        for (int col = r.from; col <= r.to; ++col) EXPECT_EQ(v.s.attr(col, 25), r.attr) << "column " << col;
}

TEST(viewer, page_down_from_the_top_and_page_up_from_the_bottom) {
    viewer_run down(std::vector<int>(11, key::pgdn));
    // Eleven keys, twelve waits. 207 + 23 = 230 is cut back to 209, and one more PgDn changes
    // nothing.
    EXPECT_EQ(down.tops, (std::vector<int>{0, 23, 46, 69, 92, 115, 138, 161, 184, 207, 209, 209}));
    EXPECT_EQ(down.s.term.bells, 2) << "no beep at the bottom";

    std::vector<int> keys = {key::end};
    keys.insert(keys.end(), 11, key::pgup);
    viewer_run up(keys);
    // Nine pages up from 209 reach 209 - 9 * 23 = 2; the tenth would give -21 and stops at 0.
    EXPECT_EQ(up.tops, (std::vector<int>{0, 209, 186, 163, 140, 117, 94, 71, 48, 25, 2, 0, 0}));
    EXPECT_EQ(up.s.term.bells, 2) << "no beep at the top";
}

struct paging_case {
    // Becomes part of the generated test name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::vector<int> keys;
    int top;
};

// A failing case is named in the output, not dumped as bytes.
void PrintTo(const paging_case& c, std::ostream* os) { *os << c.name; }

const paging_case paging_cases[] = {
    {"home_up_pgup_at_the_top_stay", {key::home, key::up, key::pgup}, 0},
    {"down_and_up_move_one_line", {key::down, key::down, key::up}, 1},
    {"end_shows_the_last_page", {key::end}, 209},
    {"down_pgdn_end_at_the_bottom_stay", {key::end, key::down, key::pgdn, key::end}, 209},
    {"up_from_the_bottom", {key::end, key::up}, 208},
    {"home_from_anywhere", {key::pgdn, key::down, key::home}, 0},
    {"pgup_from_23_goes_to_0", {key::pgdn, key::pgup}, 0},
};

class viewer_paging : public ::testing::TestWithParam<paging_case> {};

TEST_P(viewer_paging, moves_the_top_line_without_a_beep) {
    viewer_run v(GetParam().keys);
    EXPECT_EQ(lines.line_count, GetParam().top);
    expect_page(GetParam().top);
    EXPECT_EQ(v.s.term.bells, 2);
}

INSTANTIATE_TEST_SUITE_P(cases, viewer_paging, ::testing::ValuesIn(paging_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(viewer, end_puts_the_last_text_line_on_row_23) {
    viewer_run v({key::end});
    EXPECT_EQ(v.s.row(23), text_line(230));
    EXPECT_EQ(v.s.row_trimmed(24), "") << "the end marker line is blank";
    EXPECT_EQ(v.s.row(25).substr(0, 12), "LC:0209/0231");
}

TEST(viewer, keys_without_meaning_beep) {
    // An extended key beeps and repaints; an ordinary key beeps only.
    viewer_run v({key::down, key::f1, con::extended(82), con::extended(45), 'x', key::enter, ' '});
    // Two beeps belong to the opening, and the six keys after Down add one each.
    EXPECT_EQ(v.s.term.bells, 2 + 6);
    EXPECT_EQ(lines.line_count, 1);
    expect_page(1);
}

TEST(viewer, esc_leaves_a_cleared_screen_and_the_next_opening_starts_at_the_top) {
    session s;
    s.term.key(key::end);
    s.term.key(key::esc);
    EXPECT_TRUE(s.run([] { EXPECT_EQ(info_txt(), 0); }));
    EXPECT_EQ(s.screen_text(), std::string(25, '\n'));
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.attrs(1, r, 80), normal_row()) << "row " << r;

    s.run(info_txt);
    expect_page(0);
}

TEST(viewer, the_menu_comes_back_exactly) {
    session s;
    screen_type before{};
    bool kept = false;
    s.term.on_show = [&] {
        // Copies the menu at its first wait, before '?' is read. Later waits show the viewer and
        // must not overwrite the copy.
        if (!kept) std::memcpy(before, *con::screen_addr(), sizeof before);
        kept = true;
    };
    for (int k : {int('?'), key::pgdn, key::end, key::esc}) s.term.key(k);
    s.run(main_menu);
    EXPECT_EQ(std::memcmp(before, *con::screen_addr(), sizeof before), 0);
}

TEST(viewer, blinking_and_reverse_cells_come_back_after_the_viewer) {
    session s;
    screen_type& cells = *con::screen_addr();
    // r * 80 + c wraps at 256, so the 2000 cells run through the attribute values, blink and
    // reverse included: r = 3, c = 16 gives 256, stored as 0.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            cells[r][c] = {static_cast<unsigned char>('A' + (r + c) % 26),
                           static_cast<unsigned char>(r * 80 + c)};
    screen_type before;
    std::memcpy(before, cells, sizeof before);
    s.term.key(key::esc);
    s.run([] {
        // info_txt leaves a cleared screen after Esc, so the caller has to save its screen before
        // and put it back after.
        push_scrn();
        info_txt();
        pop_scrn();
    });
    EXPECT_EQ(std::memcmp(before, cells, sizeof before), 0);
}

// ==== a text of its own ================================================================================
// Five lines, one with a TAB and one longer than a row, and no end marker.
const char short_store[] =
    "one\0two\tx\0three\0"
    "0123456789012345678901234567890123456789"
    "0123456789012345678901234567890123456789TAIL\0last";

void view_short_store(session& s) {
    screen_ptr = screen_addr();
    build_line_index(short_store, sizeof short_store - 1);  // without the literal's zero
    s.run([] {
        display_scrn();
        // The loop has no exit of its own; run comes back once the keys are used up.
        for (;;) cmd_key();
    });
}

TEST(viewer, a_short_text_never_moves_the_top_line_below_0) {
    for (int scan : {79, 81, 80}) {
        session s;
        s.term.key(scan);
        view_short_store(s);
        EXPECT_EQ(lines.line_count, 0) << "scan " << scan;
        // The second number is the index of the last line counted from 0, so five lines give 4.
        EXPECT_EQ(s.row(25).substr(0, 12), "LC:0000/0004");
    }
}

TEST(viewer, painting_expands_tabs_cuts_long_lines_and_stops_at_the_end_of_the_text) {
    session s;
    view_short_store(s);
    EXPECT_EQ(s.row_trimmed(2), "one");
    EXPECT_EQ(s.row_trimmed(3), "two     x") << "a TAB shows as five blanks";
    // Offset 16 is the start of the fourth line: 4 bytes for the first, 6 for the second and 6 for
    // the third, zeros included. TAIL falls beyond column 80.
    EXPECT_EQ(s.row(5), std::string(short_store + 16, 80)) << "cut at column 80";
    EXPECT_EQ(s.row_trimmed(6), "last") << "the last line of a text without marker";
    for (int r = 7; r <= 24; ++r) EXPECT_EQ(s.row_trimmed(r), "") << r;
}

}  // namespace
