// Scenario helpers: a fresh console on a scripted terminal, and readers for what the screen shows.
#pragma once

#include <cstring>
#include <functional>
#include <string>

#include "scripted_terminal.h"
#include "toolkit/console.h"

namespace keycode {
constexpr int enter = 13, esc = 27, backspace = 8, line_feed = 10;
constexpr int home = con::extended(71), up = con::extended(72), pgup = con::extended(73),
              left = con::extended(75), right = con::extended(77), end = con::extended(79),
              down = con::extended(80), pgdn = con::extended(81), f1 = con::extended(59),
              f10 = con::extended(68), alt_k = con::extended(37);
}  // namespace keycode

struct session {
    scripted_terminal term;

    // A blank console attached to the scripted terminal. Worksheet values are the tests' own
    // business: reset_worksheet_state() where a scenario needs a fresh start.
    session();
    ~session();

    // Runs the program code until it returns or the script runs out of keys; true when it returned.
    bool run(const std::function<void()>& body);

    // Row r (1-based) as 80 characters, code page 437 bytes as they stand.
    static std::string row(int r);
    // Row r without its trailing blanks.
    static std::string row_trimmed(int r);
    // The whole screen, 25 rows each trimmed and ended by a new-line: short golden fixtures.
    static std::string screen_text();
    static unsigned char ch(int col, int row);
    static unsigned char attr(int col, int row);
    // The attributes of cells col .. col+len-1 of a row, each as two hex digits, space-separated.
    static std::string attrs(int col, int row, int len);
    static int cursor_col() { return con::wherex(); }
    static int cursor_row() { return con::wherey(); }
};
