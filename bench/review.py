#!/usr/bin/env python3
"""How fast `telvanix review` goes through a year of a station's log, one reading a minute (525,600
rows), page included, how big the page is, and that memory does not grow with the log; then the same
year of a three-tower station with every channel, alone and as each of a group of 20, and beside them
a busy loop that shares nothing (bench/peers/busy_loop.cpp), once and as 20 processes at once: what the
machine, with its other load, gives any 20 jobs.

    bench/review.py [PROGRAM] [--runs N] [--rows N] [--years N]

Without PROGRAM it builds build-bench/ (Release) and uses build-bench/telvanix. The log is written to a
scratch directory through a station profile: a two-mode station (50 kW by day, 10 kW directional by
night), date and time in two columns, the transmitter's state, the pattern, and the power in watts
drifting around the authorized power, on the station's clock through both changes of daylight time, with an excursion every few days, a dropout now and then and a
night off the air a month. Each run writes the text to a file and the page beside it; the time is the
wall time of the whole process, and the memory its peak resident set (VmHWM). A log of a tenth of the
size is run too: the same peak means the rows stream through. With --years N the log runs on for N years
(N times --rows rows), and only our review of it is run: the pandas script and the three towers measure
the year.

Where Debian's python3-pandas is installed, bench/peers/review_pandas.py gives the same summary (counts,
days, excursions, gaps) from the same log, timed in the same run, taking turns with ours; its summary is
compared with our JSON once, outside the timed runs.
"""
import datetime
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import zoneinfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The same Release build, timed run and turns as the readings benchmark.
from readings import build_peer, interleaved, print_beside, program_and_runs, run_once  # noqa: E402

# Debian's Python, where python3-pandas puts pandas (the python3 on the path may be another).
SYSTEM_PYTHON = "/usr/bin/python3"
PANDAS_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers", "review_pandas.py")

YEAR_ROWS = 525_600
PAGE_LIMIT = 1_000_000
EXCURSIONS = (3,)  # the log has excursions: the review ends with 3

PROFILE = """station = "WXYZ"
transmitter = "Main, serial 4421"
time_zone = "America/Chicago"
method = "meter"
[mode.day]
nominal_kw = 50
antenna = "nda"
[mode.night]
nominal_kw = 10
antenna = "da"
[log]
time = ["Date", "Time"]
time_format = "%m/%d/%Y %H:%M"
mode = "Pattern"
status = { column = "TX", on = ["ON"] }
[log.columns]
voltage = { name = "PA Volts", unit = "kV" }
current = { name = "PA Current" }
power = { name = "Fwd Pwr", unit = "W" }
"""


def write_log(path, rows):
    """A row a minute on the station's clock, as the remote control writes it: the hour skipped in
    March is not there, the hour repeated in November is there twice."""
    zone = zoneinfo.ZoneInfo("America/Chicago")
    start = datetime.datetime(2025, 1, 1, 6, tzinfo=datetime.timezone.utc)
    minute = datetime.timedelta(minutes=1)
    with open(path, "w", newline="") as f:
        f.write("Date,Time,Pattern,TX,Fwd Pwr,PA Volts,PA Current\r\n")
        for i in range(rows):
            t = (start + i * minute).astimezone(zone)
            day = 6 <= t.hour < 18
            percent = 100 + ((i * 37) % 61 - 30) / 10  # 97 to 103 %
            if i % 4327 < 7:
                percent = 88.0 if i // 4327 % 2 else 106.0  # an excursion every three days or so
            power = "%.1f" % (percent / 100 * (50_000 if day else 10_530))
            if i % 9973 < 12:
                power = ""  # a dropout of twelve minutes
            on = "OFF" if i % 43_200 < 240 else "ON"  # four hours off the air a month
            f.write("%s,%s,%s,%s,%s\r\n" % (t.strftime("%m/%d/%Y,%H:%M"), "day" if day else "night", on, power,
                                             "15.0,4.0" if day else "5.0,2.7"))


