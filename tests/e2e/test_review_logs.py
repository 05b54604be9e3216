"""`telvanix review`, the built binary, on the review's own fixture logs (tests/fixtures/make_logs.py,
whose docstring works each figure out by hand): readings far beyond the worksheet's entry limits shown
as the excursions they are, a log stamped in UTC reviewed on the station's clock, gaps wherever they
stand, a log without one usable reading, and refused rows counted and folded (by the determination
of the same log too)."""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures")
PROFILES = os.path.join(FIXTURES, "logs")
LOGS = tempfile.mkdtemp(prefix="review-logs-")


def review(name, *args):
    profile = os.path.join(PROFILES, "review_%s.toml" % name)
    return subprocess.run([PROGRAM, "review", "--station-file", profile, "--readings", name + ".csv", *args],
                          capture_output=True, cwd=LOGS, timeout=10)


def as_json(name, *args):
    r = review(name, "--format", "json", *args)
    return json.loads(r.stdout), r


def excursion_summary(report):
    return [(e["start"], e["last_outside"], e["ended"], e["side"], e["worst_percent"], e["first_percent"],
             e["last_percent"]) for e in report["excursions"]]


def readings_beyond_the_entry_limits_are_excursions():
    report, r = as_json("over_power")
    assert r.returncode == 3 and r.stderr == b"", r
    assert (report["readings"], report["within"], report["outside"], report["without_f"]) == (6, 3, 3, 1), report
    assert excursion_summary(report) == [
        ("2025-01-20T10:05:00-06:00", "2025-01-20T10:05:00-06:00", "back within", "above", 122, 122, 122),
        ("2025-01-20T10:15:00-06:00", "2025-01-20T10:20:00-06:00", "back within", "above", 260, 260, 130),
    ], report["excursions"]


def a_utc_log_on_the_stations_days_and_clock():
    report, r = as_json("utc")
    assert r.returncode == 3, r
    assert report["first"] == "2025-11-01T23:50:00-05:00" and report["last"] == "2025-11-02T01:30:00-06:00", report
    assert [(d["date"], d["readings"]) for d in report["days"]] == [("2025-11-01", 1), ("2025-11-02", 8)], report
    assert [(e["start"], e["end"]) for e in report["excursions"]] == [
        ("2025-11-02T01:30:00-05:00", "2025-11-02T01:50:00-05:00"),
        ("2025-11-02T01:10:00-06:00", "2025-11-02T01:30:00-06:00")], report["excursions"]
    # The night the clock falls back, each time of the repeated hour says which it is.
    text = review("utc").stdout.decode()
    assert "  2025-11-02 01:30 CDT to 01:50 CDT, 20 min, above, worst 120.00 %" in text, text
    assert "  2025-11-02 01:10 CST to 01:30 CST, 20 min, below, worst 80.00 %" in text, text
    assert "    before 100.00 % at 2025-11-02 01:50 CDT\n" in text, text
    assert "period 2025-11-01 23:50 to 2025-11-02 01:30 CST\n" in text, text
    # The page marks them alike: each excursion's start and end in its table.
    with tempfile.TemporaryDirectory() as d:
        page = os.path.join(d, "night.html")
        assert review("utc", "--html", page).returncode == 3
        with open(page) as f:
            html = f.read()
        for start, end in (("01:30 CDT", "01:50 CDT"), ("01:10 CST", "01:30 CST")):
            cells = ('<td class="time"><span class="stamp">2025-11-02</span> <span class="stamp">%s</span></td>'
                     '<td class="time"><span class="stamp">2025-11-02</span> <span class="stamp">%s</span></td>')
            assert cells % (start, end) in html, (start, end)


def gaps_wherever_they_stand_and_the_silence_before_off():
    expected = [("2025-01-20T00:00:00-06:00", 20), ("2025-01-20T00:20:00-06:00", 60), ("2025-01-20T02:30:00-06:00", 30)]
    for args in ([], ["--gap", "15"]):
        report, r = as_json("early_gaps", *args)
        assert r.returncode == 3, (args, r)
        assert report["gap_minutes"] == 15 and report["median_step_minutes"] == 5, (args, report)
        assert [(g["start"], g["minutes"]) for g in report["gaps"]] == expected, (args, report["gaps"])
        assert (report["covered_hours"], report["period_hours"]) == (1.6, 3.7), report
        # The reading at 80 % is followed by silence, then "off": the gap ends it, at that reading.
        assert excursion_summary(report) == [
            ("2025-01-20T02:30:00-06:00", "2025-01-20T02:30:00-06:00", "gap", "below", 80, 80, 80)], report
        assert report["excursions"][0]["end"] == "2025-01-20T02:30:00-06:00" and report["excursions"][0]["after"] is None
    text = review("early_gaps").stdout.decode()
    assert "gaps: 3\n" in text and "    ended: gap\n" in text, text
    # The page gives the time off the air with its times, from the first row off to the first back on.
    with tempfile.TemporaryDirectory() as d:
        page = os.path.join(d, "off.html")
        assert review("early_gaps", "--html", page).returncode == 3
        with open(page) as f:
            html = f.read()
        cell = '<td class="time"><span class="stamp">2025-01-20</span> <span class="stamp">%s</span></td>'
        row = '<tr>%s%s<td class="number">15</td></tr>' % (cell % "03:00", cell % "03:15")
        assert '<h2>Off the air</h2>' in html and row in html, html[html.find("<h2>Gaps"):html.find("<h2>Days")]


