#!/usr/bin/env python3
"""How fast `telvanix determine --readings` goes through a year of remote-control log, one reading a
minute (525,600 rows), and that its memory does not grow with the file.

    bench/readings.py [PROGRAM] [--runs N] [--rows N]

Without PROGRAM it builds build-bench/ (Release) and uses build-bench/telvanix. The log is written to a
scratch directory: a time stamp, the final stage's voltage and current and the metered power, drifting
around a 10 kW directional station's 10.53 kW with a few readings outside 90 to 105 %.

Beside it, in the same run and taking turns with it, the peers that do the same work on the same file:
bench/peers/readings.awk under mawk (the same arithmetic, the same output), bench/peers/readings_loop.cpp
(the least a C++ program can do for the same output: built here with g++ -O2), and cat of the file (the
floor). Each writes to /dev/null while it is timed; the time is the wall time of the whole process, the
median of the runs. Each peer's output is compared with ours once, byte for byte, outside the timed runs.
The memory is our peak resident set (VmHWM); a log of a tenth of the size is run too: the same peak means
the rows stream through.
"""
import argparse
import datetime
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ARGS = ["determine", "--method", "meter", "--nominal", "10", "--antenna", "da"]
YEAR_ROWS = 525_600
COUNTS_LINE = re.compile(r"^telvanix: \d+ readings?, [^\n]*\n", re.M)


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", os.path.join(ROOT, "build-bench"), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DTELVANIX_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", os.path.join(ROOT, "build-bench"), "--target", "telvanix"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(ROOT, "build-bench", "telvanix")


def write_log(path, rows):
    start = datetime.datetime(2025, 1, 1)
    minute = datetime.timedelta(minutes=1)
    with open(path, "w", newline="") as f:
        f.write("time,voltage,current,power\r\n")
        for i in range(rows):
            volts = 5000 + (i * 7) % 41 - 20
            amps = 2.0 + ((i * 13) % 21 - 10) / 1000
            power = 10.1 + ((i * 31) % 97 - 48) / 100  # 9.62 to 10.58 kW: a few below 90 %
            f.write("%s,%d,%.3f,%.2f\r\n" % ((start + i * minute).strftime("%Y-%m-%dT%H:%M"), volts, amps, power))


