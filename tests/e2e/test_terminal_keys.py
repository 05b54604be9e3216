"""Keys as terminals really send them, glyphs and attributes, for each terminal type, in tmux."""
import curses
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Tmux, attribute_rows, run_all  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
# The probe on the real terminal layer, built next to the tests (see terminal_probe.cpp).
PROBE = os.path.join(os.path.dirname(PROGRAM), "tests", "terminal_probe")
FULL_SCREEN_TERMS = ["xterm-256color", "screen-256color", "tmux-256color", "linux", "vt100", "vt220"]
MONOCHROME_TERMS = {"vt100", "vt220"}

HOME, UP, PGUP, LEFT, RIGHT, END, DOWN, PGDN, INS, DEL = 71, 72, 73, 75, 77, 79, 80, 81, 82, 83
F = {n: 58 + n for n in range(1, 11)}
F.update({11: 133, 12: 134})

# The forms of xterm, tmux/screen, the Linux console and rxvt, whatever TERM says.
COMMON_FORMS = [
    ("\x1b[1~", HOME), ("\x1b[H", HOME), ("\x1bOH", HOME), ("\x1b[7~", HOME),
    ("\x1b[4~", END), ("\x1b[F", END), ("\x1bOF", END), ("\x1b[8~", END),
    ("\x1b[5~", PGUP), ("\x1b[6~", PGDN), ("\x1b[2~", INS), ("\x1b[3~", DEL),
    ("\x1b[A", UP), ("\x1b[B", DOWN), ("\x1b[C", RIGHT), ("\x1b[D", LEFT),
    ("\x1bOA", UP), ("\x1bOB", DOWN), ("\x1bOC", RIGHT), ("\x1bOD", LEFT),
    ("\x1bOP", F[1]), ("\x1bOQ", F[2]), ("\x1bOR", F[3]), ("\x1bOS", F[4]),
    ("\x1b[11~", F[1]), ("\x1b[[A", F[1]), ("\x1b[[E", F[5]), ("\x1b[15~", F[5]), ("\x1b[17~", F[6]),
    ("\x1b[18~", F[7]), ("\x1b[19~", F[8]), ("\x1b[20~", F[9]), ("\x1b[21~", F[10]),
    ("\x1b[23~", F[11]), ("\x1b[24~", F[12]),
]
TERMINFO_KEYS = [("khome", HOME), ("kend", END), ("kpp", PGUP), ("knp", PGDN), ("kich1", INS), ("kdch1", DEL),
                 ("kcuu1", UP), ("kcud1", DOWN), ("kcub1", LEFT), ("kcuf1", RIGHT)] + \
                [("kf%d" % n, F[n]) for n in range(1, 13)]


def terminfo_forms(term):
    """The key strings TERM's own description names."""
    curses.setupterm(term, sys.stdout.fileno() if sys.stdout.isatty() else os.open(os.devnull, os.O_WRONLY))
    forms = []
    for cap, scan in TERMINFO_KEYS:
        s = curses.tigetstr(cap)
        if s and s.startswith(b"\x1b"):
            forms.append((s.decode("latin-1"), scan))
    return forms


def send_bytes(t, text):
    t.send("-H", *("%02x" % b for b in text.encode("utf-8")))


class KeyProbe:
    """The probe in its key mode: each group of keys ends with "." and shows as "GROUP n: codes"."""

    def __init__(self, t):
        self.t = t
        self.groups = 0
        t.wait_for(lambda l: l[0] == "KEYS", what="the probe")

    def codes_of(self, text, separately=False):
        if separately:
            for part in text:
                send_bytes(self.t, part)
                time.sleep(0.06)
        else:
            send_bytes(self.t, text)
        send_bytes(self.t, ".")
        self.groups += 1
        head = "GROUP %d:" % self.groups
        lines = self.t.wait_for(lambda l: l[2].startswith(head), what=head)
        return [int(c) for c in lines[2][len(head):].split()]


def keys_of_every_form(term):
    with Tmux([PROBE, "keys"], term=term) as t:
        p = KeyProbe(t)
        forms = COMMON_FORMS + terminfo_forms(term)
        for seq, scan in forms:
            got = p.codes_of(seq)
            assert got == [0, scan], "%s: %r gave %s, not [0, %d]" % (term, seq, got, scan)
        # Eight at a time, back to back as fast as a paste: each still one key.
        for i in range(0, len(forms), 8):
            chunk = forms[i:i + 8]
            got = p.codes_of("".join(s for s, _ in chunk))
            want = [c for _, scan in chunk for c in (0, scan)]
            assert got == want, "%s: %r back to back gave %s" % (term, [s for s, _ in chunk], got)


