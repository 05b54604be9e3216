"""The road of one determination typed as a user would: worksheet 1, the results, the saved file."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check, Tmux, attribute_rows  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
MENU_PROMPT = "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >"
SHEET_PROMPT = "PRESS:  <S> <N> <A> <O> <D> <V> <C> <T> <?> or <ENTER> for the MAIN MENU    < >"

DETERMINED = [
    "TELVANIX  ++ Section 73.51  Determining AM operating power ++  (c) KESTREL",
    "",
    "",
    " +++ DETERMINE OPERATING POWER by the DIRECT METHOD using an RF POWER METER +++ ",
    "",
    "<S>TATION: WQXR         <N>OMINAL POWER:   10.000 kW  [X] DA  [ ] NDA <A>NTENNA ",
    "+------------------------------------------------------------------------------+",
    "| <O>PERATNG POWER:    9.500 kW     BY POWER <D>EVICE:                         |",
    "+------------------------------------------------------------------------------+",
    "| INPUT <V>OLTAGE :   5000.0 Volts                                             |",
    "+------------------------------------------------------------------------------+",
    "| INPUT <C>URRENT :    2.000 Amperes                                           |",
    "+------------------------------------------------------------------------------+",
    "| DC INPUT POWER  =   10.000 kW                                                |",
    "+------------------------------------------------------------------------------+",
    "| DIRECT F factor =    0.950        FOR <T>RANSMITTER:                         |",
    "+------------------------------------------------------------------------------+",
    "",
    "+" * 80,
    "+ For a DA with a nominal power > 5 kW, the output power should be 5.3 percent +",
    "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be   10.530 kW       +",
    "+" * 80,
    "",
    "",
]


def at_prompt(t, prompt=SHEET_PROMPT):
    return t.wait_for(lambda l: l[24] == prompt, what=repr(prompt))


def entry(t, letter, value):
    t.type(letter)
    t.wait_for(lambda l: l[24].startswith("ENTER"), what="the entry prompt after " + letter)
    t.type(value)
    t.send("Enter")
    return at_prompt(t)


def leave_with_a_save(t, d, name):
    """Enter, yes to the save question, the name: the saved bytes, with the restart question waiting."""
    t.send("Enter")
    t.wait_for(lambda l: l[24] == "DO YOU WANT TO SAVE THE SCREEN? <Y>es or <N>o? < >", what="the save question")
    t.type("Y")
    t.wait_for(lambda l: l[24].startswith("SAVE TO <DR:FILENAME.EXT>:"), what="the name prompt")
    t.type(name)
    t.send("Enter")
    t.wait_for(lambda l: l[24] == "DO YOU REALLY WANT TO RESTART?  <Y>es or <N>o? < >", what="the restart question")
    with open(os.path.join(d, name), "rb") as f:
        return f.read()


def road_of_one_determination():
    with tempfile.TemporaryDirectory() as d:
        with Tmux(PROGRAM, cwd=d) as t:
            at_prompt(t, MENU_PROMPT)
            t.type("1")
            lines = at_prompt(t)
            assert lines[3].startswith(" +++ DETERMINE OPERATING POWER by the DIRECT METHOD"), lines[3]
            assert lines[13] == "| DC INPUT POWER  =          kW                                                |"
            entry(t, "S", "WQXR")
            entry(t, "N", "10")
            t.type("A")
            t.wait_for(lambda l: l[24] == "SELECT <D>A or <N>DA ANTENNA:", what="the antenna prompt")
            t.type("D")
            at_prompt(t)
            entry(t, "O", "9.5")
            entry(t, "V", "5000")
            entry(t, "C", "2")
            lines = t.stable()
            for r, want in enumerate(DETERMINED):
                assert lines[r] == want.rstrip(), "row %d: %r" % (r + 1, lines[r])
            assert t.cursor() == (78, 25), t.cursor()
            rows = attribute_rows(t.capture(True))
            value = rows[5][41:49]  # the nominal power cell, columns 42 to 49 of row 6
            assert "".join(c for c, _ in value) == "  10.000", value
            assert all("reverse" in a for _, a in value), "a value stands in reverse video"
            assert not any("reverse" in a for _, a in rows[18]), "the notice is normal video"

            saved = leave_with_a_save(t, d, "wqxr.txt")
            assert len(saved) == 1968, len(saved)
            want = b"".join(row.ljust(80).encode("ascii") + b"\r\n" for row in DETERMINED)
            assert saved == want, saved
            t.type("Y")
            at_prompt(t, MENU_PROMPT)

            # The values stay: the indirect worksheet finds the F of 0.950 at once.
            t.type("3")
            lines = t.wait_for(lambda l: l[24].startswith("PRESS:  <S> <N> <A> <D>"), what="worksheet 3")
            lines = t.stable()
            assert lines[7].startswith("| OPERATING POWER =    9.500 kW"), lines[7]
            assert lines[20].startswith("+ HIGHER.  Accordingly") and "10.530" in lines[20], lines[20]


def fifty_kw_directional_by_the_indirect_method():
    """A 50 kW DA station must run at 52.650 kW: its indirect determination is shown and saved, and the
    power-meter worksheet opened next shows the values it computes from."""
    indirect_prompt = "PRESS:  <S> <N> <A> <D> <V> <C> <F> <T> <?> or <ENTER> to return to MENU    < >"
    with tempfile.TemporaryDirectory() as d:
        with Tmux(PROGRAM, cwd=d) as t:
            at_prompt(t, MENU_PROMPT)
            t.type("3")
            at_prompt(t, indirect_prompt)
            for letter, value in (("N", "50"), ("V", "15000"), ("C", "4.1"), ("F", "0.85")):
                t.type(letter)
                t.wait_for(lambda l: l[24].startswith("ENTER"), what="the entry prompt after " + letter)
                t.type(value)
                t.send("Enter")
                at_prompt(t, indirect_prompt)
            t.type("A")
            t.wait_for(lambda l: l[24] == "SELECT <D>A or <N>DA ANTENNA:", what="the antenna prompt")
            t.type("D")
            at_prompt(t, indirect_prompt)
            lines = t.stable()
            # 15000 V x 4.1 A = 61.5 kW; x 0.85 = 52.275 kW; 50 kW x 1.053 = 52.650 kW.
            assert lines[7].startswith("| OPERATING POWER =   52.275 kW"), lines[7]
            assert lines[9].startswith("| INPUT <V>OLTAGE :  15000.0 Volts"), lines[9]
            assert lines[11].startswith("| INPUT <C>URRENT :    4.100 Amperes"), lines[11]
            assert lines[13].startswith("| DC INPUT POWER  =   61.500 kW"), lines[13]
            assert lines[15].startswith("|      <F> factor :    0.850"), lines[15]
            assert lines[20] == "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be   52.650 kW       +", lines[20]
            saved = leave_with_a_save(t, d, "da50.txt")
            assert len(saved) == 1968, len(saved)
            rows = [saved[i * 82:i * 82 + 80].decode("ascii").rstrip() for i in range(24)]
            assert rows[:24] == [line.rstrip() for line in lines[:24]], rows
            t.type("Y")
            at_prompt(t, MENU_PROMPT)

            t.type("1")
            at_prompt(t)
            lines = t.stable()
            assert lines[5].startswith("<S>TATION:              <N>OMINAL POWER:   50.000 kW  [X] DA"), lines[5]
            assert lines[7].startswith("| <O>PERATNG POWER:   52.275 kW"), lines[7]
            assert lines[15].startswith("| DIRECT F factor =    0.850"), lines[15]


def refused_number_comes_back():
    with Tmux(PROGRAM) as t:
        at_prompt(t, MENU_PROMPT)
        t.type("1")
        at_prompt(t)
        t.type("N")
        t.wait_for(lambda l: l[24] == "ENTER nominal power <kW>::", what="the nominal power prompt")
        assert t.cursor() == (28, 25), t.cursor()
        t.type("51")
        t.send("Enter")
        t.wait_for(lambda l: l[24] == "!!! DATA VALUE TOO BIG or too small !!!", timeout=2, what="the refusal")
        t.wait_for(lambda l: l[24] == "ENTER nominal power <kW>::", timeout=5, what="the prompt again")


def a_unit_is_read_as_the_command_line_reads_it():
    """15kV at the voltage prompt is 15000 V and 4100mA at the current prompt 4.1 A, as --voltage and
    --current read them; 15kW at the voltage prompt is refused, not taken as 15 V."""
    with Tmux(PROGRAM) as t:
        at_prompt(t, MENU_PROMPT)
        t.type("1")
        at_prompt(t)
        entry(t, "V", "15kV")
        lines = entry(t, "C", "4100mA")
        assert lines[9].startswith("| INPUT <V>OLTAGE :  15000.0 Volts"), lines[9]
        assert lines[11].startswith("| INPUT <C>URRENT :    4.100 Amperes"), lines[11]
        t.type("V")
        t.wait_for(lambda l: l[24] == "ENTER input voltage <volts>::", what="the voltage prompt")
        t.type("15kW")
        t.send("Enter")
        t.wait_for(lambda l: l[24] == "!!! DATA VALUE TOO BIG or too small !!!", timeout=2, what="the refusal")
        t.wait_for(lambda l: l[24] == "ENTER input voltage <volts>::", timeout=5, what="the prompt again")
        t.send("Escape")
        lines = at_prompt(t)
        assert lines[9].startswith("| INPUT <V>OLTAGE :          Volts"), lines[9]


def numbers_keep_the_decimal_point_in_any_locale():
    """A user whose locale writes numbers with a decimal comma types and reads them with a point, as
    the forms and the saved files have them."""
    import subprocess
    with tempfile.TemporaryDirectory() as locales:
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                              capture_output=True)
        assert made.returncode in (0, 1), made.stderr  # 1: written, with warnings
        env = {"LOCPATH": locales, "LC_ALL": "de_DE.UTF-8"}
        with Tmux(PROGRAM, env=env) as t:
            t.wait_for(lambda l: l[24] == MENU_PROMPT)
            t.send("1")
            at_prompt(t)
            entry(t, "N", "10.5")
            t.wait_for(lambda l: "<N>OMINAL POWER:   10.500 kW" in l[5], what="10.500 in the nominal power cell")


if __name__ == "__main__":
    c = Check()
    for fn in (road_of_one_determination, fifty_kw_directional_by_the_indirect_method, refused_number_comes_back,
               a_unit_is_read_as_the_command_line_reads_it, numbers_keep_the_decimal_point_in_any_locale):
        c.run(fn)
    c.finish()