def review_args(profile, log, page):
    # Every run writes the page again over the one before.
    return ["review", "--station-file", profile, "--readings", log, "--html", page, "--force"]


# A three-tower directional station with every channel: the mode, the transmitter's state, Ep, Ip, the
# power, and two towers' ratio and phase (the reference tower has none), the mode at the licence's hours
# and F in the profile for each mode.
SUNRISE = ["07:30", "07:15", "06:45", "06:00", "05:30", "05:15", "05:30", "05:45", "06:15", "06:30", "07:00", "07:30"]
SUNSET = ["17:00", "17:30", "18:00", "18:30", "19:00", "19:15", "19:15", "18:45", "18:00", "17:30", "16:45", "16:45"]

TOWERS_PROFILE = """station = "WTWR"
transmitter = "Main, serial 7710"
time_zone = "America/Chicago"
method = "meter"
[mode.day]
nominal_kw = 5
antenna = "nda"
f = 0.70
[mode.night]
nominal_kw = 1
antenna = "da"
f = 0.68
towers = [ { name = "1", ratio = 1.000, phase = 0.0 },
           { name = "2", ratio = 0.850, phase = -112.0 },
           { name = "3", ratio = 0.420, phase = 178.0 } ]
[schedule]
sunrise = [%s]
sunset = [%s]
day = "day"
night = "night"
[log]
time = ["Date", "Time"]
time_format = "%%m/%%d/%%Y %%H:%%M"
mode = "Pattern"
status = { column = "TX", on = ["ON"] }
[log.columns]
voltage = { name = "PA Volts", unit = "V" }
current = { name = "PA Current", unit = "A" }
power = { name = "Fwd Pwr", unit = "kW" }
[log.towers]
"2" = { ratio = "T2 Ratio", phase = "T2 Phase" }
"3" = { ratio = "T3 Ratio", phase = "T3 Phase" }
""" % (",".join('"%s"' % t for t in SUNRISE), ",".join('"%s"' % t for t in SUNSET))


def minutes_of(hh_mm):
    h, m = hh_mm.split(":")
    return int(h) * 60 + int(m)


def write_towers_log(path, rows):
    """A row a minute on the station's clock, in the mode the licence's hours require (sunrise and
    sunset of the month in standard time), the towers a little off their licensed values, now and
    then out of tolerance."""
    zone = zoneinfo.ZoneInfo("America/Chicago")
    start = datetime.datetime(2025, 1, 1, 6, tzinfo=datetime.timezone.utc)
    minute = datetime.timedelta(minutes=1)
    with open(path, "w", newline="") as f:
        f.write("Date,Time,Pattern,TX,Fwd Pwr,PA Volts,PA Current,T2 Ratio,T2 Phase,T3 Ratio,T3 Phase\r\n")
        for i in range(rows):
            t = (start + i * minute).astimezone(zone)
            standard = t - (t.dst() or datetime.timedelta(0))
            clock = standard.hour * 60 + standard.minute
            day = minutes_of(SUNRISE[t.month - 1]) <= clock < minutes_of(SUNSET[t.month - 1])
            percent = 100 + ((i * 37) % 61 - 30) / 10  # 97 to 103 %
            if i % 4327 < 7:
                percent = 88.0 if i // 4327 % 2 else 106.0
            power = "%.3f" % (percent / 100 * (5.0 if day else 1.08))
            wobble = ((i * 13) % 21 - 10) / 1000  # within a few tenths of a percent and degree
            t2_ratio, t3_ratio = 0.850 * (1 + 2 * wobble), 0.420 * (1 - 2 * wobble)
            t2_phase, t3_phase = -112.0 + 10 * wobble, 178.0 + 20 * wobble  # across 180 by turns
            if not day and i % 5003 < 5:
                t2_ratio = 0.850 * 1.07  # out of tolerance for five minutes
            if t3_phase > 180:
                t3_phase -= 360
            f.write("%s,%s,ON,%s,%s,%.3f,%.1f,%.3f,%.1f\r\n" % (
                t.strftime("%m/%d/%Y,%H:%M"), "day" if day else "night", power,
                "7000,1.0" if day else "1600,1.0", t2_ratio, t2_phase, t3_ratio, t3_phase))


