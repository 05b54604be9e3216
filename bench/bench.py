#!/usr/bin/env python3
"""How soon TELVANIX answers a key and how many bytes it sends, beside less and dialog.

Every program runs in a fresh pseudo-terminal of 80 x 25 (TERM=xterm-256color, LANG=C.UTF-8). The
harness types a fixed script of keys; after each key it reads the program's output until the line has
been quiet for --gap-ms (the quiet-gap rule, the same for every program). For each key it records:

  bytes    every byte the program wrote in answer, as a terminal on the far end of a link receives them
  latency  from the write of the key to the arrival of the last byte of the answer
  LB       the lower bound of bytes for the key: a small terminal emulator of its own (a VT100/xterm
           subset: CUP and the other cursor moves, SGR, EL/ED/ECH, insert/delete, REP, scroll regions,
           UTF-8) follows the output; the screens before and after the key are diffed and an ideal
           encoder writes only the changed cells: each changed cell's glyph (runs of one glyph as REP,
           a blank end of row as EL), the shortest SGR for each change of attribute, the fewest bytes of
           cursor motion between the runs (the cheapest of CUP, CHA, VPA, CUF/CUB/CUU/CUD, CR, LF, BS,
           or rewriting the unchanged cells in between), the move to the final cursor position, and one
           byte per bell. Where a key deliberately holds a frame on the screen (the version line, the
           flash of a found line) each held frame is a screen of its own and the bound is the sum of the
           steps. "LB scroll" also lets the encoder scroll the screen or a region once.

Peak memory is VmHWM of the program, read from /proc just before it is ended, and ru_maxrss from
os.wait4. ru_maxrss of a child forked from this harness also counts the pages of the Python process
that forked it (the kernel keeps the high-water mark across exec); the harness measures that floor by
exec-ing /bin/true the same way and prints it beside the figure.

Usage: bench.py [--runs N] [--gap-ms MS] [--json FILE] [--markdown FILE] [--no-peers] [--before OLD] PROGRAM
"""
import argparse
import fcntl
import json
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80

# ==== the terminal emulator ===============================================================================
# An attribute is (fg, bg, bold, dim, italic, underline, blink, reverse, invisible); colours are None for
# the terminal's own, or a colour number.
NORMAL = (None, None, False, False, False, False, False, False, False)
BLANK = (" ", NORMAL)

# SGR codes that switch each flag on and off, in the order of the attribute tuple (from index 2).
FLAG_ON = {2: "1", 3: "2", 4: "3", 5: "4", 6: "5", 7: "7", 8: "8"}
FLAG_OFF = {2: "22", 3: "22", 4: "23", 5: "24", 6: "25", 7: "27", 8: "28"}

# The DEC special graphics set, as far as ncurses uses it for line drawing.
DEC_GRAPHICS = dict(zip("`afgjklmnqtuvwx~", "◆▒°±┘┐┌└┼─├┤┴┬│·"))


