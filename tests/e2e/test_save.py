"""Saving a worksheet on a real terminal: names that are the program's own terminal are refused and the
screen stays whole; an existing file is replaced only after a yes."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Tmux, run_all  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
MENU_PROMPT = "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >"
SHEET_PROMPT = "PRESS:  <S> <N> <A> <O> <D> <V> <C> <T> <?> or <ENTER> for the MAIN MENU    < >"
SAVE_QUESTION = "DO YOU WANT TO SAVE THE SCREEN? <Y>es or <N>o? <"
REPLACE_QUESTION = "DO YOU WANT TO REPLACE THE EXISTING FILE? <Y>es or <N>o? <"
RESTART_QUESTION = "DO YOU REALLY WANT TO RESTART?  <Y>es or <N>o? < >"
NAME_PROMPT = "SAVE TO <DR:FILENAME.EXT>:"


def worksheet_with_a_value(t):
    """Worksheet 1 with the nominal power entered; the screen's rows 1 to 24 as they then stand."""
    t.wait_for(lambda l: l[24] == MENU_PROMPT, what="the menu")
    t.type("1")
    t.wait_for(lambda l: l[24] == SHEET_PROMPT, what="the worksheet")
    t.type("N")
    t.wait_for(lambda l: l[24].startswith("ENTER nominal power"), what="the entry")
    t.type("10")
    t.send("Enter")
    t.wait_for(lambda l: l[24] == SHEET_PROMPT and "10.000" in l[5], what="the value")
    return t.stable()[:24]


def start_save(t, name):
    t.send("Enter")
    t.wait_for(lambda l: l[24].startswith(SAVE_QUESTION), what="the save question")
    t.type("Y")
    t.wait_for(lambda l: l[24] == NAME_PROMPT, what="the name prompt")
    t.type(name)
    t.send("Enter")


def a_terminal_is_refused(name):
    with Tmux(PROGRAM) as t:
        before = worksheet_with_a_value(t)
        start_save(t, name)
        message = "!! CANNOT SAVE TO: %s !!" % name.ljust(24)
        lines = t.wait_for(lambda l: l[24] == message, what=repr(message))
        assert lines[:24] == before, "the worksheet is whole while the message stands"
        t.wait_for(lambda l: l[24] == RESTART_QUESTION, timeout=6, what="the restart question")
        lines = t.stable()
        assert lines[:24] == before, "\n".join(lines)


def an_existing_file_is_replaced_only_on_yes():
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "ws.txt")
        with open(path, "w") as f:
            f.write("kept")
        with Tmux(PROGRAM, cwd=d) as t:
            before = worksheet_with_a_value(t)
            start_save(t, "ws.txt")
            t.wait_for(lambda l: l[24].startswith(REPLACE_QUESTION), what="the replace question")
            assert t.cursor() == (59, 25), t.cursor()
            t.type("N")
            t.wait_for(lambda l: l[24] == NAME_PROMPT, what="the name prompt again")
            t.send("Enter")
            t.wait_for(lambda l: l[24] == RESTART_QUESTION, what="the restart question")
            with open(path) as f:
                assert f.read() == "kept"
            t.type("N")
            t.wait_for(lambda l: l[24] == SHEET_PROMPT, what="the worksheet again")
            start_save(t, "ws.txt")
            t.wait_for(lambda l: l[24].startswith(REPLACE_QUESTION), what="the replace question")
            t.type("Y")
            t.wait_for(lambda l: l[24] == RESTART_QUESTION, what="the restart question")
            with open(path, "rb") as f:
                saved = f.read()
            assert saved == b"".join(row.ljust(80).encode("ascii") + b"\r\n" for row in before), saved
            assert os.listdir(d) == ["ws.txt"], os.listdir(d)


if __name__ == "__main__":
    run_all([("the terminal's own name %s is refused" % name, a_terminal_is_refused, (name,))
             for name in ("/dev/tty", "/dev/stdout", "/proc/self/fd/0")] +
            [("an existing file is replaced only on yes", an_existing_file_is_replaced_only_on_yes, ())],
            workers=4)
