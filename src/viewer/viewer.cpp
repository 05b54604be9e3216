#include "viewer/viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "toolkit/prompt.h"
#include "viewer/info_text.h"
#include "viewer/search.h"

screen_type* screen_ptr = nullptr;
char lc_scrn[15];

namespace {

constexpr int key_esc = 27;
constexpr char tab = 9;
constexpr int tab_width = 5;
constexpr const char* counter_format = "LC:%04d/%04d";
// Every blank shows as the shade glyph; 0x18 and 0x19 are the arrows of code page 437.
constexpr const char status_template[] =
    "LC:0000/0000 PRESS:  Home  End  PgUp  PgDn  \x18  \x19  Alt_K=Key_Word  Esc=Quit   < >";
static_assert(sizeof status_template - 1 == con::screen_cols, "the status row is 80 characters");
constexpr int prompt_cursor_col = 79;  // between "<" and ">"

void write_counter() {
    std::snprintf(lc_scrn, sizeof lc_scrn, counter_format, lines.line_count, lines.end);
    for (int i = 0; lc_scrn[i] != 0; ++i) cell_at(1 + i, status_row).ch = static_cast<unsigned char>(lc_scrn[i]);
}

// Paints one text line into a screen row: a TAB as five blanks, the rest of the row blank. It runs for
// every row on every paging key, so a line without a TAB, as every line of the built-in text is, is
// copied in one plain pass.
void paint_line(int row, int line) {
    scrn_char* cell = &cell_at(1, row);
    const char* txt = lines.buf_ptr + lines.line_ptr[line];
    const long room = std::clamp<long>(lines.no_bytes - lines.line_ptr[line], 0, con::screen_cols);
    const void* stop = std::memchr(txt, 0, room);
    const int length = stop ? static_cast<int>(static_cast<const char*>(stop) - txt) : static_cast<int>(room);
    int col = 0;
    if (std::memchr(txt, tab, length) == nullptr) {
        for (; col < length; ++col) cell[col].ch = static_cast<unsigned char>(txt[col]);
    } else {
        for (int i = 0; i < length && col < con::screen_cols; ++i) {
            if (txt[i] != tab) {
                cell[col++].ch = static_cast<unsigned char>(txt[i]);
                continue;
            }
            for (int n = 0; n < tab_width && col < con::screen_cols; ++n) cell[col++].ch = ' ';
        }
    }
    for (; col < con::screen_cols; ++col) cell[col].ch = ' ';
}

void blank_row(int row) {
    scrn_char* cell = &cell_at(1, row);
    for (int col = 0; col < con::screen_cols; ++col) cell[col].ch = ' ';
}

// ==== the paging keys ===================================================================================
void go_home() { lines.line_count = 0; }
void go_up() {
    if (lines.line_count > 0) --lines.line_count;
}
void page_up() { lines.line_count = std::max(lines.line_count - page_lines, 0); }
void go_end() { lines.line_count = last_top_line(); }
void go_down() {
    if (lines.line_count + page_lines <= lines.end) ++lines.line_count;
}
void page_down() {
    if (lines.line_count + 2 * page_lines <= lines.end)
        lines.line_count += page_lines;
    else
        lines.line_count = last_top_line();
}

struct viewer_key {
    int scan;
    void (*action)();
};

constexpr viewer_key viewer_keys[] = {
    {71, go_home}, {72, go_up},     {73, page_up},  {79, go_end},
    {80, go_down}, {81, page_down}, {37, key_word},
};

}  // namespace

scrn_char& cell_at(int col, int row) { return (*screen_ptr)[row - 1][col - 1]; }

int last_top_line() { return std::max(lines.end - (page_lines - 1), 0); }

screen_type* screen_addr() {
    con::REGS regs{};
    regs.h.ah = 0x0F;
    con::int86(con::video_interrupt, &regs, &regs);
    // The reply names the video mode (al) and the active page (bh). On PC video hardware they chose the
    // memory segment and the page's offset; our console has a single page of cells in every mode, so
    // the visible cells are the console's own.
    return con::screen_addr();
}

void title_line() {
    for (int col = 1; col <= con::screen_cols; ++col) cell_at(col, 1).ch = shade_glyph;
    const int length = static_cast<int>(strnlen(title, sizeof title));
    const int start = std::max(39 - length / 2, 0);  // counted from 0: the title covers columns 18 to 61
    for (int i = 0; i < length && start + i < con::screen_cols; ++i) {
        scrn_char& c = cell_at(start + i + 1, 1);
        c.ch = static_cast<unsigned char>(title[i]);
        c.attr = title_attr;
    }
}

void command_line() {
    beep();
    con::gotoxy(1, status_row);
    con::clreol();
    for (int i = 0; i < con::screen_cols && status_template[i] != 0; ++i) {
        scrn_char& c = cell_at(i + 1, status_row);
        if (status_template[i] == ' ') {
            c.ch = shade_glyph;
        } else {
            c.ch = static_cast<unsigned char>(status_template[i]);
            c.attr = con::reverse_attr;
        }
    }
    write_counter();
    con::gotoxy(prompt_cursor_col, status_row);
    cell_at(prompt_cursor_col, status_row).attr = blinking_reverse_attr;
}

void display_scrn() {
    int txt_lc = lines.line_count;
    int row = first_text_row;
    // The last line of the built-in text is its end marker, which reads as empty; rows past it are blank.
    for (; row <= last_text_row && txt_lc <= lines.end; ++row, ++txt_lc) paint_line(row, txt_lc);
    for (; row <= last_text_row; ++row) blank_row(row);
    write_counter();
}

void cmd_key() {
    const int scan = con::getch();
    void (*action)() = beep;
    for (const viewer_key& k : viewer_keys)
        if (k.scan == scan) action = k.action;
    action();
    display_scrn();
}

int info_txt() {
    screen_ptr = screen_addr();
    con::clrscr();
    beep();
    title_line();
    command_line();  // its counter still holds the last opening's figures until the page is painted
    build_line_index(&text[0][0], sizeof text);
    display_scrn();
    for (;;) {
        const int key = con::getch();
        if (key == 0)
            cmd_key();
        else if (key == key_esc)
            break;
        else
            beep();
    }
    con::clrscr();
    return 0;
}
