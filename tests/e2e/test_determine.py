"""`telvanix determine`, the built binary: the examples of its help run as shown, its record equals the one
saved at the real screen in tmux, a readings file goes through standard input, and the exit statuses."""
import os
import re
import resource
import select
import shlex
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check, Tmux  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
MENU_PROMPT = "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >"
SHEET_PROMPT = "PRESS:  <S> <N> <A> <O> <D> <V> <C> <T> <?> or <ENTER> for the MAIN MENU    < >"
ROAD = ["--method", "meter", "--nominal", "10", "--antenna", "da", "--power", "9.5", "--voltage", "5000",
        "--current", "2", "--station", "WQXR"]


def determine(*args, stdin=b"", cwd=None, stdout=subprocess.PIPE):
    return subprocess.run([PROGRAM, "determine", *args], input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          cwd=cwd, timeout=10)


def examples(help_text):
    """The example command lines of a help text, continuation lines joined."""
    lines = help_text.split("Examples:\n", 1)[1].splitlines()
    commands, current = [], ""
    for line in lines:
        if not line.startswith("      ") and not line.startswith("  telvanix"):
            break
        if line.strip().startswith("("):
            continue  # a note under an example
        current += line.strip()
        if current.endswith("\\"):
            current = current[:-1]
        else:
            commands.append(current)
            current = ""
    return commands


def the_examples_of_the_help_run_as_shown():
    own = subprocess.run([PROGRAM, "determine", "--help"], capture_output=True, text=True, timeout=5)
    top = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True, timeout=5)
    assert own.returncode == 0 and top.returncode == 0, (own, top)
    shown = examples(own.stdout)
    assert shown == examples(top.stdout), "telvanix --help shows the same examples"
    methods = {c.split("--method ")[1].split()[0] for c in shown}
    assert methods == {"meter", "rf", "indirect"}, shown
    assert any("--readings" in c for c in shown), shown
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "log.csv"), "w") as f:
            f.write("time,voltage,current,power\n2024-03-01 06:00,5000,2,9.5\n2024-03-01 06:05,5000,2.01,9.6\n")
        for command in shown:
            argv = shlex.split(command)
            assert argv[:2] == ["telvanix", "determine"], argv
            r = determine(*argv[2:], cwd=d)
            # A readings file ends with its line of counts, and nothing else is said.
            said = r.stderr.decode()
            assert r.returncode == 0 and r.stdout and (not said or said.endswith(" 0 refused\n") and said.count("\n") == 1), (command, r)
        assert os.path.getsize(os.path.join(d, "wxyz.txt")) == 1968


def the_record_equals_the_one_saved_at_the_screen():
    with tempfile.TemporaryDirectory() as d:
        with Tmux(PROGRAM, cwd=d) as t:
            t.wait_for(lambda l: l[24] == MENU_PROMPT, what="the menu")
            t.type("1")
            t.wait_for(lambda l: l[24] == SHEET_PROMPT, what="the worksheet")
            for letter, value in (("S", "WQXR"), ("N", "10"), ("A", "D"), ("O", "9.5"), ("V", "5000"), ("C", "2")):
                t.type(letter)
                t.wait_for(lambda l: l[24].startswith(("ENTER", "SELECT")), what="the entry after " + letter)
                t.type(value)
                if letter != "A":
                    t.send("Enter")
                t.wait_for(lambda l: l[24] == SHEET_PROMPT, what="the prompt after " + letter)
            t.send("Enter")
            t.wait_for(lambda l: l[24].startswith("DO YOU WANT TO SAVE THE SCREEN?"), what="the save question")
            t.type("Y")
            t.wait_for(lambda l: l[24].startswith("SAVE TO <DR:FILENAME.EXT>:"), what="the name prompt")
            t.type("screen.txt")
            t.send("Enter")
            t.wait_for(lambda l: l[24].startswith("DO YOU REALLY WANT TO RESTART?"), what="the restart question")
        r = determine(*ROAD, "--record", "command.txt", cwd=d)
        assert r.returncode == 0 and not r.stderr, r
        with open(os.path.join(d, "screen.txt"), "rb") as f:
            at_screen = f.read()
        with open(os.path.join(d, "command.txt"), "rb") as f:
            by_command = f.read()
        assert len(at_screen) == 1968, len(at_screen)
        assert by_command == at_screen, (by_command, at_screen)


