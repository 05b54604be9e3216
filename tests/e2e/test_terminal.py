"""The program's life in a real terminal: every way out, a terminal that goes away, suspend, resize, the
command line and terminals it cannot use."""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import PtyProgram, Tmux, attribute_rows, run_all, shell_quote  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
PROBE = os.path.join(os.path.dirname(PROGRAM), "tests", "terminal_probe")
MENU_PROMPT = "SELECT OPERATING POWER METHOD"
TERMS = ["xterm-256color", "screen-256color", "tmux-256color", "linux", "vt100", "vt220"]


def menu_up(t):
    return t.wait_for(lambda l: l[24].startswith(MENU_PROMPT), what="the menu prompt")


def program_pid(t):
    """The program's own process: the child of the pane's shell, or the pane's process itself."""
    out = subprocess.run(["pgrep", "-P", str(t.pid())], capture_output=True, text=True).stdout.split()
    return int(out[0]) if out else t.pid()


def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def screen(t):
    """What the pane shows: text with attributes, cell by cell, and the cursor."""
    return attribute_rows(t.capture(True)), t.cursor()


# ==== every way out gives the terminal back =============================================================
def way_out(argv, term, ready, leave, want_status, want_on_screen=None):
    """Runs argv in a shell that notes `stty -g` before and after and the exit status; ready(lines) says
    the program is up, leave(t, pid) makes it end."""
    with tempfile.TemporaryDirectory() as d:
        script = os.path.join(d, "run.sh")
        with open(script, "w") as f:
            f.write("trap true INT; stty -g > before; %s; echo $? > status.tmp; stty -g > after;"
                    " mv status.tmp status; sleep 30\n" % " ".join(shell_quote(a) for a in argv))
        with Tmux(["sh", script], cwd=d, term=term) as t:
            t.wait_for(ready, what="the program")
            leave(t, program_pid(t))
            deadline = time.time() + 5
            while not os.path.exists(os.path.join(d, "status")) and time.time() < deadline:
                time.sleep(0.02)
            assert os.path.exists(os.path.join(d, "status")), "the program did not end"
            status = open(os.path.join(d, "status")).read().strip()
            assert status == str(want_status), "exit status %s, not %s" % (status, want_status)
            before, after = (open(os.path.join(d, n)).read() for n in ("before", "after"))
            assert before == after, "stty before %s after %s" % (before, after)
            assert t.pane("#{alternate_on}") == "0", "the alternate screen is still on"
            assert t.pane("#{cursor_flag}") == "1", "the cursor is hidden"
            if want_on_screen:
                text = "\n".join(t.lines())
                assert want_on_screen in text, "%r is not on the shell's screen:\n%s" % (want_on_screen, text)


def keys(*names):
    def send(t, pid):
        for k in names:
            t.send(k)
            time.sleep(0.1)
    return send


def signal_of(sig):
    return lambda t, pid: os.kill(pid, sig)


def in_menu(lines):
    return lines[24].startswith(MENU_PROMPT)


def probe_ready(lines):
    return "AT THE NEXT KEY" in lines[0]


WAYS_OUT = [
    ("quit_question", [PROGRAM], in_menu, keys("q", "y"), 0, None),
    ("ctrl_c", [PROGRAM], in_menu, keys("C-c"), 128 + signal.SIGINT, None),
    ("sigterm", [PROGRAM], in_menu, signal_of(signal.SIGTERM), 128 + signal.SIGTERM, None),
    ("sighup", [PROGRAM], in_menu, signal_of(signal.SIGHUP), 128 + signal.SIGHUP, None),
    ("sigquit", [PROGRAM], in_menu, signal_of(signal.SIGQUIT), 128 + signal.SIGQUIT, None),
    ("crash", [PROGRAM], in_menu, signal_of(signal.SIGSEGV), 128 + signal.SIGSEGV, None),
] + [
    # Every other signal whose default ends a process: the terminal is given back first, then the
    # program ends with that signal's status. (A file size limit's own SIGXFSZ does not end it: below.)
    (sig.name.lower(), [PROGRAM], in_menu, signal_of(sig), 128 + sig, None)
    for sig in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF,
                signal.SIGXCPU, signal.SIGXFSZ, signal.SIGSYS, signal.SIGTRAP, signal.SIGPWR,
                signal.SIGRTMIN)
] + [
    ("exception", [PROBE, "throw"], probe_ready, keys("x"), 1, "the probe fails on purpose"),
    # The assertion's message, held while the program owned the screen, shows on the shell's screen.
    ("assertion", [PROBE, "assert"], probe_ready, keys("x"), 128 + signal.SIGABRT, "Assertion"),
]


