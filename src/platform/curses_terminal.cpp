#include "platform/curses_terminal.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <curses.h>
#include <term.h>

#include "platform/glyphs.h"

// ==== signals ============================================================================================
// Handlers only note the signal and wake the key wait through a pipe; the wait acts on it.
namespace {

volatile sig_atomic_t ending_signal = 0;  // SIGINT, SIGTERM, SIGHUP or SIGQUIT: the program ends
volatile sig_atomic_t stop_requested = 0;  // SIGTSTP: give the terminal back and stop
volatile sig_atomic_t size_changed = 0;    // SIGWINCH
volatile sig_atomic_t continued = 0;       // SIGCONT: stopped from outside (SIGSTOP) and now going on
int wake_pipe[2] = {-1, -1};
bool curses_active = false;

constexpr int escape_ms = 25;  // how long the rest of an escape sequence may take to arrive
constexpr const char* too_small_notice = "TELVANIX needs 80 x 25; please enlarge the terminal.";

void wake() {
    int saved = errno;
    if (wake_pipe[1] >= 0) {
        char b = 1;
        [[maybe_unused]] ssize_t n = write(wake_pipe[1], &b, 1);
    }
    errno = saved;
}

void on_ending_signal(int sig) {
    ending_signal = sig;
    wake();
}
void on_stop(int) {
    stop_requested = 1;
    wake();
}
void on_resize(int) {
    size_changed = 1;
    wake();
}
void on_continue(int) {
    continued = 1;
    wake();
}
// A crash: the terminal is given back before the program dies, so the shell is usable again.
void on_crash(int sig) {
    curses_terminal::restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked wait returns at once
    sigaction(sig, &action, nullptr);
}

void install_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) catch_signal(sig, on_ending_signal);
    catch_signal(SIGTSTP, on_stop);
    catch_signal(SIGWINCH, on_resize);
    catch_signal(SIGCONT, on_continue);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) catch_signal(sig, on_crash);
    signal(SIGPIPE, SIG_IGN);
}

void drain_wake_pipe() {
    char junk[64];
    while (read(wake_pipe[0], junk, sizeof junk) > 0) {
    }
}

// ==== standard error =====================================================================================
// While the program owns the screen, messages to standard error (an assertion, a library's complaint)
// would land in the middle of it and vanish with it. They are kept in a file instead and written out
// once the terminal is given back, where the user can read them. Only system calls that are safe in a
// signal handler are used on the way back.
int real_stderr = -1;  // the terminal's standard error while it is held, else -1
int held_stderr = -1;  // the file that holds what was written meanwhile

void hold_stderr() {
    if (real_stderr >= 0 || !isatty(STDERR_FILENO)) return;
    FILE* file = std::tmpfile();
    if (!file) return;
    held_stderr = dup(fileno(file));
    std::fclose(file);
    real_stderr = dup(STDERR_FILENO);
    if (held_stderr < 0 || real_stderr < 0 || dup2(held_stderr, STDERR_FILENO) < 0) {
        if (real_stderr >= 0) close(real_stderr);
        if (held_stderr >= 0) close(held_stderr);
        real_stderr = held_stderr = -1;
    }
}

