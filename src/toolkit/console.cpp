#include "toolkit/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "toolkit/terminal.h"

namespace con {

// ==== the console's state ================================================================================
namespace {

struct ConsoleState {
    screen_type cells;                 // the one true screen
    int col = 1, row = 1;              // the cursor, 1-based
    unsigned char attr = normal_attr;  // the current attribute
    unsigned char keys[64];            // codes taken from the terminal and not yet read, oldest first
    int key_count = 0;
    Terminal* terminal = nullptr;
};
ConsoleState state;

constexpr std::size_t format_buffer_size = 512;  // longer than any text the program prints

scrn_char& cell(int col, int row) { return state.cells[row - 1][col - 1]; }

void blank_row(int row, unsigned char attr) {
    for (int c = 1; c <= screen_cols; ++c) cell(c, row) = {' ', attr};
}

// The PC rule: moving below row 25 scrolls the whole screen up one row, the new row 25 blank.
void scroll_up() {
    std::memmove(&state.cells[0], &state.cells[1], sizeof(scrn_char) * screen_cols * (screen_rows - 1));
    blank_row(screen_rows, state.attr);
}

void line_down() {
    if (state.row == screen_rows)
        scroll_up();
    else
        ++state.row;
}

void advance() {
    if (++state.col > screen_cols) {
        state.col = 1;
        line_down();
    }
}

void ring() {
    if (state.terminal) state.terminal->bell();
}

void back_one() {
    if (state.col > 1) --state.col;
}

// The plain path: the character replaces the cell's character, the cell keeps its attribute.
void plain_char(unsigned char c) {
    switch (c) {
    case 7: ring(); return;
    case 8: back_one(); return;
    case '\n':
        state.col = 1;
        line_down();
        return;
    case '\r': state.col = 1; return;
    default: cell(state.col, state.row).ch = c; advance();
    }
}

// The attributed path: both bytes of the cell are written, with the current attribute.
void attributed_char(unsigned char c) {
    switch (c) {
    case 7: ring(); return;
    case 8: back_one(); return;
    case '\r': state.col = 1; return;
    case '\n': line_down(); return;
    default: cell(state.col, state.row) = {c, state.attr}; advance();
    }
}

void queue_key(int key) {
    auto push = [](int code) {  // a byte: 0, a scan code or a character
        if (state.key_count < static_cast<int>(sizeof state.keys))
            state.keys[state.key_count++] = static_cast<unsigned char>(code);
    };
    if (is_extended(key)) {
        push(0);
        push(key & 0xFF);
    } else {
        push(key & 0xFF);
    }
}

int take_key() {
    int code = state.keys[0];
    std::memmove(state.keys, state.keys + 1, static_cast<std::size_t>(--state.key_count));
    return code;
}

bool on_screen(int col, int row) { return col >= 1 && col <= screen_cols && row >= 1 && row <= screen_rows; }

}  // namespace

// ==== wiring =============================================================================================
void attach(Terminal* terminal) { state.terminal = terminal; }
Terminal* attached() { return state.terminal; }

void reset() {
    state.attr = normal_attr;
    for (int r = 1; r <= screen_rows; ++r) blank_row(r, normal_attr);
    state.col = state.row = 1;
    state.key_count = 0;
}

void present() {
    if (state.terminal) state.terminal->show(state.cells, state.col, state.row);
}

// ==== cursor and attribute ===============================================================================
void gotoxy(int col, int row) {
    if (!on_screen(col, row)) return;
    state.col = col;
    state.row = row;
}
int wherex() { return state.col; }
int wherey() { return state.row; }
void textattr(int attr) { state.attr = static_cast<unsigned char>(attr); }

void clreol() {
    for (int c = state.col; c <= screen_cols; ++c) cell(c, state.row) = {' ', state.attr};
}

void clrscr() {
    for (int r = 1; r <= screen_rows; ++r) blank_row(r, state.attr);
    state.col = state.row = 1;
}

// The text window is always the whole screen here; setting it puts the cursor at its top-left cell.
void window(int left, int top, int /*right*/, int /*bottom*/) { gotoxy(left, top); }

// ==== output =============================================================================================
int printf(const char* format, ...) {
    char text[format_buffer_size];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    int n = 0;
    for (const char* p = text; *p; ++p, ++n) plain_char(static_cast<unsigned char>(*p));
    return n;
}

int cputs(const char* text) {
    int n = 0;
    for (const char* p = text; *p; ++p, ++n) attributed_char(static_cast<unsigned char>(*p));
    return n;
}

int putch(int c) {
    attributed_char(static_cast<unsigned char>(c));
    return c;
}

// ==== keyboard ===========================================================================================
int getch() {
    if (state.key_count == 0) {
        present();
        queue_key(state.terminal->read_key(-1));
    }
    return take_key();
}

// The echo of a line feed (Ctrl+J) would move the cursor down off row 25 and scroll the whole screen,
// which every screen position of the program forbids; it is taken without an echo.
int getche() {
    int key = getch();
    if (key != '\n') putch(key);
    return key;
}

int kbhit() {
    if (state.key_count == 0 && state.terminal) {
        int key = state.terminal->read_key(0);
        if (key != no_key) queue_key(key);
    }
    return state.key_count > 0;
}

// ==== whole screen, time, video service ================================================================
int gettext(int left, int top, int right, int bottom, void* buf) {
    if (!on_screen(left, top) || !on_screen(right, bottom) || left > right || top > bottom) return 0;
    auto* out = static_cast<scrn_char*>(buf);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) *out++ = cell(c, r);
    return 1;
}

int puttext(int left, int top, int right, int bottom, const void* buf) {
    if (!on_screen(left, top) || !on_screen(right, bottom) || left > right || top > bottom) return 0;
    const auto* in = static_cast<const scrn_char*>(buf);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) cell(c, r) = *in++;
    return 1;
}

void delay(unsigned ms) {
    present();
    if (state.terminal) state.terminal->pause(ms);
}

int int86(int intno, REGS* in, REGS* out) {
    REGS result = *in;
    if (intno == video_interrupt) {
        switch (in->h.ah) {
        case 0x08: {
            const scrn_char& here = cell(state.col, state.row);
            result.h.al = here.ch;
            result.h.ah = here.attr;
            break;
        }
        case 0x09: {
            // Copies run on from the cursor, row by row, and stop at the end of the screen.
            int index = (state.row - 1) * screen_cols + (state.col - 1);
            for (int n = 0; n < in->x.cx && index < screen_rows * screen_cols; ++n, ++index)
                state.cells[index / screen_cols][index % screen_cols] = {in->h.al, in->h.bl};
            break;
        }
        case 0x0F:
            result.h.al = (state.terminal && state.terminal->monochrome()) ? 7 : 3;
            result.h.ah = screen_cols;
            result.h.bh = 0;
            break;
        default: break;
        }
    }
    *out = result;
    return result.x.ax;
}

screen_type* screen_addr() { return &state.cells; }

}  // namespace con