def readings_through_standard_input():
    log = (b"time,voltage,current,power\r\n"
           b"06:00,5000,2,9.5\r\n"
           b"06:01,5000,2,9\r\n"
           b"06:02,5000,2,9,5\r\n")
    r = determine("--method", "meter", "--nominal", "10", "--antenna", "da", "--readings", "-", stdin=log)
    assert r.stdout == (b"time,voltage,current,power,dc_input_power_kw,f,f_above_0_99,authorized_power_kw,"
                        b"percent_of_authorized,within_tolerance\n"
                        b"06:00,5000,2,9.5,10.000,0.950,no,10.530,90.2,yes\n"
                        b"06:01,5000,2,9,10.000,0.900,no,10.530,85.5,no\n"), r.stdout
    assert r.stderr == (b"telvanix: standard input:4: 5 fields, the header has 4\n"
                        b"telvanix: 2 readings, 1 within, 1 outside, 0 missing, 0 off, 1 refused\n"), r.stderr
    assert r.returncode == 2, r.returncode


def exit_statuses():
    within = determine(*ROAD)
    assert within.returncode == 0 and b"percent of authorized power: 90.2 %\n" in within.stdout, within
    outside = determine(*ROAD[:7], "9", *ROAD[8:], "--format", "json")
    assert outside.returncode == 3 and b'"within_tolerance": false}' in outside.stdout, outside
    for args in ([], ["--power", "9.5kVA"], ROAD[:-4]):
        r = determine(*args)
        assert r.returncode == 2 and r.stdout == b"" and r.stderr.count(b"\n") == 1, (args, r)
        assert r.stderr.startswith(b"telvanix: "), r.stderr
    # A usage error: what was wrong, then the usage line.
    for args in (["--bogus"], ROAD + ["--current", "3"], ["--method"]):
        r = determine(*args)
        lines = r.stderr.splitlines()
        assert r.returncode == 2 and r.stdout == b"" and len(lines) == 2, (args, r)
        assert lines[0].startswith(b"telvanix: determine: ") and lines[1].startswith(b"usage: telvanix determine"), lines
    with open("/dev/full", "wb") as full:
        r = determine(*ROAD, stdout=full)
    assert r.returncode == 1 and r.stderr == b"telvanix: standard output: No space left on device\n", r


def live_input_is_answered_at_once():
    """A row that has come in is determined and its line written while the input pauses, as from
    tail -f; the output is a pipe, which the C library would buffer whole."""
    p = subprocess.Popen([PROGRAM, "determine", "--method", "meter", "--nominal", "10", "--antenna", "da",
                          "--readings", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        p.stdin.write(b"time,voltage,current,power\n06:00,5000,2,9.5\n")
        p.stdin.flush()
        ready, _, _ = select.select([p.stdout], [], [], 2)
        assert ready, "nothing written within 2 s of the row"
        got = b""
        deadline = time.monotonic() + 2
        while got.count(b"\n") < 2 and time.monotonic() < deadline:
            if select.select([p.stdout], [], [], 0.1)[0]:
                got += os.read(p.stdout.fileno(), 4096)
        assert got.endswith(b"06:00,5000,2,9.5,10.000,0.950,no,10.530,90.2,yes\n"), got
        # The next row, after the pause, as well.
        p.stdin.write(b"06:01,5000,2,9\n")
        p.stdin.flush()
        assert select.select([p.stdout], [], [], 2)[0], "the second row unanswered"
        assert os.read(p.stdout.fileno(), 4096) == b"06:01,5000,2,9,10.000,0.900,no,10.530,85.5,no\n"
        p.stdin.close()
        assert p.wait(timeout=5) == 3
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def no_file_size_room():
    """Under ulimit -f 0 the record fails with its reason and leaves nothing; standard output to a file
    past the limit fails too, with exit status 1 and a message."""
    def no_room():
        resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.RLIM_INFINITY))
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run([PROGRAM, "determine", *ROAD, "--record", "r.txt"], capture_output=True, cwd=d,
                           preexec_fn=no_room, timeout=10)
        assert r.returncode == 1 and r.stderr == (b"telvanix: --record r.txt: File too large "
                                                  b"(a file that was there is kept as it was)\n"), r
        assert os.listdir(d) == [], os.listdir(d)
        # The same for every command that writes to standard output.
        log = os.path.join(d, "log.csv")
        with open(log, "w") as f:
            f.write("time,voltage,current,power\n2025-01-19T09:30:00,5000,2,9.5\n")
        for args in (["determine", *ROAD], ["limits", "--nominal", "10", "--antenna", "da"],
                     ["profile", "--from", log]):
            with open(os.path.join(d, "out.txt"), "wb") as out:
                r = subprocess.run([PROGRAM, *args], stdout=out, stderr=subprocess.PIPE, preexec_fn=no_room,
                                   timeout=10)
            assert r.returncode == 1 and r.stderr == b"telvanix: standard output: File too large\n", (args, r)


