"""Driving the built program in a detached tmux session of 80 x 25, as a user would."""
import os
import re
import subprocess
import sys
import time
import uuid


class Tmux:
    """One private tmux server with one session running the program."""

    def __init__(self, program, width=80, height=25, env=None, term="xterm-256color", cwd=None):
        """program: the program's path, or a list of arguments (the first being the program)."""
        self.socket = "telvanix-e2e-" + uuid.uuid4().hex[:10]
        self.name = "t"
        full_env = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
        full_env.setdefault("LANG", "C.UTF-8")
        full_env.update(env or {})
        self.env = full_env
        cmd = ["new-session", "-d", "-x", str(width), "-y", str(height), "-s", self.name]
        if cwd:
            cmd += ["-c", cwd]
        inner = " ".join("%s=%s" % (k, shell_quote(v)) for k, v in (env or {}).items())
        argv = [program] if isinstance(program, str) else list(program)
        inner = ("env " + inner + " " if inner else "") + "TERM=%s %s" % (
            term, " ".join(shell_quote(a) for a in argv))
        self.tmux(*cmd, inner)
        self.tmux("set", "-t", self.name, "status", "off")
        self.tmux("set", "-s", "escape-time", "0")
        self.tmux("set", "-w", "-t", self.name, "window-size", "manual")
        self.tmux("set", "-w", "-t", self.name, "remain-on-exit", "on")
        self.tmux("set", "-w", "-t", self.name, "remain-on-exit-format", "")
        self.tmux("resize-window", "-t", self.name, "-x", str(width), "-y", str(height))

    def tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "-u", *args],
                           capture_output=True, text=True, env=self.env)
        if check and r.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def send(self, *keys):
        """Keys as tmux names them (Enter, Escape, PageDown, M-k) or literal text with literal=True."""
        self.tmux("send-keys", "-t", self.name, *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)

    def capture(self, attributes=False):
        args = ["capture-pane", "-p", "-t", self.name]
        if attributes:
            args.insert(1, "-e")
        return self.tmux(*args)

    def cursor(self):
        out = self.tmux("display", "-p", "-t", self.name, "#{cursor_x} #{cursor_y}")
        x, y = out.split()
        return int(x) + 1, int(y) + 1

    def lines(self):
        rows = self.capture().split("\n")
        rows = (rows + [""] * 25)[:25]
        return rows

    def stable(self, timeout=5.0):
        """Waits until two captures with the cursor, some 50 ms apart, agree; returns the lines."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            now = (self.capture(True), self.cursor())
            if now == last:
                return self.lines()
            last = now
            time.sleep(0.05)
        return self.lines()

    def wait_for(self, predicate, timeout=5.0, what="the screen"):
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.lines()
            if predicate(lines):
                return lines
            time.sleep(0.03)
        raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, "\n".join(self.lines())))

    def pane(self, fmt):
        return self.tmux("display", "-p", "-t", self.name, fmt).strip()

    def dead(self):
        return self.pane("#{pane_dead}") == "1"

    def exit_status(self, timeout=5.0):
        status = self.when_dead("#{pane_dead_status}", timeout)
        return int(status) if status else None

    def exit_signal(self, timeout=5.0):
        """The signal that ended the pane's program, or None."""
        sig = self.when_dead("#{pane_dead_signal}", timeout)
        return int(sig) if sig else None

    def when_dead(self, fmt, timeout):
        """A field of the dead pane, once the server has it."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.dead():
                value = self.pane(fmt)
                if value:
                    return value
                # Debian's tmux can miss the child's exit: remind the server.
                pid = self.pane("#{pid}")
                subprocess.run(["kill", "-CHLD", pid], check=False)
            time.sleep(0.05)
        return None

    def pid(self):
        return int(self.pane("#{pane_pid}"))

    def close(self):
        self.tmux("kill-server", check=False)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class PtyProgram:
    """The program alone in a pseudo-terminal of 80 x 25, to read the very bytes it writes (tmux would
    take the bell and redraw on its own)."""

    def __init__(self, program, term="xterm-256color", args=()):
        import fcntl
        import pty
        import struct
        import termios
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(TERM=term, LANG="C.UTF-8")
            os.execv(program, [program, *args])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def write(self, data):
        os.write(self.fd, data)

    def answer(self, quiet=0.3):
        """Bytes written until the program has been quiet for a while."""
        import select
        out = b""
        while True:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return out
            try:
                out += os.read(self.fd, 65536)
            except OSError:
                return out

    def close(self):
        import signal
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.fd)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def shell_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def attribute_rows(capture_e):
    """Parses capture-pane -pe output into rows of (char, frozenset of active SGR attributes).

    The SGR state runs on across lines, so the whole capture is walked once."""
    state = set()
    rows = []
    for line in capture_e.split("\n"):
        row = []
        pos = 0
        for m in SGR.finditer(line):
            for ch in line[pos:m.start()]:
                row.append((ch, frozenset(state)))
            codes = [int(c) if c else 0 for c in m.group(1).split(";")] if m.group(1) else [0]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    state.clear()
                elif c in (1, 4, 5, 7):
                    state.add({1: "bold", 4: "underline", 5: "blink", 7: "reverse"}[c])
                elif c in (22, 24, 25, 27):
                    state.discard({22: "bold", 24: "underline", 25: "blink", 27: "reverse"}[c])
                elif c in (38, 48):
                    # 38;5;n or 38;2;r;g;b
                    kind = "fg" if c == 38 else "bg"
                    state = {s for s in state if not s.startswith(kind)}
                    if i + 1 < len(codes) and codes[i + 1] == 5:
                        state.add("%s%d" % (kind, codes[i + 2]))
                        i += 2
                    elif i + 1 < len(codes) and codes[i + 1] == 2:
                        i += 4
                elif 30 <= c <= 37 or 90 <= c <= 97:
                    state = {s for s in state if not s.startswith("fg")}
                    state.add("fg%d" % (c - 30 if c < 90 else c - 90 + 8))
                elif c == 39:
                    state = {s for s in state if not s.startswith("fg")}
                elif 40 <= c <= 47 or 100 <= c <= 107:
                    state = {s for s in state if not s.startswith("bg")}
                    state.add("bg%d" % (c - 40 if c < 100 else c - 100 + 8))
                elif c == 49:
                    state = {s for s in state if not s.startswith("bg")}
                i += 1
            pos = m.end()
        for ch in line[pos:]:
            row.append((ch, frozenset(state)))
        rows.append(row)
    return rows




class Check:
    """A tiny test runner: each check prints its name and result; the exit status says whether all passed."""

    def __init__(self):
        self.failed = 0
        self.passed = 0

    def run(self, fn, *args):
        name = fn.__name__
        try:
            fn(*args)
            self.passed += 1
            print("ok   %s" % name)
        except Exception as e:  # noqa: BLE001 - every failure is reported the same way
            self.failed += 1
            print("FAIL %s: %s" % (name, e))

    def finish(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        sys.exit(1 if self.failed else 0)


def run_all(checks, workers=8):
    """Runs (name, fn, args) checks side by side (each has its own tmux server), reports them in order
    and exits with the result."""
    from concurrent.futures import ThreadPoolExecutor
    c = Check()
    with ThreadPoolExecutor(max_workers=workers) as pool:
        futures = [(name, pool.submit(fn, *args)) for name, fn, args in checks]
    for name, fut in futures:
        def report(fut=fut):
            fut.result()
        report.__name__ = name
        c.run(report)
    c.finish()
