#include "platform/tty_terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/signals.h"
#include "platform/terminfo.h"

namespace {

constexpr int escape_ms = 25;  // how long the rest of an escape sequence may take to arrive
// xterm's metaSendsEscape: while the program owns the terminal, Alt+letter comes as Esc then the letter
// (the form the key table reads), not as the letter with its eighth bit set. Terminals without the
// mode ignore it.
constexpr char meta_sends_escape_on[] = "\x1b[?1036h";
constexpr char meta_sends_escape_off[] = "\x1b[?1036l";

// ==== giving the terminal back ==========================================================================
// It may happen in a crash's signal handler: only calls that are safe there (write, tcsetattr, dup2,
// read, close) and state set up beforehand.
volatile sig_atomic_t owning = 0;  // the terminal is in the program's modes and screen

termios shell_modes;    // the terminal's modes as the program found them
char leave_bytes[256];  // what gives the screen back: attributes off, cursor shown, screen left
std::size_t leave_length = 0;

// Writes all of bytes to the terminal. A signal that ends the program cuts an answer short (the wait acts
// on it at once); the bytes that give the terminal back go out whole, a few interruptions allowed.
void write_all(const char* bytes, std::size_t n, bool even_when_ending = false) {
    for (int interruptions = 0; n > 0;) {
        ssize_t done = write(STDOUT_FILENO, bytes, n);
        if (done > 0) {
            bytes += done;
            n -= static_cast<std::size_t>(done);
        } else if (done < 0 && errno == EINTR &&
                   (!tty_signals::ending_signal() || (even_when_ending && ++interruptions < 16))) {
            continue;
        } else {
            return;  // the terminal is gone (the next read says so), or the program is ending
        }
    }
}

void set_modes(const termios& modes) {
    while (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {}
}

// The program's modes: every key as it is typed, no echo, Enter as 13 and Ctrl+J as 10, Ctrl+S and
// Ctrl+Q as keys rather than flow control, the output exactly as written. The break key and Ctrl+Z
// keep their signals, as on the PC.
void program_modes() {
    termios modes = shell_modes;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_lflag |= ISIG;
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    set_modes(modes);
}

// ==== standard error =====================================================================================
// While the program owns the screen, messages to standard error (an assertion, a library's complaint)
// would land in the middle of it and vanish with it. They are kept in a file instead and written out
// once the terminal is given back, where the user can read them.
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
        if (write(STDERR_FILENO, text, static_cast<std::size_t>(n)) != n) break;
    close(held_stderr);
    held_stderr = -1;
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void append_to_leave(const char* cap, int p1 = 0, int p2 = 0) {
    leave_length += expand_cap(cap, leave_bytes + leave_length, sizeof leave_bytes - leave_length, p1, p2);
}

void append_to_leave_plain(const char* bytes, std::size_t n) {
    if (leave_length + n > sizeof leave_bytes) return;
    std::memcpy(leave_bytes + leave_length, bytes, n);
    leave_length += n;
}

}  // namespace

// ==== taking and giving back the terminal ================================================================
bool tty_terminal::open(std::string& why) {
    // Only the character set comes from the user's locale; numbers keep the decimal point of the C
    // locale, as the forms, the limits and the saved files expect.
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    terminal_description d;
    if (!read_terminal_description(STDOUT_FILENO, d)) {
        why = "the terminal type is unknown (TERM is not set or has no description)";
        return false;
    }
    if (d.caps.cup == nullptr) {
        why = "this terminal cannot position the cursor; a full-screen terminal is needed";
        return false;
    }
    const char* no_color = std::getenv("NO_COLOR");
    monochrome_ = !d.colours || (no_color && *no_color);
    host_ = size_notice::host_of(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"));
    writer_.emplace(d.caps, utf8_, monochrome_);

    // Leaving: where there is no screen of its own to leave, the shell goes on below ours.
    leave_length = 0;
    if (d.rmcup == nullptr) append_to_leave(d.caps.cup, con::screen_rows - 1, 0);
    append_to_leave(d.caps.sgr0);
    if (!utf8_) append_to_leave(d.caps.rmacs);
    append_to_leave(d.cnorm);
    append_to_leave_plain(meta_sends_escape_off, sizeof meta_sends_escape_off - 1);
    append_to_leave(d.rmcup);
    smcup_ = d.smcup;
    enacs_ = d.enacs;

    decoder_.add_described_keys(terminfo_string);

    tty_signals::install(restore);
    hold_stderr();
    tcgetattr(STDIN_FILENO, &shell_modes);
    take();
    std::atexit(restore);
    return true;
}

// The entering bytes wait in the writer, so that they go out with the first screen, in one write.
void tty_terminal::take() {
    program_modes();
    owning = 1;
    writer_->append_cap(smcup_);
    writer_->append_cap(enacs_);
    writer_->append(meta_sends_escape_on, sizeof meta_sends_escape_on - 1);
    read_size();
}

void tty_terminal::restore() {
    if (!owning) return;
    owning = 0;
    write_all(leave_bytes, leave_length, true);
    set_modes(shell_modes);
    release_stderr();
}

void tty_terminal::read_size() {
    winsize ws{};
    int rows = 0, cols = 0;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows = ws.ws_row;
        cols = ws.ws_col;
    }
    rows_ = rows;
    cols_ = cols;
    too_small_ = rows < con::screen_rows || cols < con::screen_cols;
    notice_shown_ = false;
    writer_->set_size(rows, cols);
}

// ==== keys ===============================================================================================
bool tty_terminal::wait_input(int timeout_ms) {
    long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    const bool was_too_small = too_small_;
    for (;;) {
        handle_signals();
        if (was_too_small && !too_small_) return true;  // the keys held under the notice are read now
        bool room = input_count_ < static_cast<int>(sizeof input_);
        pollfd fds[2] = {{room ? STDIN_FILENO : -1, POLLIN, 0}, {tty_signals::wake_fd(), POLLIN, 0}};
        int wait = deadline < 0 ? -1 : static_cast<int>(std::max(0LL, deadline - now_ms()));
        int ready = poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR) throw terminal_gone();
        if (fds[1].revents) tty_signals::drain_wakes();
        if (ready > 0 && fds[0].revents) {
            ssize_t n = read(STDIN_FILENO, input_ + input_count_,
                             sizeof input_ - static_cast<std::size_t>(input_count_));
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

int tty_terminal::read_key(int timeout_ms) {
    long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (;;) {
        handle_signals();
        // While the notice shows, the keys typed wait: the program acts on them once its screen is seen.
        if (input_count_ > 0 && !too_small_) {
            keys::decoded d = decoder_.decode(input_, input_count_, false, utf8_);
            if (d.kind == keys::decoded::partial) {
                if (wait_input(escape_ms)) continue;
                d = decoder_.decode(input_, input_count_, true, utf8_);
            }
            std::memmove(input_, input_ + d.length, static_cast<std::size_t>(input_count_ - d.length));
            input_count_ -= d.length;
            if (d.kind == keys::decoded::complete) return d.key;
            continue;  // a key this program has no code for
        }
        int wait = deadline < 0 ? -1 : static_cast<int>(std::max(0LL, deadline - now_ms()));
        if (!wait_input(wait) && deadline >= 0) return con::no_key;
    }
}

void tty_terminal::pause(unsigned ms) {
    long long deadline = now_ms() + ms;
    // Keys typed meanwhile are kept; the program decides whether to drop them.
    while (now_ms() < deadline) wait_input(static_cast<int>(deadline - now_ms()));
}

void tty_terminal::handle_signals() {
    if (int sig = tty_signals::ending_signal()) {
        restore();
        tty_signals::end_by(sig);
    }
    if (tty_signals::take_stop()) suspend();
    if (tty_signals::take_resize()) {
        read_size();
        repaint();
    }
    if (tty_signals::take_continue()) {
        // Whatever the shell wrote while we were stopped is painted over, in our own terminal modes.
        program_modes();
        writer_->invalidate();
        repaint();
    }
}

void tty_terminal::suspend() {
    restore();
    tty_signals::stop_here();
    tty_signals::take_continue();  // the repaint below serves for the continue as well
    // The shell's modes may have changed meanwhile: they are what the terminal is given back with.
    tcgetattr(STDIN_FILENO, &shell_modes);
    take();
    repaint();
}

// ==== the screen =========================================================================================
// A resize or a continue repaints the cells last shown: the console's own, which live as long as it does.
void tty_terminal::repaint() {
    if (wanted_) show(*wanted_, cursor_col_, cursor_row_);
}

void tty_terminal::show(const scrn_char (&cells)[25][80], int cursor_col, int cursor_row) {
    wanted_ = &cells;
    cursor_col_ = cursor_col;
    cursor_row_ = cursor_row;
    if (!too_small_) {
        writer_->frame(cells, cursor_col, cursor_row);
    } else if (!notice_shown_) {
        writer_->notice(size_notice::lines(host_, rows_, cols_));
        notice_shown_ = true;
    }
    for (; pending_bells_ > 0; --pending_bells_) writer_->bell();
    flush();
}

void tty_terminal::flush() {
    write_all(writer_->bytes(), writer_->size());
    writer_->clear_bytes();
}

// ==== the program's run ==================================================================================
int run_full_screen(int (*program)()) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "telvanix: standard input and output must be a terminal\n");
        return 1;
    }
    static tty_terminal terminal;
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
        tty_terminal::restore();
        std::fprintf(stderr, "telvanix: %s\n", e.what());
        status = 1;
    }
    tty_terminal::restore();
    con::attach(nullptr);
    return status;
}
