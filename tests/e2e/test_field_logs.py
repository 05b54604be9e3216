"""`telvanix determine` and `review`, the built binary, on logs in the seven shapes field loggers write
(tests/fixtures/make_field_logs.py; the figures of a few rows of each worked by hand in
tests/fixtures/field/worked.md): each read whole by its profile, with the counts stated there."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures")
PROFILES = os.path.join(FIXTURES, "field")
LOGS = tempfile.mkdtemp(prefix="field-logs-")


def run(command, profile, files, *args):
    return subprocess.run([PROGRAM, command, "--station-file", os.path.join(PROFILES, profile + ".toml"),
                           "--readings", *files, *args], capture_output=True, cwd=LOGS, timeout=10)


def review_json(profile, files):
    r = run("review", profile, files, "--format", "json")
    return json.loads(r.stdout), r


# The profile, the files, the line of counts, the exit status: worked.md gives each.
COUNTS = [
    ("dashboard", ["dashboard.csv"], "23 readings, 23 within, 0 outside, 3 missing, 0 off, 0 refused, 36 other", 0),
    ("rf_meter", ["rf_power_data_2026-03-05_00-00-00.csv"],
     "11 readings, 10 within, 1 outside, 0 missing, 0 off, 0 refused", 3),
    ("site", ["site.csv"], "11 readings, 11 within, 0 outside, 2 missing, 0 off, 0 refused", 0),
    ("recorder", ["2026_03/2026_03_07.csv", "2026_03/2026_03_08.csv"],
     "8 readings, 7 within, 1 outside, 0 missing, 0 off, 0 refused", 3),
    ("gateway", ["gateway.csv"], "7 readings, 7 within, 0 outside, 1 missing, 0 off, 0 refused", 0),
    ("datalogger", ["CR1000_Table1.dat"], "10 readings, 9 within, 1 outside, 2 missing, 0 off, 0 refused", 3),
    ("meter_gateway", ["meter_gw.log"], "8 readings, 8 within, 0 outside, 1 missing, 0 off, 0 refused", 0),
]


def each_log_read_whole_with_its_counts():
    for profile, files, counts, status in COUNTS:
        r = run("determine", profile, files)
        assert r.stderr.decode() == "telvanix: %s\n" % counts, (profile, r.stderr)
        assert r.returncode == status, (profile, r.returncode)


def rows_of(profile, files):
    import csv
    r = run("determine", profile, files)
    return list(csv.DictReader(r.stdout.decode().splitlines()))


def the_standby_is_other_and_the_dropout_a_gap():
    report, r = review_json("dashboard", ["dashboard.csv"])
    assert r.returncode == 0, r
    assert (report["readings"], report["missing"], report["off"], report["other"]) == (23, 3, 0, 36), report
    assert report["median_step_minutes"] == 10 and report["gap_minutes"] == 30, report
    assert [(g["start"], g["minutes"]) for g in report["gaps"]] == [
        ("2026-03-05T02:00:00-06:00", 120), ("2026-03-05T04:50:00-06:00", 40)], report["gaps"]
    assert report["excursions"] == [], report["excursions"]
    text = run("review", "dashboard", ["dashboard.csv"]).stdout.decode()
    assert "readings 23, within 23, outside 0, missing 3, off 0, refused 0, other 36\n" in text, text
    page = os.path.join(LOGS, "dashboard.html")
    run("review", "dashboard", ["dashboard.csv"], "--html", page)
    with open(page) as f:
        assert "<p>Rows of another transmitter in the log (other), not reviewed: 36.</p>" in f.read()
    rows = rows_of("dashboard", ["dashboard.csv"])
    assert len(rows) == 26 and [r["gap"] for r in rows if r["gap"]] == ["status"] * 3, rows


def marks_and_units_lines_as_worked():
    site = rows_of("site", ["site.csv"])
    assert [(r["time"], r["gap"]) for r in site if r["gap"]] == [
        ("2026-03-05 01:00:00", "quality"), ("2026-03-05 01:15:00", "quality")], site
    assert (site[0]["f"], site[0]["percent_of_authorized"]) == ("0.750", "100.0"), site[0]
    table = rows_of("datalogger", ["CR1000_Table1.dat"])
    assert [r["line"] for r in table if r["gap"]] == ["9", "13"], table
    no_amps = [r for r in table if r["time"] == "2026-03-05 00:30:00"][0]
    assert no_amps["f"] == "" and no_amps["percent_of_authorized"] == "100.0", no_amps
    assert table[-2]["percent_of_authorized"] == "85.0" and table[-2]["within_tolerance"] == "no", table[-2]
    gateway = rows_of("gateway", ["gateway.csv"])
    error = [r for r in gateway if r["gap"]]
    assert [(r["time_iso"], r["gap"], r["mode"]) for r in error] == [("2026-11-01T01:30:00-06:00", "error", "")], error


def clocks_from_names_seconds_and_offsets():
    rf = rows_of("rf_meter", ["rf_power_data_2026-03-05_00-00-00.csv"])
    assert [r["time_iso"] for r in rf][4:7] == ["2026-03-05T00:04:00-06:00", "2026-03-05T00:05:00-06:00",
                                               "2026-03-05T00:06:00-06:00"], rf
    assert rf[5]["percent_of_authorized"] == "120.0" and rf[5]["f"] == "", rf[5]
    days = rows_of("recorder", ["2026_03/2026_03_07.csv", "2026_03/2026_03_08.csv"])
    assert [r["time_iso"] for r in days[4:]] == ["2026-03-08T00:00:00-06:00", "2026-03-08T01:00:00-06:00",
                                                 "2026-03-08T03:00:00-05:00", "2026-03-08T04:00:00-05:00"], days
    assert days[-1]["percent_of_authorized"] == "85.5", days[-1]
    gateway = rows_of("gateway", ["gateway.csv"])
    assert [r["time_iso"][11:] for r in gateway][:4] == ["00:30:00-05:00", "01:00:00-05:00", "01:30:00-05:00",
                                                         "01:00:00-06:00"], gateway
    assert gateway[2]["percent_of_authorized"] == "95.0", gateway[2]


def explain_says_what_the_power_only_log_has_not():
    r = run("determine", "rf_meter", ["rf_power_data_2026-03-05_00-00-00.csv"], "--explain")
    text = r.stdout.decode()
    assert r.returncode == 0, r
    assert "voltage: no column in the log: F is left empty\n" in text, text
    assert "  power 1 kW, voltage none, current none\n  DC input power: none\n  F: none\n" in text, text


# --explain: the line each profile's clock and marks give, as the reader takes them.
EXPLAINED = [
    ("dashboard", "dashboard.csv",
     ['status: column 4 "rf_state", on: 1; off: 0, 2; any other value unknown (the row missing); in the first 20 '
      'rows: 1 (10); 10 on, 0 off, 0 unknown',
      'select: column 2 "tx_id", this station\'s rows: main; in the first 20 rows: 10 other']),
    ("site", "site.csv", ["quality: column 5, good: G; in the first 13 rows: 2 marked not good (missing)"]),
    ("gateway", "gateway.csv",
     ['offset: column 7 "UTC Offset (Minutes)", each stamp\'s offset from UTC in min, east positive: it settles '
      'the repeated hour',
      'error: column 2 "Error", ok: 0; in the first 8 rows: 1 with an error (missing)']),
    ("meter_gateway", "meter_gw.log",
     ["time: column 1, read as ISO 8601, or MM/DD/YYYY or DD/MM/YYYY HH:MM[:SS] with or without AM/PM (the order a "
      "day or month over 12 proves), in UTC (the log's clock), shown in America/Chicago"]),
    ("recorder", "2026_03/2026_03_08.csv",
     ['time: column 1 "Time", read as a time of day (HH:MM[:SS]) on 2026-03-08, the date in the file\'s name '
      '(date_from_name "%Y_%m_%d"), in America/Chicago']),
    ("rf_meter", "rf_power_data_2026-03-05_00-00-00.csv",
     ['time: column 1 "Time (s)", read as seconds since 2026-03-05T00:00:00-06:00, the start in the file\'s name '
      '(start_from_name "%Y-%m-%d_%H-%M-%S"), in America/Chicago']),
]


def explain_tells_each_clock_and_mark():
    for profile, log, lines in EXPLAINED:
        r = run("determine", profile, [log], "--explain")
        assert r.returncode == 0, (profile, r)
        text = r.stdout.decode().splitlines()
        for line in lines:
            assert line in text, (profile, line, text)


def a_utc_log_reviewed_on_the_stations_days():
    report, r = review_json("meter_gateway", ["meter_gw.log"])
    assert r.returncode == 0, r
    assert [(d["date"], d["readings"]) for d in report["days"]] == [("2026-03-04", 4), ("2026-03-05", 4)], report
    assert report["first"] == "2026-03-04T22:00:00-06:00" and report["last"] == "2026-03-05T02:00:00-06:00", report
    assert report["missing"] == 1 and report["gaps"] == [], report


def the_header_message_names_what_is_missing():
    with open(os.path.join(PROFILES, "rf_meter.toml")) as f:
        text = f.read()
    profile = os.path.join(LOGS, "rf_with_plate.toml")
    with open(profile, "w") as f:
        f.write(text + 'voltage = { name = "PA V" }\n')
    log = "rf_power_data_2026-03-05_00-00-00.csv"
    r = subprocess.run([PROGRAM, "determine", "--station-file", profile, "--readings", log],
                       capture_output=True, cwd=LOGS, timeout=10)
    assert r.returncode == 2, r
    assert r.stderr.decode().splitlines()[0] == ('telvanix: %s: no line names the columns of %s: line 1 names '
                                                 '"Time (s)", "Fwd_Power (W)" but no column for voltage "PA V"'
                                                 % (log, profile)), r.stderr


if __name__ == "__main__":
    subprocess.run([sys.executable, os.path.join(FIXTURES, "make_field_logs.py"), LOGS], check=True)
    c = Check()
    for fn in (each_log_read_whole_with_its_counts, the_standby_is_other_and_the_dropout_a_gap,
               marks_and_units_lines_as_worked, clocks_from_names_seconds_and_offsets,
               explain_says_what_the_power_only_log_has_not, explain_tells_each_clock_and_mark,
               a_utc_log_reviewed_on_the_stations_days,
               the_header_message_names_what_is_missing):
        c.run(fn)
    shutil.rmtree(LOGS, ignore_errors=True)
    c.finish()
