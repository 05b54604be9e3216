#!/usr/bin/env python3
"""Writes cmake/code-order.txt: the functions the command line runs and the data it reads, in the order
the Release link lays them out (lld's --symbol-ordering-file), so that what a run touches sits together
in the binary.

    cmake/code-order.py PROGRAM [OUTPUT]

PROGRAM is a Release build of this tree (every function and datum in a section of its own). Each command
below is run once under valgrind's callgrind on a small log written by the benchmarks' own writers, and
once under its lackey on a smaller one, and the full-screen program once in a pseudo-terminal through the
keys bench/bench.py types; every function one of them enters is listed once, the program's start first,
then each run's new ones in the order they lie in PROGRAM; then every named datum one of them reads or
writes, in the same way. Run it again after a change that adds or renames much of what these commands run:
a name no longer in the program is passed over by the link, and a function missing from the list only
lies among the others again, so a list gone stale costs pages, never a wrong program.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "bench"))
import bench  # noqa: E402
import logs  # noqa: E402
import readings  # noqa: E402
import review  # noqa: E402

# What a static program runs at its start outside valgrind, which gives it no vDSO to look its clock up in
# and a processor of its own: the C library's lookup of the vDSO's symbols and its reading of the real
# processor's caches (single-stepped natively on an AMD processor; the Intel and Zhaoxin readers by their
# names in the program).
NATIVE_START = ["_dl_add_to_namespace_list", "_dl_new_object", "_dl_setup_hash", "_dl_lookup_symbol_x",
                "do_lookup_x", "check_match", "__strcmp_sse2", "__strcmp_avx2", "calloc", "handle_amd",
                "handle_intel", "handle_intel.constprop.0", "intel_check_word", "intel_check_word.constprop.0",
                "handle_zhaoxin"]
ROWS = 50_000  # five weeks a minute apart: a day's change, the month's, the log's gaps and excursions
TRACED_ROWS = 2_000  # lackey sees every load and store: a day and a half of them
ADDRESS = re.compile(r"[+-]?(0x[0-9a-f]+)\s")
ACCESS = re.compile(r" [LSM] ([0-9a-f]+),")


def symbols(program, kinds):
    """The program's symbols of these nm kinds as (start, size, name), by start."""
    listed = subprocess.run(["nm", "-S", "--defined-only", program], stdout=subprocess.PIPE, text=True,
                            check=True).stdout
    found, unsized = [], []
    for line in listed.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in kinds:
            found.append((int(parts[0], 16), max(int(parts[1], 16), 1), parts[3]))
        elif len(parts) == 3 and parts[1] in kinds:
            unsized.append((int(parts[0], 16), parts[2]))  # the C runtime's start files give no sizes
    starts = sorted({start for start, _, _ in found} | {start for start, _ in unsized})
    for start, name in unsized:
        following = bisect.bisect_right(starts, start)
        if following < len(starts):
            found.append((start, starts[following] - start, name))
    return sorted(found)


def with_the_others_of_its_kind(order, table):
    """The order with every variant of a C library function that chooses its code for the processor
    placed beside the one that ran: valgrind's processor is not the one the program will run on
    (__memchr_avx2 ran, __memchr_evex may)."""
    kinds = {}
    for _, _, name in table:
        kind = kind_of(name)
        if kind:
            kinds.setdefault(kind, []).append(name)
    placed, listed = [], set()
    for name in order:
        kind = kind_of(name)
        for each in [name] + kinds.get(kind, []):
            if each not in listed:
                listed.add(each)
                placed.append(each)
    return placed


PROCESSORS = {"sse2", "sse3", "ssse3", "sse4", "sse41", "sse42", "avx", "avx2", "evex", "evex512", "avx512",
              "erms", "fma", "fma4"}


def kind_of(name):
    """memchr for __memchr_avx2 and __memchr_evex, mempcpy_chk for __mempcpy_chk_erms: the C library's
    function whose variant for one kind of processor the name is, or None."""
    if not name.startswith("__"):
        return None
    parts = name[2:].split("_")
    return next(("_".join(parts[:n]) for n in range(1, len(parts)) if parts[n] in PROCESSORS), None)