void release_stderr() {
    if (real_stderr < 0) return;
    dup2(real_stderr, STDERR_FILENO);
    close(real_stderr);
    real_stderr = -1;
    char text[512];
    lseek(held_stderr, 0, SEEK_SET);
    for (ssize_t n; (n = read(held_stderr, text, sizeof text)) > 0;)
        if (write(STDERR_FILENO, text, n) != n) break;
    close(held_stderr);
    held_stderr = -1;
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool has_capability(const char* name) {
    const char* s = tigetstr(const_cast<char*>(name));
    return s != nullptr && s != reinterpret_cast<char*>(-1);
}

// The PC palette in bit order (black, blue, green, cyan, red, magenta, brown, light grey) in terms of
// the terminal's colour numbers.
constexpr short pc_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

// ==== taking and giving back the terminal ================================================================
bool curses_terminal::open(std::string& why) {
    std::setlocale(LC_ALL, "");
    // The character set comes from the user's locale; numbers are read and printed with a decimal
    // point whatever it says, as the forms, the limits and the saved files expect.
    std::setlocale(LC_NUMERIC, "C");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    install_handlers();

    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
        why = "the terminal type is unknown (TERM is not set or has no description)";
        return false;
    }
    if (!has_capability("cup")) {
        why = "this terminal cannot position the cursor; a full-screen terminal is needed";
        return false;
    }
    del_curterm(cur_term);  // newterm reads the description again, into a terminal of its own
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        why = "the terminal could not be set up";
        return false;
    }
    curses_active = true;
    std::atexit(restore);
    cbreak();  // the break key still ends the program, as on the PC, and Ctrl+Z still suspends it
    noecho();
    nonl();    // Enter stays 13 and Ctrl+J stays 10
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // keys are decoded here, from the bytes the terminal sends
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, FALSE);
    curs_set(1);
    // An answer goes out in one write: no check for typed-ahead keys between lines, and one round
    // through endwin and refresh, without which this ncurses flushes at every cursor move.
    typeahead(-1);
    endwin();
    refresh();

    monochrome_ = !has_colors() || (std::getenv("NO_COLOR") && *std::getenv("NO_COLOR"));
    if (!monochrome_) {
        start_color();
        use_default_colors();
    }
    load_terminfo_keys();
    hold_stderr();
    too_small_ = LINES < con::screen_rows || COLS < con::screen_cols;
    return true;
}

void curses_terminal::restore() {
    if (!curses_active) return;
    curses_active = false;
    endwin();
    release_stderr();
}

void curses_terminal::load_terminfo_keys() {
    struct named {
        const char* capability;
        int scan;
    };
    static const named named_keys[] = {
        {"khome", keys::home}, {"kend", keys::end},   {"kpp", keys::pgup},  {"knp", keys::pgdn},
        {"kcuu1", keys::up},   {"kcud1", keys::down}, {"kcub1", keys::left}, {"kcuf1", keys::right},
        {"kich1", keys::insert}, {"kdch1", keys::del}, {"kf1", keys::f1},   {"kf2", keys::f2},
        {"kf3", keys::f3},     {"kf4", keys::f4},     {"kf5", keys::f5},    {"kf6", keys::f6},
        {"kf7", keys::f7},     {"kf8", keys::f8},     {"kf9", keys::f9},    {"kf10", keys::f10},
        {"kf11", keys::f11},   {"kf12", keys::f12},
    };
    for (const named& k : named_keys)
        if (has_capability(k.capability))
            decoder_.add(tigetstr(const_cast<char*>(k.capability)), con::extended(k.scan));
}

// ==== keys ===============================================================================================
bool curses_terminal::wait_input(int timeout_ms) {
    long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (;;) {
        handle_signals();
        bool room = input_count_ < static_cast<int>(sizeof input_);
        pollfd fds[2] = {{room ? STDIN_FILENO : -1, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        int wait = deadline < 0 ? -1 : static_cast<int>(std::max(0LL, deadline - now_ms()));
        int ready = poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR) throw terminal_gone();
        if (fds[1].revents) drain_wake_pipe();
        if (ready > 0 && fds[0].revents) {
            ssize_t n = read(STDIN_FILENO, input_ + input_count_, sizeof input_ - input_count_);
            if (n > 0) {
                input_count_ += static_cast<int>(n);
                return true;
            }
            // Nothing to read although the terminal said so: it has hung up or gone.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) throw terminal_gone();
        }
        if (deadline >= 0 && now_ms() >= deadline) return false;
    }
}

int curses_terminal::read_key(int timeout_ms) {
    long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (;;) {
        handle_signals();
        if (input_count_ > 0) {
            keys::decoded d = decoder_.decode(input_, input_count_, false, utf8_);
            if (d.kind == keys::decoded::partial) {
                if (wait_input(escape_ms)) continue;
                d = decoder_.decode(input_, input_count_, true, utf8_);
            }
            std::memmove(input_, input_ + d.length, input_count_ - d.length);
            input_count_ -= d.length;
            if (d.kind == keys::decoded::complete) return d.key;
            continue;  // a key this program has no code for
        }
        int wait = deadline < 0 ? -1 : static_cast<int>(std::max(0LL, deadline - now_ms()));
        if (!wait_input(wait) && deadline >= 0) return con::no_key;
    }
}

void curses_terminal::pause(unsigned ms) {
    long long deadline = now_ms() + ms;
    // Keys typed meanwhile are kept; the program decides whether to drop them.
    while (now_ms() < deadline) wait_input(static_cast<int>(deadline - now_ms()));
}

void curses_terminal::handle_signals() {
    if (int sig = ending_signal) {
        restore();
        signal(sig, SIG_DFL);
        raise(sig);
        _exit(128 + sig);
    }
    if (stop_requested) {
        stop_requested = 0;
        suspend();
    }
    if (size_changed) {
        size_changed = 0;
        resize();
    }
    if (continued) {
        // Whatever the shell wrote while we were stopped is painted over, in our own terminal modes.
        continued = 0;
        reset_prog_mode();
        repaint_all_ = true;
        show(wanted_, cursor_col_, cursor_row_);
    }
}

void curses_terminal::suspend() {
    endwin();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until the shell continues us
    catch_signal(SIGTSTP, on_stop);
    continued = 0;  // the repaint below serves for the continue as well
    reset_prog_mode();
    repaint_all_ = true;
    show(wanted_, cursor_col_, cursor_row_);
}

void curses_terminal::resize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    too_small_ = LINES < con::screen_rows || COLS < con::screen_cols;
    repaint_all_ = true;
    show(wanted_, cursor_col_, cursor_row_);
}

