/*
 * Checks that do_blink and un_blink change only the blink bit of the cells they cover, and where
 * do_blink leaves the cursor.
 */
#include <gtest/gtest.h>

#include "session.h"
#include "toolkit/highlight.h"
#include "toolkit/prompt.h"

namespace {

TEST(highlight, blink_sets_and_clears_only_bit_7) {
    session s;
    con::gotoxy(1, 6);
    rev_printf("<S>");
    con::gotoxy(10, 6);
    con::textattr(0x1E);
    con::cputs("c");
    con::textattr(0x07);

    do_blink(1, 6, 3);
    // 0x70 with bit 7 set is 0xF0; the fourth cell lies past the length of 3 and keeps 07.
    EXPECT_EQ(s.attrs(1, 6, 4), "F0 F0 F0 07");
    EXPECT_EQ(s.row(6).substr(0, 3), "<S>");
    do_blink(1, 6, 3);
    EXPECT_EQ(s.attrs(1, 6, 3), "F0 F0 F0") << "twice is the same as once";
    un_blink(1, 6, 3);
    EXPECT_EQ(s.attrs(1, 6, 3), "70 70 70");
    un_blink(1, 6, 3);
    EXPECT_EQ(s.attrs(1, 6, 3), "70 70 70");

    do_blink(10, 6, 1);
    EXPECT_EQ(s.attr(10, 6), 0x9E) << "colours and intensity stay";
    un_blink(10, 6, 1);
    EXPECT_EQ(s.attr(10, 6), 0x1E);
}

TEST(highlight, cursor_stays_on_last_cell_and_length_0_does_nothing) {
    session s;
    do_blink(30, 16, 4);
    // 30 + 4 - 1 = 33, the last cell and not the one after it.
    EXPECT_EQ(con::wherex(), 33);
    EXPECT_EQ(con::wherey(), 16);
    EXPECT_EQ(s.attrs(30, 16, 4), "87 87 87 87");
    con::gotoxy(5, 5);
    do_blink(30, 16, 0);
    EXPECT_EQ(con::wherex(), 5);
}

}  // namespace
