#!/usr/bin/env python3
"""Instructions per paging key, telvanix beside less on the same text, counted by callgrind.

Instruction counts repeat from run to run whatever else the machine does, where sub-millisecond times do
not: they show how much of a key's answer is the program's own work. Each program runs under
`valgrind --tool=callgrind` in a pseudo-terminal (TERM=xterm-256color, C.UTF-8) twice: once opened and
closed, once with N presses of the key in between; the difference over N is the count per key. less
pages the viewer's own lines (read off the viewer's pages, as bench.py does) in a terminal of 80 x 24,
so that both show the same 23 lines.

Usage: instructions.py [--presses N] PROGRAM
"""
import argparse
import glob
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import fcntl
import time

sys.path.insert(0, os.path.dirname(__file__))
import bench  # noqa: E402

KEYS = (("Down", b"\x1b[B"), ("Up", b"\x1b[A"), ("PgDn", b"\x1b[6~"), ("PgUp", b"\x1b[5~"))


def instructions(argv, rows, before, key, presses, after, out):
    """The program's total instructions: started, the keys before, the key pressed, the keys after."""
    for f in glob.glob(out + ".*"):
        os.remove(f)
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", LESSHISTFILE="-")
        os.execvp("valgrind", ["valgrind", "--tool=callgrind", "-q", "--callgrind-out-file=" + out + ".%p"] + argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))

    def settle(seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if select.select([fd], [], [], 0.05)[0]:
                try:
                    os.read(fd, 65536)
                except OSError:
                    return

    settle(3)
    for k in before:
        os.write(fd, k)
        settle(1)
    for _ in range(presses):
        os.write(fd, key)
        settle(0.25)
    for k in after:
        os.write(fd, k)
        settle(0.5)
    settle(2)
    os.waitpid(pid, 0)
    os.close(fd)
    with open(glob.glob(out + ".*")[0]) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise RuntimeError("callgrind wrote no total")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--presses", type=int, default=40)
    parser.add_argument("program")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    with tempfile.TemporaryDirectory() as d:
        text = os.path.join(d, "viewer.txt")
        with open(text, "w") as f:
            f.write("\n".join(line.ljust(80) for line in bench.viewer_lines(program, 150)) + "\n")
        out = os.path.join(d, "cg")
        # The last page first for Up and PgUp, so that every press moves.
        starts = {"Down": [], "PgDn": [], "Up": [b"\x1b[4~"], "PgUp": [b"\x1b[4~"]}
        print("| key | telvanix | less |\n|---|---:|---:|")
        for name, key in KEYS:
            counts = []
            for argv, rows, before, after in (
                    ([program], 25, [b"?"] + starts[name], [b"\x1b", b"q", b"y"]),
                    (["less", text], 24, [b"G"] if starts[name] else [], [b"q"])):
                zero = instructions(argv, rows, before, key, 0, after, out)
                many = instructions(argv, rows, before, key, args.presses, after, out)
                counts.append((many - zero) // args.presses)
            print("| %s | %d | %d |" % (name, counts[0], counts[1]), flush=True)


if __name__ == "__main__":
    main()