# ==== xterm's metaSendsEscape ============================================================================
META_SENDS_ESCAPE_ON, META_SENDS_ESCAPE_OFF = b"\x1b[?1036h", b"\x1b[?1036l"


def meta_sends_escape_is_asked_for_and_given_back(leave):
    """Mode 1036 is set with the first screen, and reset on the way out, after its last setting."""
    with PtyProgram(PROGRAM) as p:
        start = p.answer(quiet=0.5)
        assert META_SENDS_ESCAPE_ON in start and b"SELECT" in start, "no mode 1036 at the start: %r" % start[:200]
        assert META_SENDS_ESCAPE_OFF not in start
        leave(p)
        end = p.answer(quiet=0.5)
        assert META_SENDS_ESCAPE_OFF in end, "mode 1036 left on: %r" % end
        assert META_SENDS_ESCAPE_ON not in end.split(META_SENDS_ESCAPE_OFF)[-1], "set again after the reset"


def by_the_quit_question(p):
    p.write(b"q")
    p.answer()
    p.write(b"y")


def by_sigterm(p):
    os.kill(p.pid, signal.SIGTERM)


def by_ctrl_z(p):
    """Ctrl+Z gives the terminal back and the continue takes it again: off, then on again. (With no shell
    to take the stop, the kernel may drop it and the program goes on at once; the bytes are the same.)"""
    os.kill(p.pid, signal.SIGTSTP)
    stopped = p.answer(quiet=0.5)
    os.kill(p.pid, signal.SIGCONT)
    both = stopped + p.answer(quiet=0.5)
    assert META_SENDS_ESCAPE_OFF in both, "stopped with mode 1036 on: %r" % both
    assert META_SENDS_ESCAPE_ON in both.split(META_SENDS_ESCAPE_OFF, 1)[1], "taken again without mode 1036"
    by_sigterm(p)


# ==== flow control and the file size limit ================================================================
def ctrl_s_is_a_key_and_typing_still_answers():
    """Ctrl+S stops no output: it is a key like any other (the bell at the menu), and so is Ctrl+Q."""
    with Tmux(PROGRAM) as t:
        menu_up(t)
        t.send("C-s")
        t.send("1")
        t.wait_for(lambda l: "<N>OMINAL POWER" in "".join(l), timeout=2, what="worksheet 1 after Ctrl+S")
        t.send("C-q")
        t.send("n")
        t.wait_for(lambda l: l[24].startswith("ENTER nominal power"), timeout=2, what="the entry after Ctrl+Q")


def a_file_size_limit_fails_the_save_not_the_program():
    """Under `ulimit -f 1` the write past the limit fails with the device error; the program goes on."""
    with tempfile.TemporaryDirectory() as d:
        with Tmux(["sh", "-c", "ulimit -f 1; exec %s" % shell_quote(PROGRAM)], cwd=d) as t:
            menu_up(t)
            t.send("1")
            t.wait_for(lambda l: l[24].startswith("PRESS:"), what="worksheet 1")
            t.send("Enter")
            t.wait_for(lambda l: l[24].startswith("DO YOU WANT TO SAVE THE SCREEN?"), what="the save question")
            t.send("y")
            t.wait_for(lambda l: l[24].startswith("SAVE TO"), what="the name prompt")
            t.type("big.txt")
            t.send("Enter")
            t.wait_for(lambda l: any("FILE/DEVICE ERROR" in x for x in l), what="the device error")
            assert not t.dead(), "the program ended"
            assert os.listdir(d) == [], "a failed save leaves no file behind: %r" % os.listdir(d)


