// The signals of a full-screen run: every signal whose default would end the program, Ctrl+Z, a resize
// and a continue. Handlers only note the signal and wake the key wait through a pipe; the wait acts on
// what they noted. Only a crash is handled in its handler, since the program cannot go on.
#pragma once

namespace tty_signals {

// Installs the handlers. give_back runs in a crash's handler: it may use only async-signal-safe calls.
// A signal ignored by whoever started the program (nohup) stays ignored.
void install(void (*give_back)());

// The read end of the pipe the handlers write to, for the key wait's poll (-1 when there is none), and
// emptying it once the wait has woken.
int wake_fd();
void drain_wakes();

// What the handlers noted: the signal that ends the program (0 while none came), and whether a stop, a
// resize or a continue came since the last question (asking clears it).
int ending_signal();
bool take_stop();
bool take_resize();
bool take_continue();

// For a command that answers as it reads: SIGINT, SIGTERM and SIGHUP are only noted (ending_signal),
// without restart, so that a read or a write that waits returns and the command writes out what it has
// answered before it ends by the signal. One ignored by whoever started the command stays ignored. The
// second puts back what there was before.
void note_endings();
void stop_noting_endings();

// Ends the program by sig, as its default action would, with that signal's status.
[[noreturn]] void end_by(int sig);
// Stops the process as Ctrl+Z's default would; once continued, Ctrl+Z is caught again.
void stop_here();

}  // namespace tty_signals