def at_once(argv, count):
    """The wall time of `count` processes of argv started together, till the last has ended."""
    began = time.perf_counter()
    children = [subprocess.Popen(argv, stdout=subprocess.DEVNULL) for _ in range(count)]
    if any(child.wait() for child in children):
        sys.exit("%s ended with a failure" % argv[0])
    return time.perf_counter() - began


def towers_case(program, runs, d, stations, busy):
    """The three-tower station's year, alone and as each of a group of `stations` (the same profile and
    log for each, read by each station's own thread), pages included; beside them, by turns, a busy loop
    once and as `stations` processes at once: what the machine gives that many jobs sharing nothing."""
    profile, year, out, page, group, pages = (os.path.join(d, n) for n in
                                              ("wtwr.toml", "wtwr.csv", "wtwr.txt", "wtwr.html", "group.toml",
                                               "pages"))
    with open(profile, "w") as f:
        f.write(TOWERS_PROFILE)
    write_towers_log(year, YEAR_ROWS)
    with open(group, "w") as f:
        for _ in range(stations):
            f.write('[[station]]\nprofile = "wtwr.toml"\nlogs = ["wtwr.csv"]\n')
    one, many, busy_one, busy_many = [], [], [], []
    group_args = ["review", "--group", group, "--html", pages, "--force"]
    for _ in range(runs):  # by turns, so that the machine's other load falls on all alike
        one.append(run_once(program, review_args(profile, year, page), out, EXCURSIONS)[0])
        many.append(run_once(program, group_args, out, EXCURSIONS)[0])
        busy_one.append(at_once([busy], 1))
        busy_many.append(at_once([busy], stations))
    with open(out) as f:
        line = f.readlines()[1].split()
    peak = run_once(program, review_args(profile, year, page), out, EXCURSIONS, watch_memory=True)[1]
    return one, many, line, os.path.getsize(year) / 1e6, peak, busy_one, busy_many


def has_pandas():
    return os.access(SYSTEM_PYTHON, os.X_OK) and subprocess.run(
        [SYSTEM_PYTHON, "-c", "import pandas"], stderr=subprocess.DEVNULL).returncode == 0


def summary_of_ours(program, profile, log):
    """Our review's JSON, cut to what the pandas script gives."""
    said = subprocess.run([program, "review", "--station-file", profile, "--readings", log, "--format", "json"],
                          stdout=subprocess.PIPE, check=False).stdout
    ours = json.loads(said)
    summary = {k: ours[k] for k in ("readings", "within", "outside", "missing", "off", "median_step_minutes")}
    summary["median_step_minutes"] = float(summary["median_step_minutes"])
    summary["days"] = [{"date": d["date"], "mode": d["mode"], "lowest": "%.2f" % d["lowest"],
                        "mean": "%.2f" % d["mean"], "highest": "%.2f" % d["highest"], "readings": d["readings"]}
                       for d in ours["days"]]
    summary["excursions"] = len(ours["excursions"])
    summary["gaps"] = len(ours["gaps"])
    return summary


def summary_of_pandas(log):
    return json.loads(subprocess.run([SYSTEM_PYTHON, PANDAS_SCRIPT, log], stdout=subprocess.PIPE, check=True).stdout)


