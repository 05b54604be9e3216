// The real terminal: the only code that knows a terminal exists. It draws through its own front buffer
// (screen_writer) over the terminal description, and decodes the keys itself.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/keymap.h"
#include "platform/screen_writer.h"
#include "platform/size_notice.h"
#include "toolkit/console.h"
#include "toolkit/terminal.h"

// Thrown out of a wait when the terminal has gone away (hang-up, end of input, a read error).
struct terminal_gone : std::runtime_error {
    terminal_gone() : std::runtime_error("the terminal has gone away") {}
};

class tty_terminal final : public con::Terminal {
public:
    // Takes the terminal: false with a reason when it cannot be used.
    bool open(std::string& why);
    // Gives the terminal back as it was. Safe to call more than once, and from a signal handler.
    static void restore();

    int read_key(int timeout_ms) override;
    void show(const scrn_char (&cells)[25][80], int cursor_col, int cursor_row) override;
    void bell() override { ++pending_bells_; }
    void pause(unsigned ms) override;
    bool monochrome() const override { return monochrome_; }

private:
    void take();  // the program's terminal modes and screen, to be painted whole
    void read_size();
    void repaint();
    void flush();
    // True when bytes came in, or when the terminal grew out of the notice; handles signals on the way.
    bool wait_input(int timeout_ms);
    void handle_signals();
    void suspend();

    std::optional<screen_writer> writer_;
    const char* smcup_ = nullptr;  // entering the full-screen mode (its own screen, line drawing)
    const char* enacs_ = nullptr;
    keys::key_decoder decoder_;
    unsigned char input_[256];
    int input_count_ = 0;
    bool utf8_ = false;
    bool monochrome_ = false;
    bool too_small_ = false;  // the notice shows in place of the screen, and keys wait unread
    bool notice_shown_ = false;
    int rows_ = 0, cols_ = 0;  // the terminal's size
    size_notice::host host_ = size_notice::host::other;
    int pending_bells_ = 0;
    const scrn_char (*wanted_)[25][80] = nullptr;  // the cells last shown, with their cursor
    int cursor_col_ = 1, cursor_row_ = 1;
};

// Runs program full-screen on the terminal of standard input and output, and gives the terminal back on
// every way out. Returns the exit status: the program's own, or 1 when there is no usable terminal, the
// terminal went away or the program failed with an exception (its message then goes to standard error).
int run_full_screen(int (*program)());