def alt_esc_and_plain_keys(term):
    with Tmux([PROBE, "keys"], term=term) as t:
        p = KeyProbe(t)
        cases = [
            ("\x1bk", [0, 37]),            # Alt+K as the terminal sends it: Esc k
            ("\x1bK", [0, 37]),
            ("\x1b" "1", [0, 120]),
            ("\r", [13]), ("\n", [10]), ("\x7f", [8]), ("\x08", [8]), ("aZ~", [97, 90, 126]),
            ("\x1b[1;5A", []),             # Ctrl+Up: no code of its own, dropped whole
            ("\xe9", [0x82]),              # é as two UTF-8 bytes: one code from 128 up
            ("\u20ac", [0xFE]),            # € has no code page 437 byte: still one code from 128 up
        ]
        for text, want in cases:
            got = p.codes_of(text)
            assert got == want, "%s: %r gave %s, not %s" % (term, text, got, want)
        # Esc, then k a little later: two keys, not Alt+K.
        got = p.codes_of(["\x1b", "k"], separately=True)
        assert got == [27, 107], "%s: Esc then k gave %s" % (term, got)


def alt_k_in_its_8_bit_meta_form(locale, raw, term="xterm-256color"):
    """A stock xterm's Alt+K with Meta as the eighth bit: 0xEB, in a UTF-8 locale the character U+00EB."""
    with Tmux(["env", "LC_ALL=" + locale, PROBE, "keys"], term=term) as t:
        KeyProbe(t)
        t.send("-H", *("%02x" % b for b in raw + b"."))
        lines = t.wait_for(lambda l: l[2].startswith("GROUP 1:"), what="the group")
        got = [int(c) for c in lines[2][len("GROUP 1:"):].split()]
        assert got == [0, 37], "%s: %s gave %s, not Alt+K" % (locale, raw.hex(" "), got)


def a_long_paste_arrives_key_by_key():
    # No "." in it: that ends a group of the probe.
    text = "".join("LINE %04d KESTREL 73,51 the quick brown fox; " % i for i in range(60)) + "END"
    with Tmux([PROBE, "keys"]) as t:
        KeyProbe(t)
        t.type(text)
        want_tail = "TAIL " + text[-70:]
        lines = t.wait_for(lambda l: l[4] == want_tail, timeout=10, what="the end of the paste")
        assert lines[3] == "COUNT %d" % len(text), lines[3]


def a_paste_into_a_field_is_taken_as_typed():
    """A pasted station name, with a Backspace (127) and characters outside ASCII in it, all in one write."""
    with Tmux(PROGRAM) as t:
        t.wait_for(lambda l: l[24].startswith("SELECT"))
        t.send("1")
        t.wait_for(lambda l: l[24].startswith("PRESS:"), what="worksheet 1")
        t.send("s")
        t.wait_for(lambda l: l[24].startswith("ENTER station call letters"), what="the entry")
        time.sleep(0.1)
        t.type("W1AX\x7fW \u00e9\u20acKESTREL\r")
        lines = t.wait_for(lambda l: l[24].startswith("PRESS:"), what="the worksheet prompt again")
        assert lines[5].startswith("<S>TATION: W1AW KESTREL "), lines[5]


def esc_alone_answers_at_once():
    with Tmux(PROGRAM) as t:
        t.wait_for(lambda l: l[24].startswith("SELECT"))
        start = time.time()
        t.send("Escape")
        t.wait_for(lambda l: l[24].startswith("DO YOU REALLY WANT TO QUIT"), timeout=2, what="the quit question")
        took = time.time() - start
        # 25 ms of escape time plus tmux's own round trips; a terminal's default of a second would show.
        assert took < 0.25, "Esc took %.0f ms" % (took * 1000)


ACS = {"a": "\u2592"}  # the line-drawing letter the probe uses


