"""The information viewer in a real terminal: opened from the menu and from a worksheet, paged, searched,
and left with Esc, the screen before it coming back as it was."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check, Tmux, attribute_rows  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
MENU_PROMPT = "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >"
TITLE = "+++ Determining DIRECT/INDIRECT AM POWER +++"
STATUS = "\u2592PRESS:\u2592\u2592Home\u2592\u2592End\u2592\u2592PgUp\u2592\u2592PgDn\u2592\u2592\u2191\u2592\u2592\u2193" \
         "\u2592\u2592Alt_K=Key_Word\u2592\u2592Esc=Quit\u2592\u2592\u2592<\u2592>"
CONTINUE = "PRESS:\u2592Enter\u2592or\u2592Esc\u2592<\u2592>"


def status(counter):
    return lambda lines: lines[24] == counter + STATUS


def whole_screen(t):
    """Every cell with its attributes, and the cursor (SGR codes are parsed: tmux may end a row with
    resets that change nothing)."""
    return attribute_rows(t.capture(True)), t.cursor()


def open_viewer(t):
    t.send("?")
    lines = t.wait_for(status("LC:0000/0231"), what="the viewer's status row")
    shade = "\u2592" * 17
    assert lines[0] == shade + TITLE + "\u2592" * 19, repr(lines[0])
    assert t.cursor() == (79, 25), t.cursor()
    rows = attribute_rows(t.capture(True))
    assert all("reverse" in a for _, a in rows[24][:12]), "the counter is in reverse video"
    assert "blink" in rows[24][78][1] and "reverse" in rows[24][78][1], rows[24][78]
    assert not any("reverse" in a for _, a in rows[0]), "the title band is not reversed"


def page_search_and_leave(t, before):
    open_viewer(t)
    for _ in range(10):
        t.send("NPage")
    lines = t.wait_for(status("LC:0209/0231"), what="the last page")
    assert lines[22].startswith("measure its resistance & reactance).   ###"), lines[22]
    assert lines[23] == "", repr(lines[23])
    t.send("Home")
    t.wait_for(status("LC:0000/0231"), what="the first page")
    t.send("M-k")
    t.wait_for(lambda l: l[24].startswith("LC:0000/0231\u2592Key Word:"), what="the key word prompt")
    t.type("plate")
    t.send("Enter")
    lines = t.wait_for(lambda l: l[24].startswith("LC:0115/0231\u2592Key Word: plate   " + CONTINUE),
                       what="the first find")
    assert "Plate" in lines[1], lines[1]
    assert t.cursor() == (53, 25), t.cursor()
    t.send("Enter")
    t.wait_for(lambda l: l[24].startswith("LC:0116/0231"), what="the second find")
    t.send("Enter")
    t.wait_for(status("LC:0116/0231"), what="the end of the search")
    t.send("Escape")
    t.wait_for(lambda l: whole_screen(t) == before, what="the screen before")


def viewer_from_the_menu():
    with Tmux(PROGRAM) as t:
        t.wait_for(lambda l: l[24] == MENU_PROMPT)
        before = whole_screen(t)
        page_search_and_leave(t, before)


def viewer_from_a_worksheet():
    with Tmux(PROGRAM) as t:
        t.wait_for(lambda l: l[24] == MENU_PROMPT)
        t.send("1")
        t.wait_for(lambda l: "RF POWER METER" in l[3], what="worksheet 1")
        t.send("S")
        t.type("WXYZ")
        t.send("Enter")
        t.wait_for(lambda l: "WXYZ" in l[5], what="the station in its cell")
        before = whole_screen(t)
        page_search_and_leave(t, before)


def line_by_line_matches_page_by_page():
    """Down and Up scroll the page a row at a time; what they show must be what a whole repaint of the
    same top line shows."""
    with Tmux(PROGRAM) as t:
        t.wait_for(lambda l: l[24] == MENU_PROMPT)
        open_viewer(t)
        for key, counter in (("Down", "LC:0001/0231"), ("Down", "LC:0002/0231"), ("Down", "LC:0003/0231"),
                             ("Up", "LC:0002/0231")):
            t.send(key)
            t.wait_for(status(counter), what=counter)
        scrolled = whole_screen(t)
        t.send("End")
        t.wait_for(status("LC:0209/0231"), what="the last page")
        for _ in range(9):  # 209 - 9 x 23 = 2
            t.send("PPage")
        t.wait_for(status("LC:0002/0231"), what="line 2 on top again")
        assert whole_screen(t) == scrolled, "the scrolled page differs from the repainted one"


if __name__ == "__main__":
    c = Check()
    for fn in (viewer_from_the_menu, viewer_from_a_worksheet, line_by_line_matches_page_by_page):
        c.run(fn)
    c.finish()
