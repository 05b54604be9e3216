#include "viewer/viewer.h"

#include <algorithm>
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
// Every blank shows as the shade glyph; 0x18 and 0x19 are the arrows of code page 437.
constexpr const char status_template[] =
    "LC:0000/0000 PRESS:  Home  End  PgUp  PgDn  \x18  \x19  Alt_K=Key_Word  Esc=Quit   < >";
static_assert(sizeof status_template - 1 == con::screen_cols, "the status row is 80 characters");
constexpr int prompt_cursor_col = 79;  // between "<" and ">"

// "LC:" and the two figures as "%04d" writes them: at least four digits, zeros in front. The counter is
// written on every key, where printf's interpreter cost more than all the rest of the counter together.
// A figure has at most five digits, as many as the counter holds.
char* put_figure(char* out, int value) {
    char digits[5];
    int n = 0;
    for (int v = std::clamp(value, 0, 99999); n == 0 || v != 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    for (int pad = n; pad < 4; ++pad) *out++ = '0';
    while (n > 0) *out++ = digits[--n];
    return out;
}

void write_counter() {
    char* end = lc_scrn;
    for (const char* p = "LC:"; *p != 0; ++p) *end++ = *p;
    end = put_figure(end, lines.line_count);
    *end++ = '/';
    end = put_figure(end, lines.end);
    *end = 0;
    for (int i = 0; lc_scrn[i] != 0; ++i)
        cell_at(1 + i, status_row).ch = static_cast<unsigned char>(lc_scrn[i]);
}

// A row's characters go into its cells sixteen at a time, each cell keeping its attribute (a found
// word's highlight stays where it is). Cells are {character, attribute} byte pairs: sixteen characters
// spread over every other byte make the characters of two blocks of eight cells. It runs for 23 rows on
// every paging key; cell by cell it was the greater part of a key's whole work.
void put_row(int row, const unsigned char (&chars)[con::screen_cols]) {
    using lanes = unsigned char __attribute__((vector_size(16)));
    constexpr lanes attributes = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    constexpr lanes zero{};
    static_assert(sizeof(scrn_char) == 2 && con::screen_cols % 16 == 0);
    scrn_char* cell = &cell_at(1, row);
    for (int col = 0; col < con::screen_cols; col += 16) {
        lanes ch, low, high;
        std::memcpy(&ch, chars + col, sizeof ch);
        std::memcpy(&low, cell + col, sizeof low);
        std::memcpy(&high, cell + col + 8, sizeof high);
        low = (low & attributes) |
              __builtin_shufflevector(ch, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        high = (high & attributes) | __builtin_shufflevector(ch, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                             13, 29, 14, 30, 15, 31);
        std::memcpy(cell + col, &low, sizeof low);
        std::memcpy(cell + col + 8, &high, sizeof high);
    }
}

// Paints one text line into a screen row: a TAB as five blanks, the rest of the row blank. It runs for
// every row on every paging key, so a line without a TAB, as every line of the built-in text is, is
// copied whole.
void paint_line(int row, int line) {
    unsigned char chars[con::screen_cols];
    const char* txt = lines.buf_ptr + lines.line_ptr[line];
    const auto room = static_cast<std::size_t>(
        std::clamp<long>(lines.no_bytes - lines.line_ptr[line], 0, con::screen_cols));
    const void* stop = std::memchr(txt, 0, room);
    const std::size_t length = stop ? static_cast<std::size_t>(static_cast<const char*>(stop) - txt) : room;
    int col = 0;
    if (std::memchr(txt, tab, length) == nullptr) {
        std::memcpy(chars, txt, length);
        col = static_cast<int>(length);
    } else {
        for (std::size_t i = 0; i < length && col < con::screen_cols; ++i) {
            if (txt[i] != tab) {
                chars[col++] = static_cast<unsigned char>(txt[i]);
                continue;
            }
            for (int n = 0; n < tab_width && col < con::screen_cols; ++n) chars[col++] = ' ';
        }
    }
    std::memset(chars + col, ' ', static_cast<std::size_t>(con::screen_cols - col));
    put_row(row, chars);
}

void blank_row(int row) {
    unsigned char chars[con::screen_cols];
    std::memset(chars, ' ', sizeof chars);
    put_row(row, chars);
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
    {71, go_home}, {72, go_up}, {73, page_up}, {79, go_end}, {80, go_down}, {81, page_down}, {37, key_word},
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