def a_gap_and_the_first_row_in_the_repeated_hour_say_which_they_are():
    # 06:00Z is 01:00 CDT, an hour the clock names again at 07:00Z in CST; 08:10Z is 02:10 CST, named once.
    stamps = ["06:00", "06:10", "06:20", "06:30", "07:40", "07:50", "08:00", "08:10"]
    with open(os.path.join(LOGS, "repeated.csv"), "w") as f:
        f.write("Time,Ep,Ip,P\n" + "".join("2025-11-02T%s:00Z,1000,1.4,1.0\n" % t for t in stamps))
    r = subprocess.run([PROGRAM, "review", "--station-file", os.path.join(PROFILES, "review_utc.toml"),
                        "--readings", "repeated.csv"], capture_output=True, cwd=LOGS, timeout=10)
    text = r.stdout.decode()
    assert "period 2025-11-02 01:00 CDT to 2025-11-02 02:10\n" in text, text
    assert "gaps: 1\n  2025-11-02 01:30 CDT to 01:40 CST, 70 min\n" in text, text


def after_terms(text):
    """The review's text from its summary on: the terms it opens with have tests of their own."""
    at = text.find("\nreadings ")
    assert at >= 0, text
    return text[at + 1:]


def no_usable_reading_is_no_clean_week():
    r = review("all_missing")
    assert r.returncode == 3, r
    text = after_terms(r.stdout.decode())
    assert text.startswith("readings 0, within 0, outside 0, missing 4, off 0, refused 0\n"
                           "no usable reading: nothing shows the power within 90 to 105 %\n"), text
    report, _ = as_json("all_missing")
    assert report["usable"] is False and report["covered_hours"] == 0, report
    r = review("all_missing", "--format", "csv")
    assert r.returncode == 3 and r.stdout.decode().count("\n") == 1, r
    assert r.stderr.decode() == ("telvanix: no usable reading: nothing shows the power within 90 to 105 %\n"
                                 "telvanix: 0 readings, 0 within, 0 outside, 4 missing, 0 off, 0 refused\n"), r


def refused_rows_are_counted_and_a_repeated_message_folded():
    r = review("refused")
    assert r.returncode == 2, r
    err = r.stderr.decode().splitlines()
    nite = ["telvanix: refused.csv:%d: mode nite: none of day, night" % line for line in range(3, 13)]
    told = nite + [
        'telvanix: refused.csv:18: P 1,0: not a number (decimal = "," in [log] would read it)',
        "telvanix: and 5 more rows like it, the last refused.csv:17: mode nite: none of day, night",
    ]
    assert err == told, err
    # The determination of the same log tells its refusals alike, before its line of counts.
    profile = os.path.join(PROFILES, "review_refused.toml")
    d = subprocess.run([PROGRAM, "determine", "--station-file", profile, "--readings", "refused.csv"],
                       capture_output=True, cwd=LOGS, timeout=10)
    assert d.returncode == 2, d
    err = d.stderr.decode().splitlines()
    assert err[:-1] == told and err[-1].endswith(", 16 refused"), err
    text = after_terms(r.stdout.decode())
    assert text.startswith("readings 2, within 2, outside 0, missing 0, off 0, refused 16\n"
                           "  refused: refused.csv:3: mode nite: none of day, night\n"), text
    # Five listed, so ten more of the kind; the decimal comma's row, told on standard error after the
    # tenth, is listed too.
    assert ("  refused: and 10 more rows like it, the last refused.csv:17: mode nite: none of day, night\n"
            '  refused: refused.csv:18: P 1,0: not a number (decimal = "," in [log] would read it)\n') in text, text
    report, _ = as_json("refused")
    assert report["refused"] == 16 and len(report["refusals"]) == 7, report
    # The CSV is the excursions alone: the counts follow the refusals on standard error.
    r = review("refused", "--format", "csv")
    assert r.returncode == 2 and r.stdout.decode().count("\n") == 1, r
    assert r.stderr.decode().splitlines()[-1] == (
        "telvanix: 2 readings, 2 within, 0 outside, 0 missing, 0 off, 16 refused"), r.stderr
    with tempfile.TemporaryDirectory() as d:
        page = os.path.join(d, "week.html")
        review("refused", "--html", page)
        with open(page) as f:
            html = f.read()
        assert "<th>refused</th>" in html and "<li>refused.csv:3: mode nite: none of day, night</li>" in html, html


if __name__ == "__main__":
    subprocess.run([sys.executable, os.path.join(FIXTURES, "make_logs.py"), LOGS], check=True)
    c = Check()
    for fn in (readings_beyond_the_entry_limits_are_excursions, a_utc_log_on_the_stations_days_and_clock,
               gaps_wherever_they_stand_and_the_silence_before_off,
               a_gap_and_the_first_row_in_the_repeated_hour_say_which_they_are, no_usable_reading_is_no_clean_week,
               refused_rows_are_counted_and_a_repeated_message_folded):
        c.run(fn)
    import shutil
    shutil.rmtree(LOGS, ignore_errors=True)
    c.finish()