def differences(ours, theirs):
    """The members on which two summaries differ, each with its first differing item."""
    told = []
    for key in ours:
        a, b = ours[key], theirs.get(key)
        if a == b:
            continue
        if isinstance(a, list) and isinstance(b, list):
            first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            told.append("%s: item %d: %s against %s" % (key, first, a[first] if first < len(a) else "none",
                                                         b[first] if first < len(b) else "none"))
        else:
            told.append("%s: %s against %s" % (key, a, b))
    return told


def main():
    program, runs, rows, years = program_and_runs(__doc__, YEAR_ROWS, years=True)
    rows *= years
    the_year = years == 1

    with tempfile.TemporaryDirectory() as d:
        profile, log, tenth, out, page = (os.path.join(d, n) for n in
                                          ("wxyz.toml", "log.csv", "tenth.csv", "review.txt", "review.html"))
        with open(profile, "w") as f:
            f.write(PROFILE)
        write_log(log, rows)
        write_log(tenth, rows // 10)
        ours = "telvanix review, page included"
        cases = [(ours, [program, *review_args(profile, log, page)], EXCURSIONS)]
        compared = {}
        if the_year and has_pandas():
            name = "pandas, the same summary"
            cases.append((name, [SYSTEM_PYTHON, PANDAS_SCRIPT, log], (0,)))
            told = differences(summary_of_ours(program, profile, log), summary_of_pandas(log))
            compared[name] = not told
            for line in told:
                print("pandas and we differ: " + line, file=sys.stderr)
        elif the_year:
            print("note: Debian's python3-pandas is not installed; the pandas run is left out", file=sys.stderr)
        times = interleaved(cases, runs, out)
        run_once(program, review_args(profile, log, page), out, EXCURSIONS)
        page_bytes = os.path.getsize(page)
        with open(out) as f:
            summary = next(line for line in f if line.startswith("readings ")).strip()
        peak = run_once(program, review_args(profile, log, page), out, EXCURSIONS, watch_memory=True)[1]
        tenth_peak = run_once(program, review_args(profile, tenth, page), out, EXCURSIONS, watch_memory=True)[1]
        size_mb = os.path.getsize(log) / 1e6
        stations = 20
        if the_year:
            busy = build_peer(os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers", "busy_loop.cpp"))
            one, many, line, towers_mb, towers_peak, busy_one, busy_many = towers_case(program, runs, d, stations,
                                                                                       busy)

    print("%d rows (%.1f MB of CSV, %d year%s), %d runs each, taking turns: %s"
          % (rows, size_mb, years, "" if years == 1 else "s", runs, summary))
    print_beside(times, ours, compared)
    if the_year:
        print("page: %d bytes (%s 1 MB)" % (page_bytes, "under" if page_bytes < PAGE_LIMIT else "OVER"))
    else:
        print("page: %d bytes" % page_bytes)
    print("peak resident set: %.1f MiB for the log, %.1f MiB for a tenth of it" % (peak / 1024, tenth_peak / 1024))
    if not the_year:
        return
    print("three towers, every channel: %d rows (%.1f MB of CSV), %d runs; a station's line: %s"
          % (YEAR_ROWS, towers_mb, runs, " ".join(line)))
    print("  one station, page included: median %.3f s, best %.3f s, worst %.3f s; peak resident set %.1f MiB"
          % (statistics.median(one), min(one), max(one), towers_peak / 1024))
    ratio = statistics.median(many) / statistics.median(one)
    print("  a group of %d, pages and index included, on %d cores: median %.3f s, best %.3f s, worst %.3f s"
          " (%.2f x one station)" % (stations, os.cpu_count(), statistics.median(many), min(many), max(many), ratio))
    print("  beside them, a busy loop sharing nothing: once median %.3f s, %d at once median %.3f s (%.2f x once)"
          % (statistics.median(busy_one), stations, statistics.median(busy_many),
             statistics.median(busy_many) / statistics.median(busy_one)))
    if page_bytes >= PAGE_LIMIT or not all(compared.values()):
        sys.exit(1)


if __name__ == "__main__":
    main()