def rendered_rows(capture_e):
    """Rows as the outer terminal would show them: line-drawing cells (between SO and SI) as glyphs."""
    rows, acs = [], False
    for row in attribute_rows(capture_e):
        shown = []
        for ch, attrs in row:
            if ch == "\x0e":
                acs = True
            elif ch == "\x0f":
                acs = False
            else:
                shown.append((ACS.get(ch, "?") if acs else ch, attrs))
        rows.append(shown)
    return rows


def glyphs_and_attributes(term, locale, no_color=False):
    cmd = ["env", "LC_ALL=" + locale] + (["NO_COLOR=1"] if no_color else []) + [PROBE, "screen"]
    with Tmux(cmd, term=term) as t:
        lines = t.wait_for(lambda l: l[2].startswith("MODE"), what="the probe's screen")
        rows = rendered_rows(t.capture(True))
        band = "".join(c for c, _ in rows[0][:6])
        # Without UTF-8 the arrows are never the line-drawing ones, which screen's and tmux's descriptions
        # claim although the terminal outside them may lack them.
        want_band = "\u2592\u2592\u2191\u2592\u2193\u2592" if locale.endswith("UTF-8") else "\u2592\u2592^\u2592v\u2592"
        assert band == want_band, "%s %s: %r" % (term, locale, band)
        assert rows[0][7] == ("\u2592", frozenset({"blink", "reverse"})), (term, locale, rows[0][7])
        mono = term in MONOCHROME_TERMS or no_color
        attrs = {c: a for c, a in rows[1] if c != " "}
        want = {"N": set(), "R": {"reverse"}, "U": {"underline"} if mono else {"fg4"},
                "F": {"blink", "reverse"}, "B": {"bold"}, "K": {"blink"}}
        got = {c: set(a) for c, a in attrs.items()}
        assert got == want, "%s %s: %s" % (term, locale, got)
        assert lines[2] == ("MODE 7" if mono else "MODE 3"), "%s: %s" % (term, lines[2])


def viewer_keys_in_the_program(term):
    """The real viewer: End, PgUp, Home and Alt+K as the terminal sends them."""
    with Tmux(PROGRAM, term=term) as t:
        t.wait_for(lambda l: l[24].startswith("SELECT"))
        t.send("?")
        t.wait_for(lambda l: l[24].startswith("LC:0000/"), what="the viewer")
        for seq, counter in (("\x1b[4~", "LC:0209/"), ("\x1b[5~", "LC:0186/"), ("\x1bOH", "LC:0000/"),
                             ("\x1b[8~", "LC:0209/"), ("\x1b[7~", "LC:0000/"), ("\x1b[6~", "LC:0023/")):
            send_bytes(t, seq)
            t.wait_for(lambda l: l[24].startswith(counter), what="%r to give %s" % (seq, counter))
        send_bytes(t, "\x1bk")
        t.wait_for(lambda l: "Key Word:" in l[24], what="the key word prompt")




if __name__ == "__main__":
    checks = []
    for term in FULL_SCREEN_TERMS:
        checks.append(("keys_of_every_form[%s]" % term, keys_of_every_form, (term,)))
        checks.append(("alt_esc_and_plain_keys[%s]" % term, alt_esc_and_plain_keys, (term,)))
        checks.append(("viewer_keys_in_the_program[%s]" % term, viewer_keys_in_the_program, (term,)))
        for locale in ("C.UTF-8", "C"):
            checks.append(("glyphs_and_attributes[%s,%s]" % (term, locale), glyphs_and_attributes, (term, locale)))
    checks.append(("glyphs_and_attributes[screen,C]", glyphs_and_attributes, ("screen", "C")))
    checks.append(("alt_k_in_its_8_bit_meta_form[C]", alt_k_in_its_8_bit_meta_form, ("C", b"\xeb")))
    checks.append(("alt_k_in_its_8_bit_meta_form[C.UTF-8]", alt_k_in_its_8_bit_meta_form, ("C.UTF-8", b"\xc3\xab")))
    checks.append(("glyphs_and_attributes[NO_COLOR]", glyphs_and_attributes, ("xterm-256color", "C.UTF-8", True)))
    checks.append(("a_long_paste_arrives_key_by_key", a_long_paste_arrives_key_by_key, ()))
    checks.append(("a_paste_into_a_field_is_taken_as_typed", a_paste_into_a_field_is_taken_as_typed, ()))
    checks.append(("esc_alone_answers_at_once", esc_alone_answers_at_once, ()))
    run_all(checks)