class Screen:
    """The state of an xterm-like terminal: enough to follow what ncurses, less and dialog send."""

    def __init__(self, rows=ROWS):
        self.rows = rows
        self.main = self.blank_cells()
        self.cells = self.main
        self.row = self.col = 0
        self.pending_wrap = False
        self.attr = NORMAL
        self.top, self.bottom = 0, rows - 1
        self.insert_mode = False
        self.autowrap = True
        self.app_cursor = False
        self.cursor_visible = True
        self.graphics = False
        self.saved = (0, 0, NORMAL)
        self.last_glyph = " "
        self.bells = 0
        self.state = "ground"
        self.seq = ""
        self.utf8_need = 0
        self.utf8_bytes = b""

    def blank_cells(self):
        return [[BLANK] * COLS for _ in range(self.rows)]

    def snapshot(self):
        return ([row[:] for row in self.cells], self.row, self.col, self.cursor_visible)

    # ---- the byte stream ----
    def feed(self, data):
        for b in data:
            if self.utf8_need:
                if b & 0xC0 == 0x80:
                    self.utf8_bytes += bytes([b])
                    self.utf8_need -= 1
                    if not self.utf8_need:
                        self.text(self.utf8_bytes.decode("utf-8", "replace"))
                    continue
                self.utf8_need = 0
                self.text("\ufffd")
            if self.state != "ground":
                self.escape_byte(b)
            elif b == 0x1B:
                self.state, self.seq = "esc", ""
            elif b < 0x20 or b == 0x7F:
                self.control(b)
            elif b < 0x80:
                self.text(chr(b))
            elif b >= 0xC2:
                self.utf8_need = 1 if b < 0xE0 else 2 if b < 0xF0 else 3
                self.utf8_bytes = bytes([b])
            else:
                self.text("\ufffd")

    def escape_byte(self, b):
        c = chr(b)
        if self.state == "esc":
            if c == "[":
                self.state = "csi"
            elif c == "]":
                self.state = "osc"
            elif c in "()*+":
                self.state, self.seq = "charset", c
            elif c in "#%":
                self.state = "skip1"
            else:
                self.state = "ground"
                self.esc_final(c)
        elif self.state == "csi":
            if 0x40 <= b <= 0x7E:
                self.state = "ground"
                self.csi(self.seq, c)
            else:
                self.seq += c
        elif self.state == "osc":
            if b == 7:
                self.state = "ground"
            elif b == 0x1B:
                self.state = "osc_esc"
        elif self.state == "osc_esc":
            self.state = "ground" if c == "\\" else "osc"
        elif self.state == "charset":
            if self.seq == "(":
                self.graphics = c == "0"
            self.state = "ground"
        else:  # skip1
            self.state = "ground"

    def control(self, b):
        if b == 7:
            self.bells += 1
        elif b == 8:
            self.pending_wrap = False
            self.col = max(0, self.col - 1)
        elif b == 9:
            self.pending_wrap = False
            self.col = min(COLS - 1, (self.col // 8 + 1) * 8)
        elif b in (10, 11, 12):
            self.pending_wrap = False
            self.line_feed()
        elif b == 13:
            self.pending_wrap = False
            self.col = 0
        elif b == 0x0E:
            self.graphics = True
        elif b == 0x0F:
            self.graphics = False

    def esc_final(self, c):
        if c == "7":
            self.saved = (self.row, self.col, self.attr)
        elif c == "8":
            self.row, self.col, self.attr = self.saved
            self.pending_wrap = False
        elif c == "D":
            self.line_feed()
        elif c == "E":
            self.col = 0
            self.line_feed()
        elif c == "M":
            self.reverse_feed()
        elif c == "c":
            self.__init__(self.rows)
        # ESC = and ESC > (keypad modes), ESC H (tab set) and others change nothing shown.

    # ---- text ----
    def text(self, ch):
        if self.graphics:
            ch = DEC_GRAPHICS.get(ch, ch)
        if self.pending_wrap and self.autowrap:
            self.col = 0
            self.line_feed()
        self.pending_wrap = False
        line = self.cells[self.row]
        if self.insert_mode:
            line.insert(self.col, BLANK)
            del line[COLS]
        line[self.col] = (ch, self.attr)
        self.last_glyph = ch
        if self.col == COLS - 1:
            self.pending_wrap = True
        else:
            self.col += 1

    def line_feed(self):
        if self.row == self.bottom:
            self.scroll_up(1)
        elif self.row < self.rows - 1:
            self.row += 1

    def reverse_feed(self):
        if self.row == self.top:
            self.scroll_down(1)
        elif self.row > 0:
            self.row -= 1

    def scroll_up(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(n):
            del self.cells[top]
            self.cells.insert(self.bottom, [self.erased()] * COLS)

    def scroll_down(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(n):
            del self.cells[self.bottom]
            self.cells.insert(top, [self.erased()] * COLS)

    def erased(self):
        # Erasing fills with the current background (the terminal has back colour erase).
        return (" ", (None, self.attr[1]) + NORMAL[2:])

    # ---- control sequences ----
    def csi(self, seq, final):
        private = seq[:1] in ("?", ">", "=", "<", "!")
        body = seq[1:] if private else seq
        if any(ch not in "0123456789;:" for ch in body):
            return  # intermediate bytes (CSI ! p and the like): nothing shown changes
        params = [int(p) if p else None for p in re.split("[;:]", body)] if body else []

        def p(i, default=1):
            v = params[i] if i < len(params) else None
            return default if v is None or v == 0 and default == 1 else v

        if private:
            if seq[0] == "?" and final in "hl":
                self.private_mode([x for x in params if x is not None], final == "h")
            return
        self.pending_wrap = final in "m" and self.pending_wrap
        if final in "Hf":
            self.row = min(self.rows - 1, p(0) - 1)
            self.col = min(COLS - 1, p(1) - 1)
        elif final == "A":
            self.row = max(self.top if self.row >= self.top else 0, self.row - p(0))
        elif final in "Be":
            self.row = min(self.bottom if self.row <= self.bottom else self.rows - 1, self.row + p(0))
        elif final in "Ca":
            self.col = min(COLS - 1, self.col + p(0))
        elif final == "D":
            self.col = max(0, self.col - p(0))
        elif final in "G`":
            self.col = min(COLS - 1, p(0) - 1)
        elif final == "d":
            self.row = min(self.rows - 1, p(0) - 1)
        elif final == "K":
            self.erase_line(p(0, 0))
        elif final == "J":
            self.erase_display(p(0, 0))
        elif final == "X":
            line = self.cells[self.row]
            for c in range(self.col, min(COLS, self.col + p(0))):
                line[c] = self.erased()
        elif final == "@":
            line = self.cells[self.row]
            for _ in range(p(0)):
                line.insert(self.col, self.erased())
                del line[COLS]
        elif final == "P":
            line = self.cells[self.row]
            for _ in range(p(0)):
                del line[self.col]
                line.append(self.erased())
        elif final == "L":
            if self.top <= self.row <= self.bottom:
                self.scroll_down(p(0), top=self.row)
        elif final == "M":
            if self.top <= self.row <= self.bottom:
                self.scroll_up(p(0), top=self.row)
        elif final == "S":
            self.scroll_up(p(0))
        elif final == "T":
            self.scroll_down(p(0))
        elif final == "b":
            for _ in range(p(0)):
                self.text(self.last_glyph)
        elif final == "r":
            top, bottom = p(0) - 1, p(1, self.rows) - 1
            if bottom > self.rows - 1:
                bottom = self.rows - 1
            if top < bottom:
                self.top, self.bottom = top, bottom
                self.row = self.col = 0
        elif final == "m":
            self.sgr(params or [0])
        elif final in "hl" and 4 in params:
            self.insert_mode = final == "h"
        # t (window ops), n (reports), g (tabs), s/u and the rest change nothing shown.

    def private_mode(self, modes, on):
        for m in modes:
            if m == 1:
                self.app_cursor = on
            elif m == 7:
                self.autowrap = on
            elif m == 25:
                self.cursor_visible = on
            elif m in (47, 1047, 1049):
                if m == 1049 and on:
                    self.saved = (self.row, self.col, self.attr)
                self.cells = self.blank_cells() if on else self.main
                if m == 1049 and not on:
                    self.row, self.col, self.attr = self.saved

    def erase_line(self, mode):
        line = self.cells[self.row]
        span = {0: range(self.col, COLS), 1: range(0, self.col + 1), 2: range(COLS)}.get(mode, ())
        for c in span:
            line[c] = self.erased()

    def erase_display(self, mode):
        rows = {0: range(self.row + 1, self.rows), 1: range(0, self.row), 2: range(self.rows), 3: ()}.get(mode, ())
        if mode in (0, 1):
            self.erase_line(mode)
        for r in rows:
            self.cells[r] = [self.erased()] * COLS

    def sgr(self, params):
        a = list(self.attr)
        i = 0
        while i < len(params):
            v = params[i] or 0
            if v == 0:
                a = list(NORMAL)
            elif v in (1, 2, 3, 4, 5, 7, 8):
                a[{1: 2, 2: 3, 3: 4, 4: 5, 5: 6, 7: 7, 8: 8}[v]] = True
            elif v == 22:
                a[2] = a[3] = False
            elif v in (23, 24, 25, 27, 28):
                a[{23: 4, 24: 5, 25: 6, 27: 7, 28: 8}[v]] = False
            elif 30 <= v <= 37 or 90 <= v <= 97:
                a[0] = v - 30 if v < 90 else v - 82
            elif 40 <= v <= 47 or 100 <= v <= 107:
                a[1] = v - 40 if v < 100 else v - 92
            elif v == 39:
                a[0] = None
            elif v == 49:
                a[1] = None
            elif v in (38, 48):
                kind = params[i + 1] if i + 1 < len(params) else None
                if kind == 5 and i + 2 < len(params):
                    a[0 if v == 38 else 1] = params[i + 2]
                    i += 2
                elif kind == 2 and i + 4 < len(params):
                    a[0 if v == 38 else 1] = tuple(params[i + 2:i + 5])
                    i += 4
            i += 1
        self.attr = tuple(a)


def screen_text(snap):
    return ["".join(ch for ch, _ in row) for row in snap[0]]


# ==== the lower bound of bytes ============================================================================
def digits(n):
    return len(str(n))


def sgr_cost(frm, to):
    """The fewest bytes of one SGR sequence that turns attribute frm into attribute to."""
    if frm == to:
        return 0
    if to == NORMAL:
        return 3  # ESC [ m

    def colour(v, base):
        if v is None:
            return [str(base + 9)]
        if isinstance(v, tuple):
            return [str(base + 8), "2", *map(str, v)]
        if v < 8:
            return [str(base + v)]
        if v < 16:
            return [str(base + 60 + v - 8)]
        return [str(base + 8), "5", str(v)]

    def cost(params):
        return 3 + sum(len(x) for x in params) + max(0, len(params) - 1)

    delta = []
    if frm[0] != to[0]:
        delta += colour(to[0], 30)
    if frm[1] != to[1]:
        delta += colour(to[1], 40)
    flags_off = {FLAG_OFF[i] for i in range(2, 9) if frm[i] and not to[i]}
    delta += sorted(flags_off)
    # SGR 22 ends both bold and dim: switch back on the one that stays.
    delta += [FLAG_ON[i] for i in range(2, 9)
              if to[i] and (not frm[i] or (FLAG_OFF[i] in flags_off and i in (2, 3)))]
    fresh = [""]  # ESC [ ; ... m : the empty first parameter resets
    if to[0] is not None:
        fresh += colour(to[0], 30)
    if to[1] is not None:
        fresh += colour(to[1], 40)
    fresh += [FLAG_ON[i] for i in range(2, 9) if to[i]]
    return min(cost(delta), cost(fresh[1:]) + 1 if len(fresh) > 1 else 3)


def move_cost(fr, fc, tr, tc):
    """The fewest bytes of cursor motion from (fr, fc) to (tr, tc), 0-based."""
    if (fr, fc) == (tr, tc):
        return 0

    def horizontal(c_from, c_to):
        if c_from == c_to:
            return 0
        if c_to > c_from:
            n = c_to - c_from
            right = 3 if n == 1 else 3 + digits(n)
        else:
            n = c_from - c_to
            right = min(n, 3 + digits(n))  # BS each, or CUB n
        absolute = 3 if c_to == 0 else 3 + digits(c_to + 1)  # CHA (ESC [ G is column 1)
        cr = 1 + (0 if c_to == 0 else (3 if c_to == 1 else 3 + digits(c_to)))
        return min(right, absolute, cr)

    cup = 3 if (tr, tc) == (0, 0) else (3 + digits(tr + 1) + (0 if tc == 0 else 1 + digits(tc + 1)))
    cands = [cup]
    if tr == fr:
        cands.append(horizontal(fc, tc))
    else:
        n = abs(tr - fr)
        vertical = [3 + (0 if n == 1 else digits(n))]  # CUU/CUD
        if tr > fr:
            vertical.append(n)  # LF each (column kept: the program's output runs without ONLCR)
        vertical.append(3 + (0 if tr == 0 else digits(tr + 1)))  # VPA
        cands.append(min(vertical) + horizontal(fc, tc))
        if tr > fr:
            cands.append(1 + n + horizontal(0, tc))  # CR, LFs
    return min(cands)


def frame_cost(before, after, pen):
    """Bytes an ideal encoder needs to turn screen `before` into `after`, starting with attribute pen
    and the cursor where `before` has it. Returns (bytes, pen after)."""
    b_cells, r, c, b_vis = before
    a_cells, ar, ac, a_vis = after
    total = 0
    for row in range(len(a_cells)):
        new, old = a_cells[row], b_cells[row]
        changed = [col for col in range(COLS) if new[col] != old[col]]
        if not changed:
            continue
        col_i = 0
        while col_i < len(changed):
            target = changed[col_i]
            # A blank end of the row: EL (erases in the normal attribute here).
            if all(cell == BLANK for cell in new[target:]):
                move = move_cost(r, c, row, target)
                total += move + sgr_cost(pen, NORMAL) + 3
                pen = NORMAL
                r, c = row, target
                break
            # Get there: by a cursor motion, or by writing the unchanged cells in between again.
            move = move_cost(r, c, row, target)
            if r == row and c < target:
                rewrite, p = 0, pen
                for cell in new[c:target]:
                    rewrite += sgr_cost(p, cell[1]) + len(cell[0].encode())
                    p = cell[1]
                if rewrite < move:
                    move, pen = rewrite, p
            total += move
            r, c = row, target
            # Write the run of changed cells that starts here; a run of one glyph as REP.
            col = target
            while col < COLS and (new[col] != old[col]):
                glyph, attr = new[col]
                total += sgr_cost(pen, attr)
                pen = attr
                same = 1
                while col + same < COLS and new[col + same] == new[col] and new[col + same] != old[col + same]:
                    same += 1
                g = len(glyph.encode())
                total += min(same * g, g + (3 + digits(same - 1) if same > 1 else 0))
                col += same
            c = min(col, COLS - 1)
            while col_i < len(changed) and changed[col_i] < col:
                col_i += 1
    total += move_cost(r, c, ar, ac)
    if a_vis != b_vis:
        total += 6  # ESC [ ? 2 5 h / l
    return total, pen


def shifted(snap, top, bottom, k):
    """The screen after scrolling rows top..bottom up by k (down for k < 0), the new rows blank."""
    cells = [row[:] for row in snap[0]]
    region = cells[top:bottom + 1]
    blank = [[BLANK] * COLS for _ in range(abs(k))]
    region = region[k:] + blank if k > 0 else blank + region[:k]
    cells[top:bottom + 1] = region
    return (cells, snap[1], snap[2], snap[3])


def scroll_cost(top, bottom, k, rows):
    """Bytes of one scroll of rows top..bottom by k lines (then the cursor must be placed again)."""
    region = 0 if (top, bottom) == (0, rows - 1) else (3 + digits(top + 1) + 1 + digits(bottom + 1) + 3)
    n = abs(k)
    return region + 3 + (digits(n) if n > 1 else 0)  # DECSTBM, SU/SD n, DECSTBM reset


def lower_bound(frames, pen, bells, scroll=False):
    """The sum over the steps between the frames, plus one byte per bell."""
    total = bells
    rows = len(frames[0][0])
    for before, after in zip(frames, frames[1:]):
        best, new_pen = frame_cost(before, after, pen)
        if scroll:
            for top, bottom in ((0, rows - 1), (0, rows - 2), (1, rows - 2)):
                for k in (1, 2, 3, -1, -2, -3, 23, 24, -23, -24):
                    if abs(k) >= bottom - top:
                        continue
                    moved = shifted(before, top, bottom, k)
                    cost, p = frame_cost(moved, after, pen)
                    cost += scroll_cost(top, bottom, k, rows) + move_cost(0, 0, before[1], before[2])
                    if cost < best:
                        best, new_pen = cost, p
        total += best
        pen = new_pen
    return total


# ==== a program in a pseudo-terminal ======================================================================
def now():
    return time.perf_counter()


class Session:
    """One program started in a new pseudo-terminal of 80 x 25, with the emulator following it."""

    def __init__(self, argv, gap_ms, env_extra=None, cwd=None, rows=ROWS):
        self.gap = gap_ms / 1000.0
        self.screen = Screen(rows)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("LC_", "LESS", "DIALOG", "TMUX")) and k not in ("COLUMNS", "LINES")}
        env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                    "LESSHISTFILE": "-"})
        env.update(env_extra or {})
        self.started = now()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, COLS, 0, 0))
                if cwd:
                    os.chdir(cwd)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.alive = True
        self.rusage = None

    def read_answer(self, since, until=None, timeout=10.0):
        """Reads until the output has been quiet for the gap and `until`, if given, holds on the screen.
        Returns (bytes, seconds from `since` to the last byte, the screens held on the way). A pause of
        20 ms or more inside the answer ends a screen that the program holds (a frame of its own)."""
        count, last = 0, None
        held = []
        deadline = now() + timeout
        while True:
            satisfied = until is None or until(self.screen)
            if last is None:
                wait = self.gap if satisfied else deadline - now()
            else:
                wait = last + self.gap - now() if satisfied else deadline - now()
            wait = min(max(0.0, wait), max(0.0, deadline - now()))
            ready, _, _ = select.select([self.fd], [], [], wait)
            if ready:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    self.alive = False
                    break
                t = now()
                if last is not None and t - last >= 0.020:
                    held.append(self.screen.snapshot())
                count += len(data)
                self.screen.feed(data)
                last = t
                continue
            if now() >= deadline:
                break
            if satisfied and (last is None or now() - last >= self.gap):
                break
        return count, (None if last is None else last - since), held

    def start(self, until):
        count, seconds, _ = self.read_answer(self.started, until)
        return count, seconds

    def key(self, data, until=None, frames=False, scroll=False):
        """Types one key; returns its figures: bytes, latency, lower bound (and with scrolling)."""
        if callable(data):
            data = data(self.screen)
        before = self.screen.snapshot()
        pen = self.screen.attr
        bells = self.screen.bells
        t0 = now()
        os.write(self.fd, data)
        count, seconds, held = self.read_answer(t0, until)
        after = self.screen.snapshot()
        bells = self.screen.bells - bells
        steps = [before] + (held if frames else []) + [after]
        return {
            "bytes": count,
            "latency_ms": None if seconds is None else seconds * 1000.0,
            "lb": lower_bound(steps, pen, bells),
            "lb_scroll": lower_bound(steps, pen, bells, scroll=True) if scroll else None,
            "bells": bells,
        }

    def setup(self, *keys):
        """Keys that bring the program to the state a measurement starts from."""
        for k in keys:
            self.key(k)

    def peak_kib(self):
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def end(self):
        """Ends the program; returns (VmHWM KiB, ru_maxrss KiB)."""
        hwm = self.peak_kib()
        if self.alive:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = now() + 5
        while True:
            pid, _, ru = os.wait4(self.pid, os.WNOHANG)
            if pid:
                break
            try:
                os.read(self.fd, 65536)
            except OSError:
                time.sleep(0.01)
            if now() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                pid, _, ru = os.wait4(self.pid, 0)
                break
        os.close(self.fd)
        return hwm, ru.ru_maxrss


