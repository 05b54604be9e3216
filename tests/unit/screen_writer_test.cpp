// The terminal layer's drawing: what it writes, followed by a small xterm-like terminal of the test's
// own, must give the screen the console holds, and no more bytes than the change needs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "platform/screen_writer.h"

namespace {

// xterm's own description, as terminfo holds it (the parts drawing uses).
terminal_caps xterm() {
    terminal_caps c;
    // %i makes both parameters count from one, so a move to row 0, column 0 goes out as ESC [1;1H.
    c.cup = "\x1b[%i%p1%d;%p2%dH";
    c.clear = "\x1b[H\x1b[2J";
    c.el = "\x1b[K";
    c.csr = "\x1b[%i%p1%d;%p2%dr";
    c.ind = "\n";
    c.ri = "\x1bM";
    c.indn = "\x1b[%p1%dS";
    c.rin = "\x1b[%p1%dT";
    c.cr = "\r";
    c.cud1 = "\n";
    c.cuu1 = "\x1b[A";
    c.cub1 = "\b";
    c.cuf1 = "\x1b[C";
    c.cud = "\x1b[%p1%dB";
    c.cuu = "\x1b[%p1%dA";
    c.cub = "\x1b[%p1%dD";
    c.cuf = "\x1b[%p1%dC";
    c.hpa = "\x1b[%i%p1%dG";
    c.vpa = "\x1b[%i%p1%dd";
    // The character itself goes out once and the count that follows is one less: five dashes
    // become a dash and ESC [4b.
    c.rep = "%p1%c\x1b[%p2%{1}%-%db";
    c.sgr0 = "\x1b(B\x1b[m";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.rev = "\x1b[7m";
    c.smul = "\x1b[4m";
    // Colours 0 to 7 become 30 to 37, 8 to 15 become 90 to 97, and higher ones take the 38;5;n
    // form. The test's terminal follows just the first form; sgr() fails the test on the others.
    c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    c.op = "\x1b[39;49m";
    c.smacs = "\x1b(0";
    c.rmacs = "\x1b(B";
    c.acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    c.bel = "\x07";
    // With xenl a character in the last column leaves the cursor waiting there instead of wrapping
    // at once. put() models the same with wrap_pending_, so the two must agree.
    c.am = c.xenl = c.msgr = true;
    return c;
}

// VT100's: padding in many strings, no parameterised scrolls, no colours, no repeat.
terminal_caps vt100() {
    terminal_caps c;
    // $<5> asks for a delay of 5 milliseconds and is not meant for the screen; a writer that
    // passed it through would have it shown as text.
    c.cup = "\x1b[%i%p1%d;%p2%dH$<5>";
    c.clear = "\x1b[H\x1b[J$<50>";
    c.el = "\x1b[K$<3>";
    c.csr = "\x1b[%i%p1%d;%p2%dr";
    c.ind = "\n";
    c.ri = "\x1bM$<5>";
    c.cr = "\r";
    c.cud1 = "\n";
    c.cuu1 = "\x1b[A$<2>";
    c.cub1 = "\b";
    c.cuf1 = "\x1b[C$<2>";
    // The reset also shifts in (0x0F), so it ends line drawing along with the attributes.
    c.sgr0 = "\x1b[m\x0f$<2>";
    c.bold = "\x1b[1m$<2>";
    c.blink = "\x1b[5m$<2>";
    c.rev = "\x1b[7m$<2>";
    c.smul = "\x1b[4m$<2>";
    c.smacs = "\x0e";
    c.rmacs = "\x0f";
    // Pairs of a VT100 graphics character and the byte to send for it. The pair for 'a' gives the
    // shade; there is none here for the arrows.
    c.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    c.bel = "\x07";
    c.am = c.xenl = c.msgr = true;
    return c;
}

// ---- a terminal of the test's own ----------------------------------------------------------------------
// Enough of xterm and the VT100 to follow what the writer sends with the descriptions above, 80 x 25.
struct shown_cell {
    // A string, since one cell's character may take several bytes in UTF-8.
    std::string glyph = " ";
    int flags = 0;  // 1 bold, 2 blink, 4 reverse, 8 underline
    // -1 stands for the terminal's default colour, which is not the same as an explicit 0 (black).
    int fg = -1, bg = -1;
    bool operator==(const shown_cell&) const = default;
};

// Bytes go through feed() to step(), which passes printable characters to put() and finished
// control sequences to csi(); both change the cells, the cursor and the pen that the next
// character takes. Rows and columns count from 0 here, while the sequences and the tests' cursor
// positions count from 1.
class test_terminal {
public:
    std::vector<std::vector<shown_cell>> cells =
        std::vector<std::vector<shown_cell>>(25, std::vector<shown_cell>(80));
    int row = 0, col = 0;
    int bells = 0;