def touched(program, args, d):
    """The addresses one run of the program loads from or stores to."""
    out = os.path.join(d, "lackey.out")
    subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + out, program, *args],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(out) as f:
        return sorted({int(m.group(1), 16) for m in map(ACCESS.match, f) if m})


def entered(program, args, d):
    """The addresses of the instructions one run of the program executes."""
    out = os.path.join(d, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=yes", "--compress-pos=no",
                    "--callgrind-out-file=" + out, program, *args], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    with open(out) as f:
        return sorted({int(m.group(1), 16) for m in map(ADDRESS.match, f) if m})


def entered_on_screen(program, d):
    """The addresses of the instructions the full-screen program executes from its start through the
    menu, a worksheet, the viewer and its search, to its end."""
    out = os.path.join(d, "callgrind.screen")
    session = bench.Session(["valgrind", "--tool=callgrind", "--dump-instr=yes", "--compress-pos=no",
                             "--callgrind-out-file=" + out, program], 1000)
    session.read_answer(session.started, bench.menu_ready, timeout=60)
    keys = [b"x", b"V", b"R", b"N", b"1", b"O", b"9.5", bench.ENTER, b"N", b"1", bench.ENTER, bench.ESC, b"?",
            bench.PGDN, bench.DOWN, bench.UP, bench.PGUP, bench.END, bench.HOME, bench.ALT_K, b"p", bench.ENTER]
    for key in keys:
        session.key(key)
    session.end()  # SIGTERM: the program ends as it does on that signal, and callgrind writes its counts
    with open(out) as f:
        return sorted({int(m.group(1), 16) for m in map(ADDRESS.match, f) if m})


def commands(d, rows):
    plain, wide, long_ = logs.write_logs(d, rows)
    for name, text in (("wide.toml", logs.WIDE_PROFILE), ("long.toml", logs.LONG_PROFILE),
                       ("wxyz.toml", review.PROFILE)):
        with open(os.path.join(d, name), "w") as f:
            f.write(text)
    week = os.path.join(d, "review.csv")
    review.write_log(week, rows)
    return [["--version"],
            [*readings.ARGS, "--readings", plain],
            ["determine", "--station-file", os.path.join(d, "wide.toml"), "--readings", wide],
            ["determine", "--station-file", os.path.join(d, "long.toml"), "--readings", long_],
            review.review_args(os.path.join(d, "wxyz.toml"), week, os.path.join(d, "review.html"))]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().split("\n\n")[1].strip())
    program = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, "code-order.txt")
    table = symbols(program, "tTwW")
    order, listed = [], set()
    with tempfile.TemporaryDirectory() as d:
        for n, args in enumerate(commands(d, ROWS)):
            if n == 1:  # after the start of the first command
                known = {name for _, _, name in table}
                order += [name for name in NATIVE_START if name in known and name not in listed]
                listed.update(order)
            order += named(table, entered(program, args, d), listed)
        order += named(table, entered_on_screen(program, d), listed)
    order = with_the_others_of_its_kind(order, table)
    data = symbols(program, "rRdDvV")
    data_order = []
    with tempfile.TemporaryDirectory() as d:
        for args in commands(d, TRACED_ROWS):
            data_order += named(data, touched(program, args, d), listed)
    with open(output, "w") as f:
        f.write("".join(name + "\n" for name in order + data_order))
    print("%s: %d functions, %d data" % (output, len(order), len(data_order)))


def named(table, addresses, listed):
    """The names of the symbols of the table the addresses fall in, each not listed before (and now
    listed), in the order of the addresses."""
    starts = [start for start, _, _ in table]
    new = []
    for address in addresses:
        i = bisect.bisect_right(starts, address) - 1
        if i < 0 or address >= table[i][0] + table[i][1]:
            continue
        name = table[i][2]
        if name not in listed:
            listed.add(name)
            new.append(name)
    return new


if __name__ == "__main__":
    main()
