// The console's output paths, cursor rules, the scroll rule and the video service.
#include <gtest/gtest.h>

#include <ostream>

#include "session.h"
#include "toolkit/console.h"

namespace {

struct output_case {
    const char* name;
    int col, row;     // where the cursor starts
    bool attributed;  // cputs rather than printf
    const char* text;
    int end_col, end_row;  // where the cursor must end
};

// A failing case is named in the output, not dumped as bytes.
void PrintTo(const output_case& c, std::ostream* os) { *os << c.name; }

// The long prompt has 79 characters, so from column 1 it leaves the cursor at column 80 and the
// two backspaces bring it to 78. One more character would fill the last cell of row 25 and scroll.
// A line feed differs by path: plain output also returns to column 1, attributed output only goes
// down.
const output_case output_cases[] = {
    {"plain_wraps_after_column_80", 1, 19, false,
     "12345678901234567890123456789012345678901234567890123456789012345678901234567890", 1, 20},
    {"plain_newline_goes_to_column_1", 10, 5, false, "ab\n", 1, 6},
    {"plain_backspace_stops_at_column_1", 2, 3, false, "\b\b\b", 1, 3},
    {"plain_bell_does_not_move", 7, 7, false, "\a", 7, 7},
    {"plain_cr_goes_to_column_1", 9, 9, false, "x\r", 1, 9},
    {"attributed_79_and_two_backspaces", 1, 25, true,
     "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >\b\b", 78, 25},
    {"attributed_cr", 30, 4, true, "ab\r", 1, 4},
    {"attributed_lf_keeps_column", 30, 4, true, "ab\n", 32, 5},
};

class console_output : public ::testing::TestWithParam<output_case> {};

TEST_P(console_output, leaves_cursor_where_the_rules_put_it) {
    session s;
    const output_case& c = GetParam();
    con::gotoxy(c.col, c.row);
    if (c.attributed)
        con::cputs(c.text);
    else
        con::printf("%s", c.text);
    EXPECT_EQ(con::wherex(), c.end_col);
    EXPECT_EQ(con::wherey(), c.end_row);
    EXPECT_EQ(s.row_trimmed(1), "") << "the screen must not have scrolled";
}

INSTANTIATE_TEST_SUITE_P(cases, console_output, ::testing::ValuesIn(output_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(console, plain_output_keeps_the_cell_attribute_attributed_writes_current) {
    session s;
    con::gotoxy(5, 3);
    con::textattr(0x70);
    // Gives four cells an attribute other than the current one, so that the writes below show
    // whether they keep or replace it.
    con::cputs("    ");
    con::textattr(0x07);
    con::gotoxy(5, 3);
    con::printf("ab");
    EXPECT_EQ(s.row(3).substr(4, 4), "ab  ");
    EXPECT_EQ(s.attrs(5, 3, 4), "70 70 70 70");
    con::gotoxy(5, 3);
    con::cputs("7");
    // Only one character was written, so column 5 turns to 07 and column 6 keeps its 70.
    EXPECT_EQ(s.attrs(5, 3, 2), "07 70");
}

TEST(console, bell_goes_to_the_terminal) {
    session s;
    // One bell through each output call. Neither takes a cell, so a and b end side by side.
    con::printf("a\ab");
    con::putch(7);
    EXPECT_EQ(s.term.bells, 2);
    EXPECT_EQ(s.row_trimmed(1), "ab");
}

TEST(console, backspace_blank_backspace_erases_last_character) {
    session s;
    // The backspace only moves the cursor; the blank does the erasing. From column 4 it goes back
    // to 3, blanks the c, and steps back to 3 again.
    con::printf("abc\b \b");
    EXPECT_EQ(s.row_trimmed(1), "ab");
    EXPECT_EQ(con::wherex(), 3);
}

TEST(console, column_80_of_row_25_scrolls_up_one_row) {
    session s;
    con::gotoxy(1, 1);
    con::printf("top");
    con::gotoxy(1, 2);
    con::printf("second");
    con::gotoxy(80, 25);
    con::textattr(0x70);
    // Filling the last cell moves the cursor on at once, and that scrolls the screen: the Z
    // written on row 25 ends on row 24, and row 2 becomes row 1.
    con::putch('Z');
    EXPECT_EQ(s.row_trimmed(1), "second");
    EXPECT_EQ(s.ch(80, 24), 'Z');
    EXPECT_EQ(s.row_trimmed(25), "");
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 25);
}

TEST(console, line_feed_on_row_25_scrolls_both_paths) {
    for (bool attributed : {false, true}) {
        session s;
        // A marker on row 1: its loss shows that the screen went up.
        con::printf("top");
        con::gotoxy(3, 25);
        if (attributed)
            con::putch('\n');
        else
            con::printf("\n");
        EXPECT_EQ(s.row_trimmed(1), "") << attributed;
        EXPECT_EQ(s.row_trimmed(24), "") << attributed;
    }
}

TEST(console, gotoxy_off_screen_is_ignored) {
    session s;
    con::gotoxy(10, 10);
    // One step past each edge. The whole move is dropped, so the coordinate that is in range does
    // not change the cursor either.
    for (auto [c, r] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
        con::gotoxy(c, r);
        EXPECT_EQ(con::wherex(), 10);
        EXPECT_EQ(con::wherey(), 10);
    }
}

TEST(console, clreol_and_clrscr_use_the_current_attribute) {
    session s;
    con::printf("hello world");
    con::gotoxy(6, 1);
    con::textattr(0x70);
    // Clears from the cursor's own column to column 80, so column 5 keeps 07 and column 6 already
    // has 70.
    con::clreol();
    EXPECT_EQ(s.row_trimmed(1), "hello");
    EXPECT_EQ(s.attr(5, 1), 0x07);
    EXPECT_EQ(s.attr(6, 1), 0x70);
    EXPECT_EQ(s.attr(80, 1), 0x70);
    EXPECT_EQ(con::wherex(), 6);
    con::textattr(0x07);
    con::gotoxy(40, 12);
    // Must replace the 70 that clreol left as far as column 80, and bring the cursor home.
    con::clrscr();
    EXPECT_EQ(s.attr(80, 1), 0x07);
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 1);
}

TEST(console, gettext_puttext_copy_every_cell_and_keep_the_cursor) {
    session s;
    static screen_type copy;
    con::textattr(0xF0);
    con::gotoxy(1, 25);
    con::cputs("blink");
    con::textattr(0x07);
    con::gotoxy(3, 3);
    ASSERT_TRUE(con::gettext(1, 1, 80, 25, copy));
    con::clrscr();
    // The cursor was at (3, 3) for the copy and at (1, 1) after the clear. A third place proves
    // that puttext restores neither of them.
    con::gotoxy(7, 8);
    ASSERT_TRUE(con::puttext(1, 1, 80, 25, copy));
    EXPECT_EQ(s.row_trimmed(25), "blink");
    // The sixth cell lies past the word and has 07, so attributes come back cell by cell.
    EXPECT_EQ(s.attrs(1, 25, 6), "F0 F0 F0 F0 F0 07");
    EXPECT_EQ(con::wherex(), 7);
    EXPECT_EQ(con::wherey(), 8);
}

TEST(console, video_service_reads_and_writes_the_cell_under_the_cursor) {
    session s;
    con::gotoxy(4, 6);
    con::textattr(0x70);
    con::cputs("Q");
    con::gotoxy(4, 6);
    con::REGS r{};
    // Function 08 answers in the same registers: the character in al and the attribute in ah, over
    // the function number.
    r.h.ah = 0x08;
    con::int86(con::video_interrupt, &r, &r);
    EXPECT_EQ(r.h.al, 'Q');
    EXPECT_EQ(r.h.ah, 0x70);

    r = {};
    // Function 09 writes the character in al with the attribute in bl, cx times. With a count of 1
    // the next cell stays as it was, and the cursor does not advance.
    r.h.ah = 0x09;
    r.h.al = 'W';
    r.h.bl = 0xF0;
    r.x.cx = 1;
    con::int86(con::video_interrupt, &r, &r);
    EXPECT_EQ(s.ch(4, 6), 'W');
    EXPECT_EQ(s.attr(4, 6), 0xF0);
    EXPECT_EQ(s.attr(5, 6), 0x07);
    EXPECT_EQ(con::wherex(), 4);

    for (bool mono : {false, true}) {
        s.term.mono = mono;
        r = {};
        // Function 0F gives the video mode in al, 7 for monochrome and 3 for color text, and the
        // page in bh.
        r.h.ah = 0x0F;
        con::int86(con::video_interrupt, &r, &r);
        EXPECT_EQ(r.h.al, mono ? 7 : 3);
        EXPECT_EQ(r.h.bh, 0);
    }
}

// The array counts rows and columns from 0, so [24][0] is column 1 of row 25. A cell written there
// shows without any console call, and the cursor stays.
TEST(console, screen_addr_gives_the_visible_cells) {
    session s;
    (*con::screen_addr())[24][0] = {'>', 0x70};
    EXPECT_EQ(s.ch(1, 25), '>');
    EXPECT_EQ(con::wherex(), 1);
}

TEST(console, extended_key_arrives_as_zero_then_scan_code) {
    session s;
    s.term.key(keycode::pgdn);
    s.term.key('x');
    // An extended key takes two reads: a 0, then its scan code, 81 for Page Down. A caller that
    // reads only once leaves the scan code to be taken for the next key.
    EXPECT_EQ(con::getch(), 0);
    EXPECT_TRUE(con::kbhit()) << "the scan code waits between the two codes";
    EXPECT_EQ(con::getch(), 81);
    EXPECT_FALSE(con::kbhit()) << "the next key has not been typed yet";
    EXPECT_EQ(con::getch(), 'x');
    // Reading past the scripted keys throws, so a test that asks for too many ends instead of
    // waiting.
    EXPECT_THROW(con::getch(), script_ended);
}

TEST(console, getche_echoes_with_the_current_attribute_but_not_a_line_feed) {
    session s;
    s.term.type("k\n");
    con::gotoxy(78, 25);
    EXPECT_EQ(con::getche(), 'k');
    EXPECT_EQ(s.ch(78, 25), 'k');
    EXPECT_EQ(con::wherex(), 79);
    con::gotoxy(1, 1);
    // A marker on row 1, which an echoed line feed on row 25 would scroll away.
    con::printf("top");
    con::gotoxy(78, 25);
    EXPECT_EQ(con::getche(), '\n');
    EXPECT_EQ(con::wherex(), 78);
    EXPECT_EQ(con::wherey(), 25);
    EXPECT_EQ(s.row_trimmed(1), "top") << "a line feed at a one-key prompt must not scroll";
}

TEST(console, delay_shows_the_screen_and_advances_the_clock) {
    session s;
    int before = s.term.shows;
    con::delay(3000);
    // A new session's clock starts at 0, so it now reads exactly the delay.
    EXPECT_EQ(s.term.now_ms, 3000u);
    EXPECT_EQ(s.term.shows, before + 1);
}

TEST(console, window_puts_the_cursor_top_left) {
    session s;
    con::gotoxy(30, 20);
    // The window is the whole screen, yet the cursor must still leave (30, 20) for its corner.
    con::window(1, 1, 80, 25);
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 1);
}

}  // namespace
