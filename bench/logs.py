#!/usr/bin/env python3
"""How fast `telvanix determine --station-file` goes through a year of a station's own log, one reading
a minute, beside the plain readings file of the same readings: the wide layout through a profile (US
dates and 12-hour times in two columns, units in the header, a status and a day/night column, the
station's time zone with both changes of 2025) and the long layout (one row per channel, a unit column:
three rows a minute).

    bench/logs.py [PROGRAM] [--runs N]

Without PROGRAM it builds build-bench/ (Release) and uses build-bench/telvanix. The logs are written to
a scratch directory; each run writes its output to a file there. The time is the wall time of the
whole process; the figure that matters is each log's median beside the plain file's. The runs of the
three take turns.
"""
import datetime
import os
import statistics
import sys
import tempfile
import zoneinfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readings import YEAR_ROWS, program_and_runs, run_once  # noqa: E402

STATION_ZONE = zoneinfo.ZoneInfo("America/Chicago")
PLAIN = ["determine", "--method", "meter", "--nominal", "10", "--antenna", "da"]
WIDE_PROFILE = """station = "WXYZ"
time_zone = "America/Chicago"
method = "meter"
[mode.day]
nominal_kw = 10
antenna = "nda"
[mode.night]
nominal_kw = 10
antenna = "da"
[log]
time = ["Date", "Time"]
time_format = "%m/%d/%Y %I:%M:%S %p"
mode = "Pattern"
status = { column = "TX", on = ["ON"] }
[log.columns]
voltage = { name = "PA Volts" }
current = { name = "PA Current" }
power = { name = "Fwd Pwr" }
"""
LONG_PROFILE = """station = "WXYZ"
time_zone = "America/Chicago"
method = "meter"
nominal_kw = 10
antenna = "da"
[log]
layout = "long"
time = ["Date", "Time"]
time_format = "%m/%d/%Y %I:%M:%S %p"
[log.long]
channel = "Channel"
value = "Value"
unit = "Units"
[log.columns]
voltage = { name = "PA Volts" }
current = { name = "PA Current" }
power = { name = "Fwd Pwr" }
"""


def readings(rows):
    """The same readings as bench/readings.py: a minute apart, around a 10 kW directional station's
    10.53 kW, a few below 90 %."""
    start = datetime.datetime(2025, 1, 1)
    minute = datetime.timedelta(minutes=1)
    for i in range(rows):
        volts = 5000 + (i * 7) % 41 - 20
        amps = 2.0 + ((i * 13) % 21 - 10) / 1000
        power = 10.1 + ((i * 31) % 97 - 48) / 100
        yield start + i * minute, volts, amps, power


def write_logs(d, rows):
    plain, wide, long_ = (os.path.join(d, n) for n in ("plain.csv", "wide.csv", "long.csv"))
    with open(plain, "w", newline="") as p, open(wide, "w", newline="") as w, open(long_, "w", newline="") as g:
        p.write("time,voltage,current,power\r\n")
        w.write("WXYZ remote control export\r\n\r\n")
        w.write("Date,Time,TX,Pattern,PA Volts (kV),PA Current (A),Fwd Pwr [W]\r\n")
        g.write("Date,Time,Channel,Value,Units\r\n")
        for at, volts, amps, power in readings(rows):
            # The station's wall clock, as its log writes it: the readings are a minute apart in UTC,
            # so an hour is skipped in March and one repeated in November.
            local = at.replace(tzinfo=datetime.timezone.utc).astimezone(STATION_ZONE)
            date, clock = local.strftime("%m/%d/%Y"), local.strftime("%I:%M:%S %p")
            pattern = "Day" if 6 <= local.hour < 18 else "Night"
            p.write("%s,%d,%.3f,%.2f\r\n" % (at.strftime("%Y-%m-%dT%H:%M"), volts, amps, power))
            w.write("%s,%s,ON,%s,%.3f,%.3f,%d\r\n" % (date, clock, pattern, volts / 1000, amps, power * 1000))
            g.write("%s,%s,PA Volts,%.3f,kV\r\n%s,%s,PA Current,%.3f,A\r\n%s,%s,Fwd Pwr,%d,W\r\n" %
                    (date, clock, volts / 1000, date, clock, amps, date, clock, power * 1000))
    return plain, wide, long_


def main():
    program, runs = program_and_runs(__doc__)

    with tempfile.TemporaryDirectory() as d:
        plain, wide, long_ = write_logs(d, YEAR_ROWS)
        for name, text in (("wide.toml", WIDE_PROFILE), ("long.toml", LONG_PROFILE)):
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
        out = os.path.join(d, "out")
        cases = [
            ("plain readings file", PLAIN + ["--readings", plain], plain),
            ("wide log, profile", ["determine", "--station-file", os.path.join(d, "wide.toml"), "--readings", wide], wide),
            ("long log, profile", ["determine", "--station-file", os.path.join(d, "long.toml"), "--readings", long_], long_),
        ]
        # The runs take turns, so that a machine's other load falls on every case alike.
        times = {name: [] for name, _, _ in cases}
        for _ in range(runs):
            for name, args, log in cases:
                times[name].append(run_once(program, args, out, says_nothing=False)[0])
                with open(out, "rb") as f:
                    lines = sum(1 for _ in f)
                if lines != YEAR_ROWS + 1:
                    sys.exit("%s: the output has %d lines, not %d" % (name, lines, YEAR_ROWS + 1))
        plain = statistics.median(times["plain readings file"])
        for name, _, log in cases:
            t = times[name]
            print("%-20s %6.1f MB  median %.3f s  best %.3f s  worst %.3f s  %.2f x the plain file" %
                  (name, os.path.getsize(log) / 1e6, statistics.median(t), min(t), max(t),
                   statistics.median(t) / plain))
    print("%d determinations each, %d runs" % (YEAR_ROWS, runs))


if __name__ == "__main__":
    main()