def peak_kib(pid):
    """The process's own peak resident set so far (VmHWM), or 0 once it has gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_once(program, args, out, codes=(0, 3), watch_memory=False, says_nothing=True, discard=False):
    """The wall time of one run of the program with these arguments, its standard output to out (to
    /dev/null when discarded) and its error output to out + ".err", and, when watched, its peak resident
    set. The peak is read from
    /proc while the program runs (ru_maxrss would count this Python process's pages too, which are the
    child's until its exec); the runs that are timed are not watched. A run that ends with a status
    not in codes, or says anything on its error output where it should say nothing, ends the
    benchmark."""
    err = out + ".err"
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull if discard else out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, err, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
    began = time.perf_counter()
    pid = os.posix_spawn(program, [program, *args], os.environ, file_actions=actions)
    peak = 0
    while watch_memory:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        peak = max(peak, peak_kib(pid))
        time.sleep(0.002)
    else:
        _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - began
    code = os.waitstatus_to_exitcode(status)
    with open(err) as f:
        said = f.read()
    # A run over a log ends with one line of its counts; anything else said is a fault.
    said = COUNTS_LINE.sub("", said)
    if code not in codes or (says_nothing and said):
        sys.exit("the run failed (%d): %s" % (code, said))
    return seconds, peak


def program_and_runs(doc, rows=None, years=False):
    """A benchmark's arguments: the program (build-bench/telvanix, built, when none is given), --runs N
    (7), where the benchmark takes it (rows given as its default) --rows N, and where it takes that too
    --years N (1), the log's length in years of --rows rows each."""
    parser = argparse.ArgumentParser(description=doc.split("\n")[0])
    parser.add_argument("program", nargs="?")
    parser.add_argument("--runs", type=int, default=7)
    if rows is not None:
        parser.add_argument("--rows", type=int, default=rows, help="rows of the log (%d: a year)" % rows)
    if years:
        parser.add_argument("--years", type=int, default=1, help="years of the log, each of --rows rows")
    opts = parser.parse_args()
    program = os.path.abspath(opts.program) if opts.program else build()
    if years:
        return program, opts.runs, opts.rows, opts.years
    return (program, opts.runs, opts.rows) if rows is not None else (program, opts.runs)


def build_peer(source):
    """A peer written in C++, built for speed beside the benchmark's build."""
    binary = os.path.join(ROOT, "build-bench", os.path.splitext(os.path.basename(source))[0])
    os.makedirs(os.path.dirname(binary), exist_ok=True)  # a program given to measure leaves it unbuilt
    subprocess.run(["g++", "-std=c++20", "-O2", "-o", binary, source], check=True)
    return binary


def interleaved(cases, runs, out):
    """Each case's wall times, the cases taking turns run by run so that a change of load on the machine
    falls on all alike. A case is (name, argv, exit statuses taken); the output goes to /dev/null, what
    is said on the error output to out + ".err"."""
    times = {name: [] for name, _, _ in cases}
    for _ in range(runs):
        for name, argv, codes in cases:
            times[name].append(run_once(argv[0], argv[1:], out, codes, discard=True)[0])
    return times


def same_output(ours, theirs, out):
    """Whether two commands write the same bytes. Each writes to a file beside out."""
    files = []
    for tag, (argv, codes) in (("ours", ours), ("theirs", theirs)):
        path = out + "." + tag
        run_once(argv[0], argv[1:], path, codes)
        files.append(path)
    with open(files[0], "rb") as a, open(files[1], "rb") as b:
        return a.read() == b.read()


def print_beside(times, ours, compared):
    """A line per case: its median, best and worst, and our median over its median (below 1: we are
    faster)."""
    mine = statistics.median(times[ours])
    for name, t in times.items():
        ratio = "" if name == ours else "   telvanix / it %5.2f" % (mine / statistics.median(t))
        said = compared.get(name)
        check = "" if said is None else ("   output: the same" if said else "   output: DIFFERENT")
        print("%-34s median %.3f s  best %.3f s  worst %.3f s%s%s" %
              (name, statistics.median(t), min(t), max(t), ratio, check))


def main():
    program, runs, rows = program_and_runs(__doc__, YEAR_ROWS)
    loop = build_peer(os.path.join(ROOT, "bench", "peers", "readings_loop.cpp"))
    awk_script = os.path.join(ROOT, "bench", "peers", "readings.awk")

    with tempfile.TemporaryDirectory() as d:
        log, tenth, out = (os.path.join(d, n) for n in ("log.csv", "tenth.csv", "out.csv"))
        write_log(log, rows)
        write_log(tenth, rows // 10)
        ours = "telvanix determine --readings"
        cases = [(ours, [program, *ARGS, "--readings", log], (0, 3)),
                 ("a minimal C++ loop", [loop, log], (0,)),
                 ("cat of the file", ["/bin/cat", log], (0,))]
        mawk = shutil.which("mawk")
        if mawk:
            cases.insert(1, ("mawk, the same arithmetic", [mawk, "-f", awk_script, log], (0,)))
        else:
            print("note: mawk is not installed; its run is left out", file=sys.stderr)
        compared = {name: same_output((cases[0][1], cases[0][2]), (argv, codes), out)
                    for name, argv, codes in cases[1:] if name != "cat of the file"}
        times = interleaved(cases, runs, out)
        with open(out + ".ours", "rb") as f:
            lines = sum(1 for _ in f)
        if lines != rows + 1:
            sys.exit("the output has %d lines, not %d" % (lines, rows + 1))
        peak = run_once(program, [*ARGS, "--readings", log], out, watch_memory=True, discard=True)[1]
        tenth_peak = run_once(program, [*ARGS, "--readings", tenth], out, watch_memory=True, discard=True)[1]
        size_mb = os.path.getsize(log) / 1e6

    print("%d rows (%.1f MB of CSV), %d runs each, taking turns, output to /dev/null" % (rows, size_mb, runs))
    print_beside(times, ours, compared)
    print("rows per second (median): %.0f" % (rows / statistics.median(times[ours])))
    print("peak resident set: %.1f MiB for the log, %.1f MiB for a tenth of it" % (peak / 1024, tenth_peak / 1024))
    if not all(compared.values()):
        sys.exit("a peer's output differs from ours")


if __name__ == "__main__":
    main()
