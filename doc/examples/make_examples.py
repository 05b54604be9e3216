#!/usr/bin/env python3
"""Writes a week of log for each example station profile in ../profiles, in the shape that profile
describes, and the review the program gives of each:

    make_examples.py                  the logs, beside this script
    make_examples.py --reviews PROG   the logs, then each review as PROG gives it (review.txt)
    make_examples.py --check PROG [DOC]
                                      nothing written: status 1, naming the file, where a log or a
                                      review here (or in DOC/examples, installed) differs from what
                                      the script or PROG gives now

The logs are small (a reading every half hour or hour) and fixed: no randomness, so that a change in
the program shows as a change in a review. What each week holds, worked by hand:

- wxyz/2025-03-06.csv .. 2025-03-12.csv (wxyz.toml: meter; day 50 kW non-directional, night 10 kW
  directional, 10.53 kW authorized; America/Chicago, daylight time from 2025-03-09 02:00): a reading
  every 30 minutes, US dates and 12-hour times, a decimal comma, CR LF, three lines before the header.
  Day 07:00 to 18:30: PA 20 kV x 3.5 A, Fwd Pwr 49.6 to 50.4 kW (99.2 to 100.8 %); night: 5 kV x 3 A,
  10.40 to 10.70 kW (98.8 to 101.6 %). Events: 03/07 02:00 to 03:00 AM night at 9000 W (85.5 %, an
  excursion below of three readings); 03/10 10:00 to 11:30 AM the transmitter off (TX OFF, four rows);
  03/11 2:00 to 3:30 PM no rows (a gap); 03/12 12:00 PM 53000 W (106.0 %, an excursion above).
- kabc/week.csv (kabc-long.toml: indirect, 1 kW non-directional, F 0.72; long layout, ISO 8601 UTC):
  an hour's readings of PA Volts (kV), PA Current (mA) and a temperature channel from 2025-01-19T06:00Z
  for a week. PA 1.380 to 1.400 kV x 1000 mA x 0.72: 0.994 to 1.008 kW. Events: 01-21 10:00 and 11:00Z
  1.200 kV (0.864 kW, 86.4 %, an excursion below); 01-23 15:00Z no PA Current (a missing reading).
- wqrs/week.tsv (wqrs-positions.toml: rf, 5 kW directional, 5.4 kW authorized, 52 ohms; tab-separated,
  no header; America/New_York): a row every hour from 2025-01-19 00:00 for a week, a daytimer: status 0
  (off) from 18:00 to 06:00. Antenna current 10.1 to 10.3 A: 5.305 to 5.517 kW (98.2 to 102.2 %).
  Event: 01-22 12:00 and 13:00 10.8 A (6.065 kW, 112.3 %, an excursion above).
"""
import datetime
import filecmp
import glob
import os
import subprocess
import sys
import tempfile
import zoneinfo

HERE = os.path.dirname(os.path.abspath(__file__))
PROFILES = os.path.join(os.path.dirname(HERE), "profiles")
UTC = datetime.timezone.utc


def comma(value, places):
    return ("%.*f" % (places, value)).replace(".", ",")


def wxyz():
    """The daily semicolon files of WXYZ's remote control, by local date."""
    zone = zoneinfo.ZoneInfo("America/Chicago")
    day_power = [50000, 50200, 49800, 50400, 49600]
    night_power = [10530, 10600, 10450, 10700, 10400]
    files = {}
    start = datetime.datetime(2025, 3, 6, 6, 0, tzinfo=UTC)  # 03/06 00:00 CST
    for step in range(7 * 48 - 2):  # the hour skipped on 03/09 leaves two rows fewer
        local = (start + datetime.timedelta(minutes=30 * step)).astimezone(zone)
        if local.date() > datetime.date(2025, 3, 12):
            break
        minutes = local.hour * 60 + local.minute
        date = local.strftime("%m/%d/%Y")
        if date == "03/11/2025" and 14 * 60 <= minutes <= 15 * 60 + 30:
            continue  # the remote control lost its link
        day = 7 * 60 <= minutes <= 18 * 60 + 30
        status = "OFF" if date == "03/10/2025" and 10 * 60 <= minutes <= 11 * 60 + 30 else "ON"
        if day:
            volts, amps, power = 20.0, 3.5, day_power[step % 5]
        else:
            volts, amps, power = 5.0, 3.0, night_power[step % 5]
        if date == "03/07/2025" and 2 * 60 <= minutes <= 3 * 60:
            power = 9000
        if date == "03/12/2025" and minutes == 12 * 60:
            power = 53000
        if status == "OFF":
            volts, amps, power = 0.0, 0.0, 0
        row = ";".join([date, local.strftime("%I:%M:%S %p"), status, "Day" if day else "Night", comma(volts, 3),
                        comma(amps, 2), str(power)])
        files.setdefault(local.strftime("%Y-%m-%d"), []).append(row)
    out = {}
    for name, rows in files.items():
        month, day, year = rows[0].split(";")[0].split("/")
        head = ["WXYZ remote control;Main, serial 4421", "Export;%s/%s/%s 11:59:59 PM" % (month, day, year),
                "Date;Time;TX;Pattern;PA Volts;PA Current;Fwd Pwr"]
        out[os.path.join("wxyz", name + ".csv")] = "".join(line + "\r\n" for line in head + rows)
    return out