def fork_floor_kib():
    """ru_maxrss of /bin/true started the same way: the part of ru_maxrss that is this harness."""
    s = Session(["/bin/true"], 50)
    s.read_answer(s.started)
    s.alive = False
    return s.end()[1]


# ==== keys as an xterm sends them =========================================================================
def cursor_key(letter):
    """Arrow, Home and End keys follow the cursor-key mode the program has set."""
    return lambda screen: (b"\x1bO" if screen.app_cursor else b"\x1b[") + letter.encode()


DOWN, UP, HOME, END = cursor_key("B"), cursor_key("A"), cursor_key("H"), cursor_key("F")
PGDN, PGUP = b"\x1b[6~", b"\x1b[5~"
ENTER, ESC, ALT_K = b"\r", b"\x1b", b"\x1bk"


def row_has(row, text):
    return lambda screen: text in "".join(ch for ch, _ in screen.cells[row])


def screen_has(text):
    return lambda screen: any(text in "".join(ch for ch, _ in r) for r in screen.cells)


# ==== the scenarios =======================================================================================
MENU_PROMPT = "SELECT OPERATING POWER METHOD"
# The paging keys, in the order the viewer and less both take them: from the top a page down, a line
# down and up again, a page up to the top, the end and home again.
PAGING = [("viewer: PgDn", PGDN), ("viewer: Down", DOWN), ("viewer: Up", UP), ("viewer: PgUp", PGUP),
          ("viewer: End", END), ("viewer: Home", HOME)]