def help_and_version_that_cannot_be_written_fail():
    for args in (["--help"], ["-V"], ["--version"], ["determine", "--help"], ["determine", "-h"]):
        with open("/dev/full", "wb") as full:
            r = subprocess.run([PROGRAM, *args], stdout=full, stderr=subprocess.PIPE, timeout=5)
        assert r.returncode == 1 and r.stderr == b"telvanix: standard output: No space left on device\n", (args, r)
        r = subprocess.run([PROGRAM, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=5,
                           preexec_fn=lambda: os.close(1))
        assert r.returncode == 1 and r.stderr == b"telvanix: standard output: Bad file descriptor\n", (args, r)


def the_readme_states_the_limits_of_the_help():
    """The README's block of the inputs' limits is the help's own lines."""
    readme = open(os.path.join(os.path.dirname(__file__), "..", "..", "README.md")).read()
    block = readme.split("<!-- determine --help: limits -->\n", 1)[1].split("<!-- end -->", 1)[0]
    shown = [line[4:] for line in block.splitlines() if line.strip()]
    helps = subprocess.run([PROGRAM, "determine", "--help"], capture_output=True, text=True, timeout=5).stdout
    assert len(shown) == 7, shown  # the nominal power and the six inputs
    for line in shown:
        assert line in helps.splitlines(), line



def the_man_page_states_the_limits_of_the_help():
    """Each input's limits among the man page's options of determine are the help's, and the
    worksheets' keys give the same figures."""
    page = open(os.path.join(os.path.dirname(__file__), "..", "..", "doc", "telvanix.1")).read()
    man = page.split("\n.SH DETERMINE\n", 1)[1].split("\n.SS Options\n", 1)[1].split("\n.SS ", 1)[0].splitlines()
    keys = page.split("\n.SS Worksheets\n", 1)[1].split("\n.SS ", 1)[0]
    helps = subprocess.run([PROGRAM, "determine", "--help"], capture_output=True, text=True, timeout=5).stdout
    limits = {}
    for line in helps.splitlines():
        m = re.match(r"\s+(--[a-z-]+) \S+\s+.*?([0-9.]+ to [0-9.]+(?: [a-zA-Z]+)?)$", line)
        if m:
            limits[m.group(1)] = m.group(2)
    assert len(limits) == 7, limits  # the nominal power and the six inputs
    for option, limit in limits.items():
        heading = ".BI " + option.replace("-", "\\-") + " "
        at = next((i for i, line in enumerate(man) if line.startswith(heading)), None)
        assert at is not None, option
        assert limit in man[at + 1], (option, limit, man[at + 1])
        # The worksheets' keys name the same limits, in words of their own.
        figures = re.match(r"[0-9.]+ to [0-9.]+", limit).group(0)
        assert re.search(r"(?<![0-9.])" + re.escape(figures) + r"(?![0-9])", keys), (option, limit)


if __name__ == "__main__":
    c = Check()
    for fn in (the_examples_of_the_help_run_as_shown, the_record_equals_the_one_saved_at_the_screen,
               readings_through_standard_input, exit_statuses, live_input_is_answered_at_once, no_file_size_room,
               help_and_version_that_cannot_be_written_fail, the_readme_states_the_limits_of_the_help,
               the_man_page_states_the_limits_of_the_help):
        c.run(fn)
    c.finish()
