// The terminal description, read once from terminfo (libtinfo). Only terminfo.cpp sees <term.h>,
// whose capability macros (lines, bell, columns, ...) would clash with ordinary names elsewhere.
#pragma once

#include <cstddef>

// The strings and flags of a terminal description that drawing uses, as terminfo holds them
// (parameters and padding in terminfo's own notation). A missing capability is nullptr.
struct terminal_caps {
    const char* cup = nullptr;    // move to row, column
    const char* clear = nullptr;  // clear the screen, cursor home
    const char* el = nullptr;     // clear to the end of the row
    const char* csr = nullptr;    // set the scrolling region
    const char* ind = nullptr;    // scroll up one row (cursor on the region's bottom row)
    const char* ri = nullptr;     // scroll down one row (cursor on the region's top row)
    const char* indn = nullptr;   // scroll the region up n rows, wherever the cursor is
    const char* rin = nullptr;    // scroll the region down n rows, wherever the cursor is
    const char* cr = nullptr;
    const char* cud1 = nullptr;
    const char* cuu1 = nullptr;
    const char* cub1 = nullptr;
    const char* cuf1 = nullptr;
    const char* cud = nullptr;
    const char* cuu = nullptr;
    const char* cub = nullptr;
    const char* cuf = nullptr;
    const char* hpa = nullptr;   // to a column of the same row
    const char* vpa = nullptr;   // to a row, same column
    const char* rep = nullptr;   // repeat a character n times
    const char* sgr0 = nullptr;  // all attributes off
    const char* bold = nullptr;
    const char* blink = nullptr;
    const char* rev = nullptr;
    const char* smul = nullptr;
    const char* setaf = nullptr;  // foreground colour
    const char* setab = nullptr;  // background colour
    const char* op = nullptr;     // both colours back to the terminal's own
    const char* smacs = nullptr;  // line-drawing set on and off
    const char* rmacs = nullptr;
    const char* acsc = nullptr;  // pairs: line-drawing letter, the character that shows it here
    const char* bel = nullptr;
    bool am = false;    // writing the last column wraps
    bool xenl = false;  // ... only when the next character comes (the bottom-right cell is safe)
    bool msgr = false;  // moving the cursor keeps the attributes
};

// Appends the terminfo string s, expanded with the parameters, without its padding: the program talks
// to terminal emulators and pseudo-terminals, which need no delays. Returns the bytes appended, or 0
// when s is missing or the result would not fit.
std::size_t expand_cap(const char* s, char* out, std::size_t room, int p1 = 0, int p2 = 0);

struct terminal_description {
    terminal_caps caps;           // what drawing uses
    const char* smcup = nullptr;  // enter and leave the full-screen (alternate) screen
    const char* rmcup = nullptr;
    const char* enacs = nullptr;  // make the line-drawing set available
    const char* cnorm = nullptr;  // the cursor as it normally shows
    bool colours = false;         // can set foreground and background from the PC palette
    int rows = 0, cols = 0;       // the size it states, for when the terminal tells none
};

// Reads the description of $TERM for the terminal on fd. False when TERM names none.
bool read_terminal_description(int fd, terminal_description& d);

// A string capability by its terminfo name (the keys the terminal sends), or nullptr.
const char* terminfo_string(const char* name);
