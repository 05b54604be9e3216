#!/usr/bin/env python3
"""How fast `telvanix review` goes through a year of a station's log, one reading a minute (525,600
rows), page included, how big the page is, and that memory does not grow with the log.

    bench/review.py [PROGRAM] [--runs N]

Without PROGRAM it builds build-bench/ (Release) and uses build-bench/telvanix. The log is written to a
scratch directory through a station profile: a two-mode station (50 kW by day, 10 kW directional by
night), date and time in two columns, the transmitter's state, the pattern, and the power in watts
drifting around the authorized power, on the station's clock through both changes of daylight time, with an excursion every few days, a dropout now and then and a
night off the air a month. Each run writes the text to a file and the page beside it; the time is the
wall time of the whole process, and the memory its peak resident set (VmHWM). A log of a tenth of the
size is run too: the same peak means the rows stream through.
"""
import datetime
import os
import statistics
import sys
import tempfile
import zoneinfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readings import program_and_runs, run_once  # noqa: E402  (the same Release build and timed run)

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
    return ["review", "--station-file", profile, "--readings", log, "--html", page]


def main():
    program, runs = program_and_runs(__doc__)

    with tempfile.TemporaryDirectory() as d:
        profile, year, tenth, out, page = (os.path.join(d, n) for n in
                                           ("wxyz.toml", "year.csv", "tenth.csv", "review.txt", "review.html"))
        with open(profile, "w") as f:
            f.write(PROFILE)
        write_log(year, YEAR_ROWS)
        write_log(tenth, YEAR_ROWS // 10)
        times = [run_once(program, review_args(profile, year, page), out, EXCURSIONS)[0] for _ in range(runs)]
        page_bytes = os.path.getsize(page)
        with open(out) as f:
            summary = f.readline().strip()
        peak = run_once(program, review_args(profile, year, page), out, EXCURSIONS, watch_memory=True)[1]
        tenth_peak = run_once(program, review_args(profile, tenth, page), out, EXCURSIONS, watch_memory=True)[1]
        size_mb = os.path.getsize(year) / 1e6

    median = statistics.median(times)
    print("%d rows (%.1f MB of CSV), %d runs: %s" % (YEAR_ROWS, size_mb, runs, summary))
    print("wall time, page included: median %.3f s, best %.3f s, worst %.3f s" % (median, min(times), max(times)))
    print("page: %d bytes (%s 1 MB)" % (page_bytes, "under" if page_bytes < PAGE_LIMIT else "OVER"))
    print("peak resident set: %.1f MiB for the year, %.1f MiB for a tenth of it" % (peak / 1024, tenth_peak / 1024))
    if page_bytes >= PAGE_LIMIT:
        sys.exit(1)


if __name__ == "__main__":
    main()