# ==== a terminal that goes away ===========================================================================
def a_closed_pane_ends_it_at_once():
    with Tmux(PROGRAM) as t:
        menu_up(t)
        pid = program_pid(t)
        ticks = cpu_ticks(pid)
        t.tmux("kill-pane", "-t", t.name, check=False)
        deadline = time.time() + 1
        while os.path.exists("/proc/%d" % pid) and open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[0] != "Z":
            assert time.time() < deadline, "still running a second after the pane closed"
            time.sleep(0.01)
        assert not os.path.exists("/proc/%d" % pid) or cpu_ticks(pid) - ticks <= 2, "it spun"


def end_of_input_ends_it_without_a_hangup_signal():
    """The pty closes while SIGHUP is blocked: the read says the terminal is gone, and the program ends."""
    pid, fd = pty.fork()
    if pid == 0:
        signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGHUP])
        os.environ["TERM"] = "xterm-256color"
        os.execv(PROGRAM, [PROGRAM])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    try:
        seen, deadline = b"", time.time() + 5
        while b"SELECT" not in seen and time.time() < deadline:
            if select.select([fd], [], [], 0.1)[0]:
                seen += os.read(fd, 65536)
        assert b"SELECT" in seen, "the menu never came"
        os.close(fd)
        deadline = time.time() + 1
        while True:
            done, status, usage = os.wait4(pid, os.WNOHANG)
            if done:
                break
            assert time.time() < deadline, "still running a second after the terminal closed"
            time.sleep(0.01)
        assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1, "status %r" % status
        assert usage.ru_utime + usage.ru_stime < 0.5, "it spun: %r" % usage
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass


# ==== suspend and resume ==================================================================================
def ctrl_z_then_fg_brings_the_screen_back():
    with Tmux(["bash", "--norc", "--noprofile", "-i"], env={"PS1": "$ "}) as t:
        t.wait_for(lambda l: l[0].startswith("$"), what="the shell")
        t.type(shell_quote(PROGRAM) + "\r")
        menu_up(t)
        t.send("q")  # a question on row 25, the cursor between its brackets
        t.wait_for(lambda l: l[24].startswith("DO YOU REALLY WANT TO QUIT"))
        t.stable()
        before = screen(t)
        t.send("C-z")
        t.wait_for(lambda l: any("Stopped" in x for x in l), what="the shell's note of the stop")
        assert t.pane("#{alternate_on}") == "0", "the shell's screen is not back"
        t.type("fg\r")
        t.wait_for(lambda l: l[24].startswith("DO YOU REALLY WANT TO QUIT"), what="the screen again")
        t.stable()
        assert screen(t) == before, "the screen came back different"
        t.send("y")
        t.wait_for(lambda l: sum(x.startswith("$") for x in l) >= 3, what="the shell after quitting")


# ==== resize ==============================================================================================
def resize(t, width, height):
    t.tmux("resize-window", "-t", t.name, "-x", str(width), "-y", str(height))


