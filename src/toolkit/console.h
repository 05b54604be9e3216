// Our own text console: one 25 x 80 screen of cells, one cursor, one current attribute, a key queue.
// Everything above this layer draws and reads through these operations only; the console shows its
// cells on a Terminal just before it waits for a key or a delay.
#pragma once

#include <cstddef>

struct scrn_char {
    unsigned char ch;    // code page 437 character
    unsigned char attr;  // bits 0-2 foreground, 3 bright, 4-6 background, 7 blink
};
typedef scrn_char screen_type[25][80];

namespace con {

class Terminal;

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;
constexpr unsigned char normal_attr = 0x07;
constexpr unsigned char reverse_attr = 0x70;
constexpr unsigned char blink_bit = 0x80;

// ---- wiring -----------------------------------------------------------------------------------------
// The terminal the console shows on and reads from; nullptr detaches it.
void attach(Terminal* terminal);
Terminal* attached();
// A blank screen in the normal attribute, the cursor at (1, 1), the key queue empty: the state at start.
void reset();
// Hand the cells to the terminal now (the console does it by itself before each wait).
void present();

// ---- cursor and attribute ---------------------------------------------------------------------------
void gotoxy(int col, int row);
int wherex();
int wherey();
void textattr(int attr);
void clreol();
void clrscr();
void window(int left, int top, int right, int bottom);

// ---- output -----------------------------------------------------------------------------------------
// Plain output: characters replace the cell's character and keep its attribute.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Attributed output: characters are written with the current attribute, the text taken as it stands,
// never as a format.
int cputs(const char* text);
int putch(int c);

// ---- keyboard ---------------------------------------------------------------------------------------
int getch();
int getche();
int kbhit();

// ---- whole screen, time, video service -------------------------------------------------------------
int gettext(int left, int top, int right, int bottom, void* buf);
int puttext(int left, int top, int right, int bottom, const void* buf);
void delay(unsigned ms);

struct WORDREGS {
    unsigned short ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
    unsigned char al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    WORDREGS x;
    BYTEREGS h;
};
constexpr int video_interrupt = 0x10;
// The video service: function ah = 0x08 reads the cell under the cursor (al character, ah attribute),
// 0x09 writes al with attribute bl, cx copies, from the cursor on (the cursor stays), 0x0F gives the
// video mode in al (7 monochrome, 3 colour), the columns in ah and the active page in bh.
int int86(int intno, REGS* in, REGS* out);

// The visible cells themselves: a write shows at the next wait and does not move the cursor.
screen_type* screen_addr();

}  // namespace con