# Where both screens change alike: the whole page. (Down and Up also change the viewer's line counter.)
SAME_CHANGE = {"viewer: PgDn", "viewer: PgUp", "viewer: End", "viewer: Home"}
menu_ready = row_has(24, MENU_PROMPT)


def telvanix(binary, gap):
    return Session([binary], gap)


def run_telvanix(binary, args, record, peaks, viewer_text, worksheet, label="telvanix"):
    """One run of each scenario: a fresh program, the keys that lead to the state, the measured keys.
    label names the figures (another build of the program, measured beside it, has a label of its own)."""
    def scenario(name, body):
        s = telvanix(binary, args.gap_ms)
        count, seconds = s.start(menu_ready)
        record(label, "start to the first complete menu", {"bytes": count,
               "latency_ms": seconds * 1000.0, "lb": None, "lb_scroll": None})
        body(s)
        peaks.setdefault(label, []).append(s.end())

    def menu_keys(s):
        record(label, "menu: a key that is no command (bell only)", s.key(b"x"))
        record(label, "menu: V, the version line and back",
               s.key(b"V", until=menu_ready, frames=True))
        record(label, "menu: R, the restart question", s.key(b"R"))
        record(label, "menu: N to the restart question", s.key(b"N", until=menu_ready))

    scenario("menu", menu_keys)

    if worksheet:
        def field_keys(s):
            s.setup(b"1", b"O", b"9.5", ENTER, b"V", b"5000", ENTER, b"C", b"2", ENTER)
            record(label, "worksheet: N opens the entry", s.key(b"N"))
            record(label, "field entry: type one character", s.key(b"1"))
            s.setup(b"0")
            record(label, "worksheet: Enter stores N, recomputes", s.key(ENTER))
            record(label, "worksheet: a key that is no command", s.key(b"x"))

        scenario("worksheet", field_keys)

    if viewer_text:
        def viewer_keys(s):
            record(label, "viewer: open", s.key(b"?"))
            record(label, "viewer: Home at the top (no change)", s.key(HOME, scroll=True))
            record(label, "viewer: a key that is no command", s.key(b"x"))
            for name, key in PAGING:
                record(label, name, s.key(key, scroll=True))

        scenario("viewer", viewer_keys)

        def search_keys(s):
            s.setup(b"?")
            record(label, "search: Alt-K asks for the word", s.key(ALT_K))
            record(label, "search: type one character", s.key(b"p"))
            s.setup(b"l", b"a", b"t", b"e")
            record(label, "search: Enter finds the line",
                   s.key(ENTER, until=screen_has("Enter or Esc"), frames=True, scroll=True))

        scenario("search", search_keys)


