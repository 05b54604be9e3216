// The real terminal, on ncurses: the only code that knows a terminal exists.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/keymap.h"
#include "toolkit/console.h"
#include "toolkit/terminal.h"

// Thrown out of a wait when the terminal has gone away (hang-up, end of input, a read error).
struct terminal_gone : std::runtime_error {
    terminal_gone() : std::runtime_error("the terminal has gone away") {}
};

class curses_terminal final : public con::Terminal {
public:
    // Takes the terminal: false with a reason when it cannot be used.
    bool open(std::string& why);
    // Gives the terminal back as it was. Safe to call more than once, and from a fatal signal.
    static void restore();

    int read_key(int timeout_ms) override;
    void show(const scrn_char (&cells)[25][80], int cursor_col, int cursor_row) override;
    void bell() override { ++pending_bells_; }
    void pause(unsigned ms) override;
    bool monochrome() const override { return monochrome_; }

private:
    bool wait_input(int timeout_ms);  // true when bytes came in; handles signals on the way
    void handle_signals();
    void suspend();
    void resize();
    void follow_scroll();
    void draw_row_changes(int row);
    void draw_cell(int row, int col, scrn_char c);  // without UTF-8: line drawing or ASCII stand-ins
    int attributes_of(unsigned char attr, short& pair);
    void load_terminfo_keys();

    keys::key_decoder decoder_;
    unsigned char input_[256];
    int input_count_ = 0;
    bool utf8_ = false;
    bool monochrome_ = false;
    bool too_small_ = false;
    bool repaint_all_ = true;
    int pending_bells_ = 0;
    scrn_char shown_[25][80] = {};
    scrn_char wanted_[25][80] = {};
    int cursor_col_ = 1, cursor_row_ = 1;
};

// Runs program full-screen on the terminal of standard input and output, and gives the terminal back on
// every way out. Returns the exit status: the program's own, or 1 when there is no usable terminal, the
// terminal went away or the program failed with an exception (its message then goes to standard error).
int run_full_screen(int (*program)());