    void feed(const std::string& bytes) {
        // step() returns the index of the next unread byte. No state is kept for a half-read
        // sequence, so each call must hold whole ones; a sequence cut short makes at() throw.
        for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
    }

private:
    shown_cell pen_;
    // wrap_pending_ is set once column 79 has been written: the cursor stays there and the next
    // character wraps first. graphics_ tells whether G0 holds the line-drawing set (ESC ( 0), and
    // shifted_ whether G1 is in use (0x0E and 0x0F). G1 is taken to hold line drawing from the
    // start, as VT100 strings expect.
    bool wrap_pending_ = false, graphics_ = false, g1_graphics_ = true, shifted_ = false;
    // The scrolling region, both ends included; CSI r changes it.
    int top_ = 0, bottom_ = 24;
    // The last character as it was sent, before any line-drawing translation, so that a repeat
    // passes through put() and is translated again.
    std::string last_;

    // Erased cells take the pen's background but not its flags or foreground, so clearing while a
    // colour is set leaves coloured blanks that expect_shows() would notice.
    shown_cell erased() const {
        shown_cell c;
        c.bg = pen_.bg;
        return c;
    }
    void scroll(int top, int bottom, int n) {  // n > 0: up
        // The erase comes before the insert, so the count stays at 25 and rows outside the region
        // keep their places. With top 1 and bottom 23, row 24 slips to 23 for a moment and the
        // blank row inserted there pushes it back.
        for (; n > 0; --n) {
            cells.erase(cells.begin() + top);
            cells.insert(cells.begin() + bottom, std::vector<shown_cell>(80, erased()));
        }
        for (; n < 0; ++n) {
            cells.erase(cells.begin() + bottom);
            cells.insert(cells.begin() + top, std::vector<shown_cell>(80, erased()));
        }
    }
    void line_feed() {
        // The screen scrolls just at the region's bottom row. Below the region the cursor moves
        // down until row 24 and then stays. The column is kept in each case.
        if (row == bottom_)
            scroll(top_, bottom_, 1);
        else if (row < 24)
            ++row;
    }
    void put(const std::string& glyph) {
        // The wrap put off by the last column happens now, before the new character lands, and may
        // scroll the region.
        if (wrap_pending_) {
            col = 0;
            line_feed();
            wrap_pending_ = false;
        }
        shown_cell c = pen_;
        c.glyph = glyph;
        // Line drawing applies if the set in use, G0 or G1, holds it. Just the shade and the
        // horizontal line are translated; other characters stay as sent, so a wrong one shows up
        // in the comparison.
        if ((graphics_ && !shifted_) || (shifted_ && g1_graphics_)) {
            if (glyph == "a") c.glyph = "\u2592";
            if (glyph == "q") c.glyph = "\u2500";
        }
        cells[row][col] = c;
        last_ = glyph;
        if (col == 79)
            wrap_pending_ = true;
        else
            ++col;
    }
    void sgr(const std::vector<int>& p) {
        // A sequence without parameters, ESC [m, is a full reset just like an explicit 0.
        if (p.empty()) pen_ = shown_cell{};
        for (std::size_t i = 0; i < p.size(); ++i) {
            const int v = p[i];
            if (v == 0)
                pen_ = shown_cell{};
            else if (v == 1)
                pen_.flags |= 1;
            else if (v == 5)
                pen_.flags |= 2;
            else if (v == 7)
                pen_.flags |= 4;
            else if (v == 4)
                pen_.flags |= 8;
            else if (v >= 30 && v <= 37)
                pen_.fg = v - 30;
            else if (v >= 40 && v <= 47)
                pen_.bg = v - 40;
            else if (v == 39)
                pen_.fg = -1;
            else if (v == 49)
                pen_.bg = -1;
            else
                ADD_FAILURE() << "SGR " << v;
        }
    }
    void csi(const std::vector<int>& p, char final) {
        // A parameter that is missing or 0 counts as the default, so ESC [S scrolls by one and ESC
        // [r reaches down to row 25.
        auto n = [&](std::size_t i, int d = 1) { return i < p.size() && p[i] > 0 ? p[i] : d; };
        if (final != 'm') wrap_pending_ = false;  // as xterm: attributes leave a pending wrap alone
        switch (final) {
        case 'H':
            row = std::min(n(0), 25) - 1;
            col = std::min(n(1), 80) - 1;
            break;
        case 'A': row = std::max(row - n(0), 0); break;
        case 'B': row = std::min(row + n(0), 24); break;
        case 'C': col = std::min(col + n(0), 79); break;
        case 'D': col = std::max(col - n(0), 0); break;
        case 'G': col = std::min(n(0), 80) - 1; break;
        case 'd': row = std::min(n(0), 25) - 1; break;
        // The parameter is not looked at: the row is cleared from the cursor to its end, which is
        // what the plain ESC [K of both descriptions asks for.
        case 'K':
            for (int c = col; c < 80; ++c) cells[row][c] = erased();
            break;
        // Clears the whole screen whatever the parameter. The VT100's ESC [J comes right after a
        // move home, where clearing to the end covers the same cells. The cursor stays put.
        case 'J':
            for (auto& r : cells)
                for (auto& c : r) c = erased();
            break;
        // Setting the region also sends the cursor home, so a writer must place it anew
        // afterwards; one that counted on the old position would draw in the wrong cells.
        case 'r':
            top_ = n(0) - 1;
            bottom_ = n(1, 25) - 1;
            row = col = 0;
            break;
        case 'S': scroll(top_, bottom_, n(0)); break;
        case 'T': scroll(top_, bottom_, -n(0)); break;
        case 'b':
            for (int i = 0; i < n(0); ++i) put(last_);
            break;
        case 'm': sgr(p); break;
        default: ADD_FAILURE() << "CSI " << final;
        }
    }
    // Handles one character or one control sequence starting at i and returns the index just past
    // it.
    std::size_t step(const std::string& s, std::size_t i) {
        const unsigned char b = s[i];
        if (b == 0x1b) {
            const char next = s.at(i + 1);
            if (next == '(') {
                // Three bytes in all: ESC, the bracket and the set's letter. '0' selects line
                // drawing and anything else, such as the B of rmacs, ends it.
                graphics_ = s.at(i + 2) == '0';
                return i + 3;
            }
            if (next == 'M') {
                wrap_pending_ = false;
                // Reverse index: at the region's top row the region scrolls down, elsewhere the
                // cursor goes up a row.
                if (row == top_)
                    scroll(top_, bottom_, -1);
                else if (row > 0)
                    --row;
                return i + 2;
            }
            EXPECT_EQ(next, '[') << "ESC " << next;
            std::vector<int> params;
            std::size_t j = i + 2;
            // -1 means no digit has been read yet, which tells an empty parameter from a 0. "2;24"
            // gives 2 and 24, ";5" gives 0 and 5, and nothing at all leaves the list empty, which
            // sgr() takes as a reset.
            int value = -1;
            for (; j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';'); ++j) {
                if (s[j] == ';') {
                    params.push_back(std::max(value, 0));
                    value = -1;
                } else {
                    value = std::max(value, 0) * 10 + (s[j] - '0');
                }
            }
            if (value >= 0 || !params.empty()) params.push_back(std::max(value, 0));
            csi(params, s.at(j));
            return j + 1;
        }
        switch (b) {
        case 7: ++bells; return i + 1;
        case 8:
            wrap_pending_ = false;
            col = std::max(col - 1, 0);
            return i + 1;
        case 10:
            wrap_pending_ = false;
            line_feed();
            return i + 1;
        case 13:
            wrap_pending_ = false;
            col = 0;
            return i + 1;
        case 0x0e: shifted_ = true; return i + 1;
        case 0x0f: shifted_ = false; return i + 1;
        default: break;
        }
        EXPECT_GE(b, 0x20) << "control byte " << int(b);
        // The first byte tells the length: 0xE2, which begins the shade and the lines, means three
        // bytes. However many there are, they fill one cell.
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        put(s.substr(i, length));
        return i + length;
    }
};