def kabc():
    """KABC's data logger: one row per channel, ISO 8601 in UTC."""
    volts = [1.389, 1.395, 1.380, 1.400, 1.385]
    lines = ["Timestamp,Channel,Value,Units"]
    start = datetime.datetime(2025, 1, 19, 6, 0, tzinfo=UTC)
    for hour in range(7 * 24):
        t = start + datetime.timedelta(hours=hour)
        stamp = t.strftime("%Y-%m-%dT%H:%M:%SZ")
        v = volts[hour % 5]
        if t.day == 21 and t.hour in (10, 11):
            v = 1.200
        lines.append("%s,PA Volts,%.3f,kV" % (stamp, v))
        if not (t.day == 23 and t.hour == 15):
            lines.append("%s,PA Current,1000,mA" % stamp)
        lines.append("%s,Chan 3,%.1f,C" % (stamp, 30.0 + hour % 4))
    return {os.path.join("kabc", "week.csv"): "".join(line + "\n" for line in lines)}


def wqrs():
    """WQRS's older remote control: tab-separated, no header, local time."""
    amps = [10.2, 10.1, 10.3, 10.2, 10.25]
    lines = []
    start = datetime.datetime(2025, 1, 19, 0, 0)
    for hour in range(7 * 24):
        t = start + datetime.timedelta(hours=hour)
        on = 6 <= t.hour < 18
        a = amps[hour % 5] if on else 0.0
        if t.day == 22 and t.hour in (12, 13):
            a = 10.8
        lines.append("\t".join([t.strftime("%Y-%m-%d %H:%M"), "1" if on else "0", "%.2f" % a,
                                "4950" if on else "0", "1.35" if on else "0"]))
    return {os.path.join("wqrs", "week.tsv"): "".join(line + "\n" for line in lines)}


# Each station: its profile and its log's files, as the README's commands name them from the directory
# that holds profiles/ and examples/ (doc/ in the source, /usr/share/doc/telvanix installed).
STATIONS = {
    "wxyz": ("wxyz.toml", "wxyz/*.csv"),
    "kabc": ("kabc-long.toml", "kabc/week.csv"),
    "wqrs": ("wqrs-positions.toml", "wqrs/week.tsv"),
}


def logs():
    out = {}
    for make in (wxyz, kabc, wqrs):
        out.update(make())
    return out


def write_logs(examples):
    for name, text in logs().items():
        os.makedirs(os.path.join(examples, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(examples, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)


def review(program, doc, station):
    """The review's text of a station's week, as the program gives it (with status 0 or 3) in doc."""
    profile, files = STATIONS[station]
    names = sorted(os.path.relpath(n, doc) for n in glob.glob(os.path.join(doc, "examples", files)))
    r = subprocess.run([program, "review", "--station-file", "profiles/" + profile, "--readings", *names], cwd=doc,
                       capture_output=True)
    if r.returncode not in (0, 3) or r.stderr:
        sys.exit("%s: review of %s: status %d: %s" % (program, station, r.returncode, r.stderr.decode()))
    return r.stdout


def write_reviews(program, doc):
    for station in STATIONS:
        with open(os.path.join(doc, "examples", station, "review.txt"), "wb") as f:
            f.write(review(program, doc, station))


def check(program, examples=HERE):
    """The names of the files in examples that differ from what the script and the program give now."""
    with tempfile.TemporaryDirectory() as fresh:
        os.symlink(PROFILES, os.path.join(fresh, "profiles"))
        write_logs(os.path.join(fresh, "examples"))
        write_reviews(program, fresh)
        differ = []
        for name in list(logs()) + [os.path.join(s, "review.txt") for s in STATIONS]:
            mine = os.path.join(examples, name)
            if not os.path.exists(mine) or not filecmp.cmp(mine, os.path.join(fresh, "examples", name), shallow=False):
                differ.append(name)
        return differ


def main():
    args = sys.argv[1:]
    if args[:1] == ["--check"] and len(args) in (2, 3):
        examples = os.path.join(args[2], "examples") if len(args) == 3 else HERE
        differ = check(os.path.abspath(args[1]), examples)
        for name in differ:
            print("%s differs from what make_examples.py gives" % os.path.join(examples, name))
        sys.exit(1 if differ else 0)
    if args and (args[0] != "--reviews" or len(args) != 2):
        sys.exit(__doc__)
    write_logs(HERE)
    if args:
        write_reviews(os.path.abspath(args[1]), os.path.dirname(HERE))


if __name__ == "__main__":
    main()