def probe_viewer(binary, gap):
    """True once the viewer shows its text (until then it returns at once)."""
    s = telvanix(binary, gap)
    s.start(menu_ready)
    s.key(b"?")
    found = "LC:" in "".join(ch for ch, _ in s.screen.cells[24])
    s.end()
    return found


def probe_worksheet(binary, gap):
    s = telvanix(binary, gap)
    s.start(menu_ready)
    s.key(b"1")
    found = screen_has("PRESS:  <S> <N>")(s.screen)
    s.end()
    return found


def viewer_lines(binary, gap):
    """The viewer's text as it shows it, line by line (80 characters each), read off its pages."""
    s = telvanix(binary, gap)
    s.start(menu_ready)
    s.key(b"?")
    lines, top = {}, None
    while True:
        counter = re.match(r"LC:(\d{4})/(\d{4})", "".join(ch for ch, _ in s.screen.cells[24]))
        if not counter or int(counter.group(1)) == top:
            break
        top, end = int(counter.group(1)), int(counter.group(2))
        for i, row in enumerate(screen_text(s.screen.snapshot())[1:24]):
            lines[top + i] = row
        s.key(PGDN)
    s.end()
    return [lines[i] for i in sorted(lines)]


# The pager's files: the viewer's own 232 lines of 80 characters (blank-padded, as the viewer's text
# holds them), and the same lines without their trailing blanks, to show what the padding costs less.
def less_files(directory, lines):
    files = {}
    for label, text in (("less", [line.ljust(COLS) for line in lines]),
                        ("less-trim", [line.rstrip() for line in lines])):
        path = os.path.join(directory, label + ".txt")
        with open(path, "w") as f:
            f.write("\n".join(text) + "\n")
        files[label] = path
    return files