// ---- the screens ------------------------------------------------------------------------------------------
struct screen {
    scrn_char cells[25][80];
    screen() {
        for (auto& row : cells)
            for (scrn_char& c : row) c = {' ', 0x07};
    }
    // The bytes are stored as code page 437 characters, not as UTF-8. There is no clipping, so col
    // plus the length must not pass 80.
    void text(int row, int col, const std::string& s, unsigned char attr = 0x07) {
        for (std::size_t i = 0; i < s.size(); ++i)
            cells[row][col + i] = {static_cast<unsigned char>(s[i]), attr};
    }
};

// Covers code points up to U+FFFF. The shade U+2592 becomes E2 96 92.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// How a colour terminal shows the attributes the tests use.
shown_cell expected(scrn_char c) {
    shown_cell s;
    s.glyph = utf8(glyphs::cp437[c.ch]);
    // Attribute 0x07 keeps the default colours rather than white on black, and 0x70 is plain
    // reverse video. A test that draws with a further attribute must add its case here, or the
    // check fails.
    switch (c.attr) {
    case 0x07: break;
    case 0x70: s.flags = 4; break;
    case 0x0F: s.flags = 1; break;
    case 0xF0: s.flags = 2 | 4; break;
    case 0x1E:
        s.flags = 1;
        s.fg = 3;
        s.bg = 4;
        break;  // bright brown (the terminal's yellow) on blue
    default: ADD_FAILURE() << "attribute " << int(c.attr);
    }
    return s;
}

