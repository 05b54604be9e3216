#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <iterator>
#include <unistd.h>

namespace tty_signals {

namespace {

// ==== what a handler may touch ===========================================================================
volatile sig_atomic_t ending = 0;          // a signal that ends the program
volatile sig_atomic_t stop_requested = 0;  // SIGTSTP: give the terminal back and stop
volatile sig_atomic_t size_changed = 0;    // SIGWINCH
volatile sig_atomic_t continued = 0;       // SIGCONT: stopped from outside (SIGSTOP) and now going on
int wake_pipe[2] = {-1, -1};
pid_t own_pid = 0;
void (*give_back_on_crash)() = nullptr;

void wake() {
    int saved = errno;
    if (wake_pipe[1] >= 0) {
        char b = 1;
        [[maybe_unused]] ssize_t n = write(wake_pipe[1], &b, 1);
    }
    errno = saved;
}

void on_ending_signal(int sig) {
    ending = sig;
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
// A write beyond the file size limit raises SIGXFSZ; Linux sends it as from user space, by the writing
// process itself. That one is let pass, so that the write fails with EFBIG and the save says so. Sent by
// anyone else it ends the program, as every ending signal does.
void on_file_size(int sig, siginfo_t* info, void*) {
    const bool from_the_limit = info->si_code > 0 || (info->si_code == SI_USER && info->si_pid == own_pid);
    if (!from_the_limit) on_ending_signal(sig);
}
// A crash: the terminal is given back before the program dies, so the shell is usable again.
void on_crash(int sig) {
    if (give_back_on_crash) give_back_on_crash();
    signal(sig, SIG_DFL);
    raise(sig);
}

void catch_signal(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

void catch_file_size_limit() {
    struct sigaction action {};
    action.sa_sigaction = on_file_size;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGXFSZ, &action, nullptr);
}

bool ignored_from_the_start(int sig) {
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

bool is_crash(int sig) {
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP})
        if (s == sig) return true;
    return false;
}

// Signals whose default action does not end the program, or that it handles otherwise.
bool leaves_it_running(int sig) {
    for (int s : {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH, SIGPIPE})
        if (s == sig) return true;
    return false;
}

bool take(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

}  // namespace

// Every signal whose default ends the process gives the terminal back first. No restart: a blocked
// write returns, and the wait acts.
void install(void (*give_back)()) {
    give_back_on_crash = give_back;
    own_pid = getpid();
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        if (leaves_it_running(sig)) continue;
        if (is_crash(sig))
            catch_signal(sig, on_crash, 0);
        else if (ignored_from_the_start(sig))
            continue;
        else if (sig == SIGXFSZ)
            catch_file_size_limit();
        else
            catch_signal(sig, on_ending_signal, 0);  // fails harmlessly for the C library's own
    }
    catch_signal(SIGTSTP, on_stop, SA_RESTART);
    catch_signal(SIGWINCH, on_resize, SA_RESTART);
    catch_signal(SIGCONT, on_continue, SA_RESTART);
    signal(SIGPIPE, SIG_IGN);
}

namespace {
constexpr int command_endings[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction before_noting[std::size(command_endings)];
bool noting = false;
}  // namespace

void note_endings() {
    if (noting) return;
    noting = true;
    ending = 0;
    for (std::size_t k = 0; k < std::size(command_endings); ++k) {
        int sig = command_endings[k];
        sigaction(sig, nullptr, &before_noting[k]);
        if (before_noting[k].sa_handler != SIG_IGN) catch_signal(sig, on_ending_signal, 0);
    }
}

void stop_noting_endings() {
    if (!noting) return;
    noting = false;
    for (std::size_t k = 0; k < std::size(command_endings); ++k)
        sigaction(command_endings[k], &before_noting[k], nullptr);
}

int wake_fd() { return wake_pipe[0]; }

void drain_wakes() {
    char junk[64];
    while (read(wake_pipe[0], junk, sizeof junk) > 0) {}
}

int ending_signal() { return ending; }
bool take_stop() { return take(stop_requested); }
bool take_resize() { return take(size_changed); }
bool take_continue() { return take(continued); }

void end_by(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

void stop_here() {
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until the shell continues us
    catch_signal(SIGTSTP, on_stop, SA_RESTART);
}

}  // namespace tty_signals