def too_small_shows_a_notice_and_growing_back_redraws_exactly():
    with Tmux(PROGRAM) as t:
        menu_up(t)
        t.send("1")  # worksheet 1; N starts the entry of the nominal power
        t.wait_for(lambda l: "<N>OMINAL POWER" in "".join(l), what="worksheet 1")
        t.send("n")
        t.wait_for(lambda l: l[24].startswith("ENTER nominal power"), what="the entry")
        t.type("1")
        t.wait_for(lambda l: l[24].endswith(" 1"), what="the 1 typed")
        t.stable()
        mid_entry = screen(t)
        for width, height in ((79, 25), (80, 24), (40, 10)):
            resize(t, width, height)
            size = "this terminal is %d x %d" % (width, height)
            lines = t.wait_for(lambda l: l[0].startswith("TELVANIX needs 80 x 25") and size in " ".join(l),
                               what="the notice at %d x %d" % (width, height))
            assert all(len(x) < width for x in lines), "a notice line wraps: %r" % lines
        t.type("2")  # typed while too small: kept
        resize(t, 80, 25)
        t.wait_for(lambda l: l[24].startswith("ENTER nominal power"), what="the entry again")
        t.stable()
        rows, cursor = screen(t)
        want_rows, want_cursor = mid_entry
        assert cursor == (want_cursor[0] + 1, want_cursor[1]), "cursor %s" % (cursor,)
        assert rows[:24] == want_rows[:24], "rows 1 to 24 came back different"
        assert "".join(c for c, _ in rows[24]).rstrip().endswith(" 12"), rows[24]
        t.send("Enter")
        t.wait_for(lambda l: "12.000" in l[5], what="the value 12 in its cell")


def notice_lines(t):
    return [x for x in t.capture().split("\n")[:24] if x.strip()]


def the_notice_says_how_to_get_25_rows_here_and_how_to_leave():
    # Inside tmux (TMUX is set in the pane), in screen (STY) and in a plain xterm (neither).
    for env_prefix, says in (([], "tmux set status off"), (["env", "-u", "TMUX", "STY=1.pts-0.host"], ":height 25 80"),
                             (["env", "-u", "TMUX"], "xterm -geometry 80x25")):
        with Tmux(env_prefix + [PROGRAM], height=24) as t:
            t.wait_for(lambda l: "80 x 25" in l[0], what="the notice")
            lines = notice_lines(t)
            text = " ".join(lines)
            assert lines[0] == "TELVANIX needs 80 x 25; this terminal is 80 x 24. Ctrl+C leaves.", lines
            assert says in text, "%s: %r" % (env_prefix, lines)


def under_the_notice_keys_wait_and_ctrl_c_leaves():
    with tempfile.TemporaryDirectory() as d:
        status = os.path.join(d, "status")
        with Tmux(["sh", "-c", "%s; echo $? > status; sleep 30" % shell_quote(PROGRAM)], cwd=d, height=24) as t:
            t.wait_for(lambda l: "80 x 25" in l[0], what="the notice")
            t.type("qy")  # the menu's quit question and its yes: they act only once the screen is back
            time.sleep(0.3)
            assert not os.path.exists(status), "keys typed under the notice acted"
            resize(t, 80, 25)
            # The shell creates the file before it writes the status into it: wait for the line.
            deadline = time.time() + 5
            while not (os.path.exists(status) and open(status).read().endswith("\n")) and time.time() < deadline:
                time.sleep(0.02)
            assert os.path.exists(status), "the keys typed meanwhile were not kept"
            assert open(status).read().strip() == "0", repr(open(status).read())
    with Tmux(PROGRAM, height=24) as t:
        t.wait_for(lambda l: "80 x 25" in l[0], what="the notice")
        t.send("C-c")
        assert t.exit_signal() == int(signal.SIGINT), t.exit_signal()


def a_larger_terminal_shows_the_screen_top_left():
    with Tmux(PROGRAM, width=100, height=30) as t:
        lines = menu_up(t)
        assert lines[0].startswith("TELVANIX  ++"), lines[0]
        assert t.cursor() == (78, 25), t.cursor()
        rows = t.capture().split("\n")
        assert all(r == "" for r in rows[25:30] if r is not None), rows[25:]