// A writer and the terminal it draws on. The two must stay in step: whatever the writer sends has
// to be fed to the terminal, or the writer's idea of the screen no longer fits it.
struct drawing {
    std::unique_ptr<screen_writer> writer;
    test_terminal terminal;
    explicit drawing(const terminal_caps& caps, bool utf8 = true, bool mono = false)
        : writer(std::make_unique<screen_writer>(caps, utf8, mono)) {
        writer->set_size(25, 80);
    }
    // The bytes of one answer, fed to the terminal.
    std::string show(const screen& s, int col = 1, int row = 1) {
        writer->frame(s.cells, col, row);
        // The bytes are copied before they are cleared, so the string stays good for the caller
        // and the next answer starts empty.
        std::string bytes(writer->bytes(), writer->size());
        writer->clear_bytes();
        terminal.feed(bytes);
        return bytes;
    }
    void expect_shows(const screen& s, int col, int row) {
        // ASSERT_EQ stops at the first wrong cell, but it leaves just this function and not the
        // test; a caller that loops has to ask HasFatalFailure().
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                ASSERT_EQ(terminal.cells[r][c], expected(s.cells[r][c]))
                    << "row " << r + 1 << " column " << c + 1;
        EXPECT_EQ(terminal.row, row - 1);
        EXPECT_EQ(terminal.col, col - 1);
    }
};

// A page of the viewer: a title band, 23 lines of text from `top` on, a status row in reverse video.
screen viewer_page(int top) {
    screen s;
    for (int c = 0; c < 80; ++c) s.cells[0][c] = {0xB1, 0x07};
    s.text(0, 20, "+++ A TITLE +++", 0x0F);
    for (int r = 1; r < 24; ++r) {
        const int line = top + r - 1;
        std::string text =
            "  line " + std::to_string(line) + std::string(line % 37, line % 3 ? '-' : ' ') + "end";
        s.text(r, 0, text.substr(0, 80));
    }
    // Adding 1000 and dropping the first digit pads to three places: 23 becomes 1023 and then
    // "023".
    s.text(24, 0, "LC:" + std::to_string(1000 + top).substr(1) + " PRESS: Home End PgUp PgDn", 0x70);
    s.cells[24][78] = {' ', 0xF0};
    return s;
}

