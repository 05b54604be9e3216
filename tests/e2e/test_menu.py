"""The menu as a user sees it in a real terminal, and the terminal given back on the way out."""
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check, PtyProgram, Tmux, attribute_rows, shell_quote  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
PROMPT = "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >"


def wrapped(workdir):
    """A shell that notes the terminal settings before and after the program, and its exit status."""
    script = os.path.join(workdir, "run.sh")
    with open(script, "w") as f:
        # Each file is moved into place whole, so the test never reads one half written.
        f.write("trap true INT; stty -g > before; %s; echo $? > status.tmp; mv status.tmp status;"
                " stty -g > after.tmp; mv after.tmp after; sleep 30\n" % shell_quote(PROGRAM))
    return ["sh", script]


def menu_shows_with_reverse_prompt():
    with Tmux(PROGRAM) as t:
        lines = t.wait_for(lambda l: l[24].startswith("SELECT"), what="the menu prompt")
        assert lines[0].startswith("TELVANIX  ++ Section 73.51  Determining AM operating power ++"), lines[0]
        assert lines[11].startswith("DETERMINE POWER BY:  <1> DIRECT METHOD"), lines[11]
        assert lines[14].strip() == "<2> DIRECT METHOD using RF CURERENT & RESISTANCE to", lines[14]
        assert lines[24] == PROMPT, repr(lines[24])
        assert t.cursor() == (78, 25), t.cursor()
        rows = attribute_rows(t.capture(True))
        assert all("reverse" in a for _, a in rows[24][:79]), "row 25 must be reverse video"
        assert not any("reverse" in a for _, a in rows[11]), "row 12 is normal video"


def v_shows_the_version_line():
    with Tmux(PROGRAM) as t:
        t.wait_for(lambda l: l[24] == PROMPT)
        t.send("v")
        t.wait_for(lambda l: l[24].startswith("TELVANIX  Rev."), timeout=2, what="the version line")
        t.wait_for(lambda l: l[24] == PROMPT, timeout=3, what="the prompt again")


def leaves_the_terminal_as_it_found_it(keys, want_status):
    with tempfile.TemporaryDirectory() as d:
        with Tmux(wrapped(d), cwd=d) as t:
            t.wait_for(lambda l: l[24] == PROMPT)
            for k in keys:
                t.send(k)
                time.sleep(0.1)
            deadline = time.time() + 5
            while not os.path.exists(os.path.join(d, "after")) and time.time() < deadline:
                time.sleep(0.05)
            before = open(os.path.join(d, "before")).read()
            after = open(os.path.join(d, "after")).read()
            status = open(os.path.join(d, "status")).read().strip()
            assert before == after, "stty before %s after %s" % (before, after)
            assert status == str(want_status), "exit status %s" % status
            assert t.pane("#{alternate_on}") == "0", "the alternate screen must be left"
            assert t.pane("#{cursor_flag}") == "1", "the cursor must be visible"


def quit_with_y_restores_the_terminal():
    leaves_the_terminal_as_it_found_it(["q", "y"], 0)


def ctrl_c_restores_the_terminal():
    leaves_the_terminal_as_it_found_it(["C-c"], 130)


def not_a_terminal_gives_one_line_and_status_1():
    import subprocess
    r = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=5)
    assert r.returncode == 1, r.returncode
    assert r.stdout == "", r.stdout
    assert len(r.stderr.strip().splitlines()) == 1, r.stderr


def unknown_key_sends_the_bell_alone():
    """In a real pseudo-terminal: the start rings once, and a key that changes nothing sends BEL only."""
    with PtyProgram(PROGRAM) as p:
        start = p.answer(1.0)
        assert start.count(b"\x07") == 1, "the start must ring once: %r" % start[-40:]
        # Ctrl+S and Ctrl+Q are keys too, not flow control: no output is held back after them.
        for key in (b"x", b"\x13", b"\x11"):
            p.write(key)
            answer = p.answer()
            assert answer == b"\x07", "%r must send the bell alone, sent %r" % (key, answer)


def stopped_and_continued_from_outside_repaints():
    """SIGSTOP and SIGCONT, not by Ctrl+Z: whatever was written over the screen meanwhile is painted over."""
    with PtyProgram(PROGRAM) as p:
        p.answer(1.0)
        os.kill(p.pid, signal.SIGSTOP)
        time.sleep(0.1)
        os.kill(p.pid, signal.SIGCONT)
        answer = p.answer()
        assert b"DETERMINE POWER BY:" in answer and b"SELECT OPERATING POWER METHOD" in answer, answer[:80]


if __name__ == "__main__":
    c = Check()
    for fn in (menu_shows_with_reverse_prompt, v_shows_the_version_line, quit_with_y_restores_the_terminal,
               ctrl_c_restores_the_terminal, not_a_terminal_gives_one_line_and_status_1,
               unknown_key_sends_the_bell_alone, stopped_and_continued_from_outside_repaints):
        c.run(fn)
    c.finish()