def run_less(args, record, peaks, files):
    """less in a terminal one row shorter: 23 lines of text and its prompt, so that it shows and pages
    exactly the lines the viewer shows between its title row and its status row."""
    for label, path in files.items():
        s = Session(["less", path], args.gap_ms, rows=ROWS - 1)
        count, seconds = s.start(lambda screen: screen.cells[-1][0][0] != " ")
        record(label, "start to the first page", {"bytes": count, "latency_ms": seconds * 1000.0,
                                                  "lb": None, "lb_scroll": None})
        for name, key in PAGING:
            record(label, name, s.key(key, scroll=True))
        peaks.setdefault(label, []).append(s.end())


def run_floor(args, record):
    """The harness's own round trip: cat echoing a key in a raw terminal, the least any program can take."""
    s = Session(["sh", "-c", "stty raw -echo; exec cat"], args.gap_ms)
    s.start(lambda screen: True)
    record(*ROUND_TRIP, s.key(DOWN))
    s.end()


def run_dialog(args, record, peaks):
    if not shutil.which("dialog"):
        print("dialog is not installed: its figures are missing (bench/run.sh installs it)", file=sys.stderr)
        return
    s = Session(["dialog", "--inputbox", "ENTER nominal power <kW>:", "8", "40"], args.gap_ms)
    count, seconds = s.start(screen_has("Cancel"))
    record("dialog", "start to the first complete box", {"bytes": count,
           "latency_ms": seconds * 1000.0, "lb": None, "lb_scroll": None})
    for ch in b"10.5":
        record("dialog", "field entry: type one character", s.key(bytes([ch])))
    peaks.setdefault("dialog", []).append(s.end())


