#!/usr/bin/env python3
"""How fast `telvanix determine --readings` goes through a year of remote-control log, one reading a
minute (525,600 rows), and that its memory does not grow with the file.

    bench/readings.py [PROGRAM] [--runs N]

Without PROGRAM it builds build-bench/ (Release) and uses build-bench/telvanix. The log is written to a
scratch directory: a time stamp, the final stage's voltage and current and the metered power, drifting
around a 10 kW directional station's 10.53 kW with a few readings outside 90 to 105 %. Each run writes its
CSV to a file in the same directory; the time is the wall time of the whole process, and the memory its
peak resident set (VmHWM). A log of a tenth of the size is run too: the same peak means the rows
stream through.
"""
import argparse
import datetime
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ARGS = ["determine", "--method", "meter", "--nominal", "10", "--antenna", "da"]
YEAR_ROWS = 525_600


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


def run_once(program, args, out, codes=(0, 3), watch_memory=False, says_nothing=True):
    """The wall time of one run of the program with these arguments, its standard output to out and
    its error output to out + ".err", and, when watched, its peak resident set. The peak is read from
    /proc while the program runs (ru_maxrss would count this Python process's pages too, which are the
    child's until its exec); the runs that are timed are not watched. A run that ends with a status
    not in codes, or says anything on its error output where it should say nothing, ends the
    benchmark."""
    err = out + ".err"
    actions = [(os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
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
    if code not in codes or (says_nothing and said):
        sys.exit("the run failed (%d): %s" % (code, said))
    return seconds, peak


def program_and_runs(doc):
    """A benchmark's arguments: the program (build-bench/telvanix, built, when none is given) and
    --runs N (5)."""
    parser = argparse.ArgumentParser(description=doc.split("\n")[0])
    parser.add_argument("program", nargs="?")
    parser.add_argument("--runs", type=int, default=5)
    opts = parser.parse_args()
    return (os.path.abspath(opts.program) if opts.program else build()), opts.runs


def main():
    program, runs = program_and_runs(__doc__)

    with tempfile.TemporaryDirectory() as d:
        year, tenth, out = (os.path.join(d, n) for n in ("year.csv", "tenth.csv", "out.csv"))
        write_log(year, YEAR_ROWS)
        write_log(tenth, YEAR_ROWS // 10)
        times = [run_once(program, [*ARGS, "--readings", year], out)[0] for _ in range(runs)]
        with open(out, "rb") as f:
            lines = sum(1 for _ in f)
        if lines != YEAR_ROWS + 1:
            sys.exit("the output has %d lines, not %d" % (lines, YEAR_ROWS + 1))
        peak = run_once(program, [*ARGS, "--readings", year], out, watch_memory=True)[1]
        tenth_peak = run_once(program, [*ARGS, "--readings", tenth], out, watch_memory=True)[1]
        size_mb = os.path.getsize(year) / 1e6

    median = statistics.median(times)
    print("%d rows (%.1f MB of CSV), %d runs" % (YEAR_ROWS, size_mb, runs))
    print("wall time: median %.3f s, best %.3f s, worst %.3f s" % (median, min(times), max(times)))
    print("rows per second (median): %.0f" % (YEAR_ROWS / median))
    print("peak resident set: %.1f MiB for the year, %.1f MiB for a tenth of it" % (peak / 1024, tenth_peak / 1024))


if __name__ == "__main__":
    main()