// ==== the screen =========================================================================================
int curses_terminal::attributes_of(unsigned char attr, short& pair) {
    int fg = attr & 7, bg = (attr >> 4) & 7;
    int result = 0;
    pair = 0;
    if (attr & 0x08) result |= A_BOLD;
    if (attr & 0x80) result |= A_BLINK;
    if (monochrome_) {
        // As a monochrome card shows them: reverse video, underline, else normal.
        if (bg != 0 && fg == 0) result |= A_REVERSE;
        else if (fg == 1 && bg == 0) result |= A_UNDERLINE;
        return result;
    }
    if (fg == 7 && bg == 0) return result;  // normal: the terminal's own colours
    if (fg == 0 && bg == 7) return result | A_REVERSE;
    pair = static_cast<short>(1 + fg + 8 * bg);
    static bool ready[65];
    if (!ready[pair]) {
        init_pair(pair, fg == 7 ? -1 : pc_colour[fg], bg == 0 ? -1 : pc_colour[bg]);
        ready[pair] = true;
    }
    return result;
}

namespace {

bool same_cells(const scrn_char* a, const scrn_char* b, int n) {
    return std::memcmp(a, b, sizeof(scrn_char) * n) == 0;
}

// The wide cell of each character and attribute, made once: slot and whether it is still to be made.
cchar_t& cached_wide_cell(scrn_char c, bool& to_make) {
    static cchar_t cells[256][256];
    static bool made[256][256];
    to_make = !made[c.attr][c.ch];
    made[c.attr][c.ch] = true;
    return cells[c.attr][c.ch];
}

}  // namespace

// When a block of rows has moved up or down one row as a whole (the viewer's Up and Down), the window
// is scrolled to match, so that only the row that came in is drawn cell by cell.
void curses_terminal::follow_scroll() {
    constexpr int least_rows = 8;  // a shorter block is cheaper drawn than scrolled
    for (int shift : {1, -1}) {
        int r = 0;
        while (r < con::screen_rows) {
            int from = r + shift;
            if (from < 0 || from >= con::screen_rows ||
                !same_cells(wanted_[r], shown_[from], con::screen_cols) ||
                same_cells(wanted_[r], shown_[r], con::screen_cols)) {
                ++r;
                continue;
            }
            int first = r;
            while (r + 1 < con::screen_rows && r + 1 + shift >= 0 && r + 1 + shift < con::screen_rows &&
                   same_cells(wanted_[r + 1], shown_[r + 1 + shift], con::screen_cols))
                ++r;
            int last = r++;
            if (last - first + 1 < least_rows) continue;
            // The region holds the moved rows and the one they leave behind.
            int top = shift > 0 ? first : first - 1;
            int bottom = shift > 0 ? last + 1 : last;
            setscrreg(top, bottom);
            scrollok(stdscr, TRUE);
            wscrl(stdscr, shift);
            scrollok(stdscr, FALSE);
            setscrreg(0, LINES - 1);
            std::memmove(shown_[top + (shift > 0 ? 0 : 1)], shown_[top + (shift > 0 ? 1 : 0)],
                         sizeof(scrn_char) * con::screen_cols * (bottom - top));
            int vacated = shift > 0 ? bottom : top;
            for (scrn_char& c : shown_[vacated]) c = {' ', con::normal_attr};
            return;
        }
    }
}