# ==== the report ==========================================================================================
def stats(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def fmt(st, digits_after=0):
    if st is None:
        return "-"
    med, lo, hi = st
    f = "%%.%df" % digits_after
    if lo == hi:
        return f % med
    return (f + " (" + f + "-" + f + ")") % (med, lo, hi)


def summarise(results):
    table = {}
    for (prog, name), runs in results.items():
        table[(prog, name)] = {
            "runs": len(runs),
            "bytes": stats([r["bytes"] for r in runs]),
            "latency_ms": stats([r["latency_ms"] for r in runs]),
            "lb": stats([r["lb"] for r in runs]),
            "lb_scroll": stats([r["lb_scroll"] for r in runs]),
            "bells": stats([r.get("bells") for r in runs]),
        }
    return table


PEER_OF = dict({name: ("less", name) for name, _ in PAGING}, **{
    "field entry: type one character": ("dialog", "field entry: type one character"),
    "search: type one character": ("dialog", "field entry: type one character"),
    "start to the first complete menu": ("less", "start to the first page"),
})
# cat echoing a key: the least time the harness can measure for any program.
ROUND_TRIP = ("cat", "the harness's round trip (a key echoed)")
# The share of less's time that the viewer's keys and the start may take.
AHEAD_OF_LESS = 0.9


def median_of(row, key):
    return None if row.get(key) is None else row[key][0]


def targets(table, peaks):
    """Each target of the benchmark: (what, measured, limit, met)."""
    out = []
    for (prog, name), row in table.items():
        if prog != "telvanix" or row["bytes"] is None:
            continue
        med_bytes = row["bytes"][0]
        lb = median_of(row, "lb")
        if name in PEER_OF and PEER_OF[name][0] == "less" and lb is not None:
            # A paging key: within a tenth of the lower bound, scrolling allowed.
            bound = min(lb, median_of(row, "lb_scroll") or lb)
            out.append((name + ": bytes <= 1.1 x LB", med_bytes, 1.1 * bound, med_bytes <= 1.1 * bound))
        elif lb is not None:
            out.append((name + ": bytes <= 1.25 x LB", med_bytes, 1.25 * lb, med_bytes <= 1.25 * lb))
        if lb is not None and lb == median_of(row, "bells"):
            out.append((name + ": changes nothing, so the bell alone",
                        med_bytes, row["bells"][0], med_bytes == row["bells"][0]))
        peer = table.get(PEER_OF.get(name, (None, None)))
        if peer and peer["bytes"] is not None:
            if name in SAME_CHANGE:
                out.append((name + ": bytes <= less", med_bytes, peer["bytes"][0],
                            med_bytes <= peer["bytes"][0]))
            lat, peer_lat = median_of(row, "latency_ms"), median_of(peer, "latency_ms")
            if lat and peer_lat:
                share = AHEAD_OF_LESS if PEER_OF[name][0] == "less" else 1.0
                what = "%s: median ms <= %s%s" % (name, "" if share == 1.0 else "%.1f x " % share, PEER_OF[name][0])
                limit = share * peer_lat
                floor = median_of(table.get(ROUND_TRIP) or {}, "latency_ms")
                if floor and limit < floor:
                    # Below the harness's own round trip no program can be measured: the floor is the
                    # limit, and the key's work is judged by its instructions (instructions.py).
                    what = "%s: median ms <= the harness's round trip (%.1f x %s is below it)" % (
                        name, share, PEER_OF[name][0])
                    limit = floor
                out.append((what, round(lat, 2), round(limit, 2), lat <= limit))
    hwm = {prog: statistics.median([h for h, _ in ends if h is not None]) for prog, ends in peaks.items()}
    if "telvanix" in hwm:
        out.append(("peak memory (VmHWM) <= 8 MiB, KiB", hwm["telvanix"], 8192, hwm["telvanix"] <= 8192))
        if "less" in hwm:
            out.append(("peak memory (VmHWM) <= less, KiB", hwm["telvanix"], hwm["less"],
                        hwm["telvanix"] <= hwm["less"]))
    return out


def markdown(table, peaks, args):
    out = ["| program | key | bytes | lower bound | ms, median (min-max) |", "|---|---|---:|---:|---:|"]
    for (prog, name), row in table.items():
        lb = "" if row["lb"] is None else "%d" % row["lb"][0]
        out.append("| %s | %s | %s | %s | %s |" % (prog, name, fmt(row["bytes"]), lb,
                                                   fmt(row["latency_ms"], 2)))
    out.append("")
    out.append("| program | peak memory (VmHWM), KiB |")
    out.append("|---|---:|")
    for prog, ends in peaks.items():
        out.append("| %s | %s |" % (prog, fmt(stats([h for h, _ in ends if h is not None]))))
    out.append("")
    out.append("| target | measured | limit | met |")
    out.append("|---|---:|---:|---|")
    for what, measured, limit, met in targets(table, peaks):
        lim = "%.1f" % limit if isinstance(limit, float) else str(limit)
        out.append("| %s | %s | %s | %s |" % (what, measured, lim, "yes" if met else "**no**"))
    return "\n".join(out) + "\n"


def report(results, peaks, floor_kib, args):
    table = summarise(results)
    lines = []
    head = "%-9s %-44s %-18s %-14s %-7s %-22s" % ("program", "key", "bytes med (min-max)", "LB / LB scroll",
                                                   "x LB", "ms med (min-max)")
    lines.append(head)
    lines.append("-" * len(head))
    for (prog, name), row in table.items():
        lb = "-" if row["lb"] is None else "%d" % row["lb"][0]
        if row["lb_scroll"] is not None:
            lb += " / %d" % row["lb_scroll"][0]
        ratio = "-"
        if row["lb"] and row["bytes"]:
            ratio = "inf" if row["lb"][0] == 0 and row["bytes"][0] else (
                "%.2f" % (row["bytes"][0] / row["lb"][0]) if row["lb"][0] else "1.00")
        lines.append("%-9s %-44s %-18s %-14s %-7s %-22s" % (prog, name, fmt(row["bytes"]), lb, ratio,
                                                        fmt(row["latency_ms"], 2)))
    lines.append("")
    lines.append("peak memory, KiB (VmHWM of the program; ru_maxrss from wait4, of which %d KiB is the "
                 "forked harness):" % floor_kib)
    for prog, ends in peaks.items():
        hwm = [h for h, _ in ends if h is not None]
        ru = [r for _, r in ends]
        lines.append("  %-9s VmHWM %s   ru_maxrss %s" % (prog, fmt(stats(hwm)), fmt(stats(ru))))
    lines.append("")
    lines.append("targets (runs: %d each, quiet gap: %d ms):" % (args.runs, args.gap_ms))
    for what, measured, limit, met in targets(table, peaks):
        lim = "%.1f" % limit if isinstance(limit, float) else str(limit)
        lines.append("  %-4s %-66s %s vs %s" % ("ok" if met else "MISS", what, measured, lim))
    print("\n".join(lines))
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(markdown(table, peaks, args))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"runs": args.runs, "gap_ms": args.gap_ms, "fork_floor_kib": floor_kib,
                       "table": [{"program": p, "key": n, **row} for (p, n), row in table.items()],
                       "peaks": peaks,
                       "targets": targets(table, peaks)}, f, indent=1)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("program", help="the built telvanix binary")
    ap.add_argument("--runs", type=int, default=7, help="runs of each scenario (at least 5)")
    ap.add_argument("--gap-ms", type=int, default=150,
                    help="an answer has ended when no byte came for this long")
    ap.add_argument("--json", help="also write the figures to this file")
    ap.add_argument("--markdown", help="also write the table of figures to this file, as Markdown")
    ap.add_argument("--no-peers", action="store_true", help="measure telvanix alone")
    ap.add_argument("--before", metavar="PROGRAM",
                    help="another build of telvanix (an earlier one) measured in the same turns, as 'before'")
    args = ap.parse_args()
    if args.runs < 5:
        ap.error("--runs must be at least 5")
    binary = os.path.abspath(args.program)
    results, peaks = {}, {}

    def record(prog, name, figures):
        results.setdefault((prog, name), []).append(figures)

    floor_kib = fork_floor_kib()
    viewer = probe_viewer(binary, args.gap_ms)
    worksheet = probe_worksheet(binary, args.gap_ms)
    # The programs take turns run by run, so that a change of load on the machine touches them alike.
    with tempfile.TemporaryDirectory() as directory:
        files = {}
        if not args.no_peers:
            lines = viewer_lines(binary, args.gap_ms) if viewer else []
            if len(lines) != 232:
                print("note: the viewer shows %d lines, not 232" % len(lines), file=sys.stderr)
            if lines:
                files = less_files(directory, lines)
        for _ in range(args.runs):
            if not args.no_peers:
                run_less(args, record, peaks, files)
                run_dialog(args, record, peaks)
                run_floor(args, record)
            run_telvanix(binary, args, record, peaks, viewer, worksheet)
            if args.before:
                run_telvanix(os.path.abspath(args.before), args, record, peaks, viewer, worksheet, "before")
    if not viewer:
        print("note: the viewer shows no text yet; its scenarios were skipped", file=sys.stderr)
    if not worksheet:
        print("note: the worksheets are not there yet; their scenarios were skipped", file=sys.stderr)
    report(results, peaks, floor_kib, args)


if __name__ == "__main__":
    main()