# ==== terminals it cannot use, and the command line =====================================================
def dumb_terminal_gives_one_error_line_and_status_1():
    with tempfile.TemporaryDirectory() as d:
        with Tmux(["sh", "-c", "%s 2>err; echo $? > status; sleep 30" % shell_quote(PROGRAM)], cwd=d, term="dumb") as t:
            deadline = time.time() + 5
            while not os.path.exists(os.path.join(d, "status")) and time.time() < deadline:
                time.sleep(0.02)
            assert open(os.path.join(d, "status")).read().strip() == "1"
            err = open(os.path.join(d, "err")).read()
            assert len(err.splitlines()) == 1 and "cursor" in err, repr(err)
            assert all(not x.strip() for x in t.lines()), "it drew on a dumb terminal"


def not_a_terminal_gives_one_error_line_and_status_1():
    r = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=5)
    assert (r.returncode, r.stdout) == (1, ""), (r.returncode, r.stdout)
    assert len(r.stderr.splitlines()) == 1, r.stderr


def command_line():
    version = subprocess.run([PROGRAM, "--version"], capture_output=True, text=True, timeout=5)
    assert (version.returncode, version.stderr) == (0, ""), version
    assert version.stdout.startswith("TELVANIX  Rev. ") and version.stdout.count("\n") == 1, version.stdout
    helps = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True, timeout=5)
    assert helps.returncode == 0 and helps.stdout.startswith("usage: telvanix") and not helps.stderr, helps
    assert "\x1b" not in helps.stdout + version.stdout, "the screen was touched"
    # A usage error names what was wrong, then the usage line.
    for args, named in ((["-x"], "unknown option -x"), (["--help", "--version"], "unexpected argument --version"),
                        (["file"], "unknown command file"), (["--versio"], "unknown option --versio"),
                        ([""], "unknown command "), (["-\x1b[2J"], "unknown option -\\x1b[2J")):
        r = subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=5)
        assert r.returncode == 2 and r.stdout == "", (args, r)
        assert r.stderr.splitlines() == ["telvanix: " + named, "usage: telvanix [--help | --version | determine|review|limits|profile OPTIONS]"], (args, r.stderr)
    for short, long in (("-h", "--help"), ("-V", "--version")):
        a, b = (subprocess.run([PROGRAM, o], capture_output=True, timeout=5) for o in (short, long))
        assert a.returncode == 0 and a.stdout == b.stdout, (short, a, b)


def help_and_version_in_a_terminal_leave_the_screen_alone():
    with Tmux(["sh", "-c", "%s --version; sleep 30" % shell_quote(PROGRAM)]) as t:
        lines = t.wait_for(lambda l: l[0].startswith("TELVANIX  Rev."), what="the version line")
        assert t.pane("#{alternate_on}") == "0"
        assert not any(x.strip() for x in lines[1:]), lines




if __name__ == "__main__":
    checks = []
    for name, argv, ready, leave, status, on_screen in WAYS_OUT:
        for term in TERMS if name in ("quit_question", "ctrl_c", "sighup") else TERMS[:1]:
            checks.append(("way_out[%s,%s]" % (name, term), way_out, (argv, term, ready, leave, status, on_screen)))
    for fn in (ctrl_s_is_a_key_and_typing_still_answers, a_file_size_limit_fails_the_save_not_the_program,
               a_closed_pane_ends_it_at_once, end_of_input_ends_it_without_a_hangup_signal,
               ctrl_z_then_fg_brings_the_screen_back, too_small_shows_a_notice_and_growing_back_redraws_exactly,
               a_larger_terminal_shows_the_screen_top_left, the_notice_says_how_to_get_25_rows_here_and_how_to_leave,
               under_the_notice_keys_wait_and_ctrl_c_leaves, dumb_terminal_gives_one_error_line_and_status_1,
               not_a_terminal_gives_one_error_line_and_status_1, command_line,
               help_and_version_in_a_terminal_leave_the_screen_alone):
        checks.append((fn.__name__, fn, ()))
    for leave in (by_the_quit_question, by_sigterm, by_ctrl_z):
        checks.append(("meta_sends_escape_is_asked_for_and_given_back[%s]" % leave.__name__,
                       meta_sends_escape_is_asked_for_and_given_back, (leave,)))
    run_all(checks)