// Draws the cells of a row that differ from what the terminal shows.
void curses_terminal::draw_row_changes(int r) {
    int first = 0, last = con::screen_cols - 1;
    if (!repaint_all_) {
        while (first <= last && same_cells(&wanted_[r][first], &shown_[r][first], 1)) ++first;
        while (last >= first && same_cells(&wanted_[r][last], &shown_[r][last], 1)) --last;
        if (first > last) return;
    }
    std::memcpy(&shown_[r][first], &wanted_[r][first], sizeof(scrn_char) * (last - first + 1));
    if (!utf8_) {
        for (int c = first; c <= last; ++c) draw_cell(r, c, wanted_[r][c]);
        return;
    }
    // Glyphs are looked up once per character and attribute, and a row's run goes out in one call.
    cchar_t run[con::screen_cols];
    for (int c = first; c <= last; ++c) {
        const scrn_char cell = wanted_[r][c];
        bool to_make;
        cchar_t& wide = cached_wide_cell(cell, to_make);
        if (to_make) {
            short pair = 0;
            int attrs = attributes_of(cell.attr, pair);
            wchar_t text[2] = {static_cast<wchar_t>(glyphs::cp437[cell.ch]), 0};
            setcchar(&wide, text, attrs, pair, nullptr);
        }
        run[c - first] = wide;
    }
    mvadd_wchnstr(r, first, run, last - first + 1);
}

void curses_terminal::draw_cell(int row, int col, scrn_char c) {
    short pair = 0;
    int attrs = attributes_of(c.attr, pair);
    chtype ch;
    switch (c.ch) {
    case 0xB0: case 0xB1: case 0xB2: ch = ACS_CKBOARD; break;
    case 0x18: ch = ACS_UARROW; break;
    case 0x19: ch = ACS_DARROW; break;
    case 0xC4: ch = ACS_HLINE; break;
    case 0xB3: ch = ACS_VLINE; break;
    case 0xDB: ch = ACS_BLOCK; break;
    default: ch = static_cast<unsigned char>(glyphs::ascii_stand_in(c.ch));
    }
    mvaddch(row, col, ch | attrs | COLOR_PAIR(pair));
}

void curses_terminal::show(const scrn_char (&cells)[25][80], int cursor_col, int cursor_row) {
    if (&cells != &wanted_) std::memcpy(wanted_, cells, sizeof wanted_);
    cursor_col_ = cursor_col;
    cursor_row_ = cursor_row;
    if (too_small_) {
        if (repaint_all_) {
            erase();
            mvaddnstr(0, 0, too_small_notice, COLS);  // clipped, so that it never wraps
            refresh();
            repaint_all_ = false;
        }
    } else {
        if (repaint_all_) {
            clearok(curscr, TRUE);
            erase();
        }
        if (!repaint_all_) follow_scroll();
        for (int r = 0; r < con::screen_rows; ++r) draw_row_changes(r);
        repaint_all_ = false;
        move(cursor_row - 1, cursor_col - 1);
        wnoutrefresh(stdscr);
        doupdate();
    }
    for (; pending_bells_ > 0; --pending_bells_) beep();
}

// ==== the program's run ==================================================================================
int run_full_screen(int (*program)()) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "telvanix: standard input and output must be a terminal\n");
        return 1;
    }
    curses_terminal terminal;
    std::string why;
    if (!terminal.open(why)) {
        std::fprintf(stderr, "telvanix: %s\n", why.c_str());
        return 1;
    }
    con::attach(&terminal);
    con::reset();
    int status = 1;
    try {
        status = program();
        con::present();  // the program's last screen, cleared on quitting, also where no alternate screen is
    } catch (const terminal_gone&) {
        status = 1;  // nobody is left to tell
    } catch (const std::exception& e) {
        curses_terminal::restore();
        std::fprintf(stderr, "telvanix: %s\n", e.what());
        status = 1;
    }
    curses_terminal::restore();
    con::attach(nullptr);
    return status;
}