TEST(screen_writer, random_changes_come_out_as_the_screen_on_the_terminal) {
    // The fixed seed gives the same changes on each run, so the round number in a failure is
    // enough to find it again.
    std::mt19937 random(73);
    // Just attributes that expected() knows.
    const unsigned char attrs[] = {0x07, 0x70, 0x0F, 0xF0, 0x1E};
    const unsigned char chars[] = {' ', 'a', 'Z', '-', 0xB1, 0x18, 0xC4};
    drawing d(xterm());
    screen s;
    for (int round = 0; round < 300; ++round) {
        // Now a few cells, now a run in one row, now a block moved by a row, as the viewer scrolls.
        switch (random() % 3) {
        case 0:
            // One to six cells, as n runs down to 0 inclusive.
            for (int n = random() % 6; n >= 0; --n)
                s.cells[random() % 25][random() % 80] = {chars[random() % 7], attrs[random() % 5]};
            break;
        case 1: {
            // The run stays in its row: with from at 70, to is at most 79.
            const int row = random() % 25, from = random() % 80, to = from + random() % (80 - from);
            const scrn_char fill = {chars[random() % 7], attrs[random() % 5]};
            for (int c = from; c <= to; ++c) s.cells[row][c] = fill;
            break;
        }
        default: {
            // bottom is at most 23, since top cancels out: top 9 gives 9 + 8 + 6. So at least
            // eight rows move and the last row stays still.
            const int top = random() % 10, bottom = top + 8 + random() % (16 - top);
            // memmove, because source and target overlap. The row at the open end keeps its old
            // content and so appears twice.
            if (random() % 2)
                std::memmove(s.cells[top], s.cells[top + 1], sizeof s.cells[0] * (bottom - top));
            else
                std::memmove(s.cells[top + 1], s.cells[top], sizeof s.cells[0] * (bottom - top));
        }
        }
        const int col = 1 + random() % 80, row = 1 + random() % 25;
        d.show(s, col, row);
        d.expect_shows(s, col, row);
        if (HasFatalFailure()) FAIL() << "round " << round;
    }
}

TEST(screen_writer, an_unchanged_screen_sends_nothing_and_a_bell_goes_with_the_answer) {
    drawing d(xterm());
    screen s;
    s.text(24, 0, "SELECT < >", 0x70);
    d.show(s, 9, 25);
    EXPECT_EQ(d.show(s, 9, 25), "");
    d.writer->bell();
    // With nothing else changed, the bell is the whole answer.
    EXPECT_EQ(d.show(s, 9, 25), "\x07");
    // A character typed at a reverse-video prompt: the answer before it ended in the plain attributes.
    s.cells[24][8] = {'y', 0x07};
    // The cursor already stands at column 9 and writing takes it to 10, where it is wanted, so no
    // move is needed before or after.
    EXPECT_EQ(d.show(s, 10, 25), "y");
}

TEST(screen_writer, a_line_down_in_the_viewer_scrolls_and_draws_only_the_new_row) {
    drawing d(xterm());
    d.show(viewer_page(23), 79, 25);
    const screen next = viewer_page(24);
    const std::string bytes = d.show(next, 79, 25);
    d.expect_shows(next, 79, 25);
    // Rows 2 to 24 scrolled up within a region, the new line written, the counter's digit changed. The
    // count of one and the region of the whole screen go without their parameters, the defaults.
    EXPECT_NE(bytes.find("\x1b[2;24r\x1b[S\x1b[r"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("line 46"), std::string::npos);
    EXPECT_EQ(bytes.find("line 45"), std::string::npos) << "a moved row was drawn again";
    // Room for the scroll, one short line, the digit and a few moves; drawing the page again would
    // take far more.
    EXPECT_LT(bytes.size(), 110u) << bytes;

    const screen back = viewer_page(23);
    const std::string up = d.show(back, 79, 25);
    d.expect_shows(back, 79, 25);
    EXPECT_NE(up.find("\x1b[2;24r\x1b[T\x1b[r"), std::string::npos) << up;
    EXPECT_EQ(up.find("line 24"), std::string::npos) << "a moved row was drawn again";
}

TEST(screen_writer, a_page_down_writes_only_the_cells_that_differ) {
    drawing d(xterm());
    d.show(viewer_page(0), 79, 25);
    const screen next = viewer_page(23);
    const std::string bytes = d.show(next, 79, 25);
    d.expect_shows(next, 79, 25);
    int changed = 0;
    // Comparing characters is enough here, as both pages have the same attributes in each cell.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) changed += !(viewer_page(0).cells[r][c].ch == next.cells[r][c].ch);
    // One byte for each changed cell, all of them ASCII, and ten for a move in each of the 23 text
    // rows.
    EXPECT_LT(bytes.size(), static_cast<std::size_t>(changed + 23 * 10)) << "more than a move per row";
    EXPECT_EQ(bytes.find("\x1b[H\x1b[2J"), std::string::npos) << "the screen was cleared";
}

TEST(screen_writer, the_first_screen_starts_from_a_cleared_one_and_after_invalidate_again) {
    drawing d(xterm());
    screen s = viewer_page(0);
    std::string first = d.show(s, 79, 25);
    // rfind with position 0 matches at the very start or not at all.
    EXPECT_EQ(first.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u) << "attributes known, then cleared";
    EXPECT_NE(first.find("\u2592"), std::string::npos);
    d.writer->invalidate();
    // The new terminal is blank. If the writer still trusted its old picture, it would send
    // nothing and the check below would find blanks.
    d.terminal = test_terminal{};
    d.show(s, 79, 25);
    d.expect_shows(s, 79, 25);
}

// The arrows are plain ASCII even where the description claims line-drawing arrows ('-' and '.', as
// screen's and tmux's do): the terminal outside them may not have those.
TEST(screen_writer, without_utf8_the_shade_is_line_drawing_and_the_arrows_ascii) {
    for (const char* acsc : {"``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~",
                             "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"}) {
        terminal_caps caps = vt100();
        caps.acsc = acsc;
        drawing d(caps, false, true);
        screen s;
        const unsigned char band[] = {0xB1, 0xB1, 0x18, 0xB1, 0x19};
        for (int i = 0; i < 5; ++i) s.cells[0][i] = {band[i], 0x07};
        const std::string bytes = d.show(s, 1, 2);
        // The literal is cut after \x0e because a following 'a' would be read as another hex
        // digit.
        EXPECT_NE(bytes.find("\x0e"
                             "aa\x0f^\x0e"
                             "a\x0fv"),
                  std::string::npos)
            << acsc << ": " << bytes;
        EXPECT_EQ(bytes.find("$<"), std::string::npos) << "padding went out";
    }
}

TEST(screen_writer, monochrome_shows_the_attributes_as_a_monochrome_card) {
    drawing d(vt100(), true, true);
    screen s;
    s.text(1, 0, "U", 0x01);
    s.text(1, 2, "R", 0x70);
    // 0x87 is the normal attribute with the blink bit, so blinking is the one thing it adds.
    s.text(1, 4, "K", 0x87);
    const std::string bytes = d.show(s, 1, 1);
    EXPECT_NE(bytes.find("\x1b[4mU"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\x1b[7mR"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\x1b[5mK"), std::string::npos) << bytes;
}

TEST(screen_writer, without_the_newline_glitch_the_bottom_right_cell_is_never_written) {
    terminal_caps caps = xterm();
    caps.xenl = false;
    drawing d(caps);
    screen s;
    // The ten digits fill columns 71 to 80, which puts the 9 in the bottom right cell. Without
    // xenl, writing there would wrap at once and scroll the screen.
    s.text(24, 70, "0123456789", 0x70);
    const std::string bytes = d.show(s, 1, 1);
    EXPECT_NE(bytes.find("012345678"), std::string::npos);
    EXPECT_EQ(bytes.find("0123456789"), std::string::npos) << "the screen would scroll";
}

std::string shown_row(const test_terminal& t, int row) {
    std::string text;
    for (const shown_cell& c : t.cells[row]) text += c.glyph;
    // On a blank row find_last_not_of gives npos, and adding one wraps it to 0, so the result is
    // the empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(screen_writer, the_notice_puts_a_line_a_row_and_clips_short_of_the_last_column_and_row) {
    drawing d(xterm());
    // Junk fed behind the writer's back: the notice must clear the screen itself, or the rest of
    // this text would show after "first lin".
    d.terminal.feed("junk left on the screen");
    d.writer->set_size(3, 10);
    d.writer->notice({"first line too long", "", "third", "fourth: past the last row"});
    // Fed by hand, since show() would ask for a frame first.
    d.terminal.feed(std::string(d.writer->bytes(), d.writer->size()));
    // Nine characters, as the tenth column is left free.
    EXPECT_EQ(shown_row(d.terminal, 0), "first lin");
    EXPECT_EQ(shown_row(d.terminal, 1), "");
    EXPECT_EQ(shown_row(d.terminal, 2), "third");
    EXPECT_EQ(shown_row(d.terminal, 3), "") << "below the terminal's rows";
}

}  // namespace
