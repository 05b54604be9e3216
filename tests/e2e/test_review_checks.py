"""`telvanix review` of the review fixtures (tests/fixtures/make_logs.py, figures worked by hand in its
docstring), the built binary: the antenna monitor's runs and days, the wrong-mode run of a late switch
across the March change, a log without a mode column judged by the schedule, reduced power's 10th and 30th
day and the day it ended, F per mode, and the terms the figures rest on."""
import json
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures")
EXPECTED = os.path.join(FIXTURES, "logs")


def review(profile, *logs, fmt="json"):
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([sys.executable, os.path.join(FIXTURES, "make_logs.py"), d], check=True)
        r = subprocess.run([PROGRAM, "review", "--station-file", os.path.join(EXPECTED, profile + ".toml"),
                            "--readings", *logs, "--format", fmt], capture_output=True, text=True, cwd=d, timeout=30)
    assert r.stderr == "", r.stderr
    return (json.loads(r.stdout) if fmt == "json" else r.stdout), r.returncode


def the_antenna_monitor_of_three_towers():
    out, status = review("review_towers", "towers.csv")
    assert status == 3, status  # runs out of tolerance want the chief operator's eye
    runs = [(a["tower"], a["parameter"], a["start"], a["end"], a["minutes"], a["worst_deviation"], a["severity"])
            for a in out["antenna_monitor"]]
    assert runs == [
        ("2", "ratio", "2025-01-20T20:00:00-06:00", "2025-01-20T20:30:00-06:00", 30, 6.0, "tolerance"),
        ("3", "ratio", "2025-01-20T23:00:00-06:00", "2025-01-20T23:30:00-06:00", 30, 16.0, "variance"),
        ("2", "phase", "2025-01-21T02:00:00-06:00", "2025-01-21T02:20:00-06:00", 20, 4.0, "tolerance"),
    ], runs
    # Phases logged on both sides of 180 degrees are 1.5 and 2.5 degrees off, never a run.
    t3_phase = [(d["date"], d["lowest"], d["highest"]) for d in out["antenna_days"]
                if d["tower"] == "3" and d["parameter"] == "phase"]
    assert t3_phase == [("2025-01-20", 1.5, 2.5), ("2025-01-21", 1.5, 2.5)], t3_phase
    assert out["excursions"] == [] and out["wrong_mode"] == [], out
    text, _ = review("review_towers", "towers.csv", fmt="text")
    assert "antenna monitor: 3 runs out of tolerance, 1 substantially at variance" in text, text
    assert "  2025-01-20 23:00 to 23:30, 30 min, tower 3 ratio, worst +16.00 %, at variance\n" in text, text
    # The page's summary counts the checks' findings beside the power's.
    with tempfile.TemporaryDirectory() as d:
        page = os.path.join(d, "towers.html")
        _, status = review("review_towers", "towers.csv", "--html", page, fmt="text")
        with open(page, encoding="utf-8") as f:
            html = f.read()
        counts = ('<table class="summary">\n<tr><th>antenna-monitor runs</th><th>reduced-power days</th></tr>\n'
                  '<tr><td class="number">3</td><td class="number">0</td></tr>\n</table>')
        assert status == 3 and counts in html, html[html.find("<h2>Summary"):html.find("<h2>Percent")]


def a_late_switch_across_the_march_change():
    out, status = review("review_schedule", "schedule_week.csv")
    assert status == 3, status
    # Every other switch of the week is on time, before the change (18:00 CST) and after it (19:00 CDT).
    assert out["wrong_mode"] == [{"start": "2025-03-11T19:00:00-05:00", "end": "2025-03-11T19:10:00-05:00",
                                  "minutes": 10, "logged": "day", "required": "night"}], out["wrong_mode"]
    assert out["excursions"] == [], out["excursions"]
    f = {m["mode"]: (m["readings"], m["lowest"], m["median"], m["highest"], m["above_0_99"], m["profile_f"],
                     m["change"]) for m in out["f"]}
    assert f == {"day": (491, 0.714, 0.714, 0.729, 0, 0.7, 0.014),
                 "night": (511, 0.675, 0.675, 0.675, 0, 0.68, -0.005)}, f
    assert (out["station"], out["transmitter"], out["time_zone"], out["method"]) == (
        "WSCH", "Main, 2019", "America/Chicago", "meter"), out
    assert out["modes"] == [
        {"mode": "day", "nominal_kw": 5, "antenna": "nda", "authorized_kw": 5, "low_kw": 4.5, "high_kw": 5.25},
        {"mode": "night", "nominal_kw": 1, "antenna": "da", "authorized_kw": 1.08, "low_kw": 0.972,
         "high_kw": 1.134}], out["modes"]


def a_log_without_a_mode_column_is_judged_by_the_schedule():
    out, status = review("review_nomode", "schedule_nomode.csv")
    assert status == 3, status
    # The day's 5 kW logged at 19:00 CDT, when the licence wants the night's 1.08 kW.
    assert [(e["start"], e["side"], e["mode"]) for e in out["excursions"]] == [
        ("2025-03-11T19:00:00-05:00", "above", "night")], out["excursions"]
    days = {(d["date"], d["mode"]): d["readings"] for d in out["days"]}
    # Day rows from 06:20 to 17:50 standard time: 70 on every day. 2025-03-09 is 23 hours long, 138 rows;
    # its day rows are 07:20 to 18:50 CDT on the clock, and its night has 68.
    assert days[("2025-03-08", "day")] == 70 and days[("2025-03-08", "night")] == 74, days
    assert days[("2025-03-09", "day")] == 70 and days[("2025-03-09", "night")] == 68, days


def twelve_days_at_reduced_power():
    cases = [
        (["reduced_a.csv"], {"days": 12, "from": "2025-02-03", "tenth_day": "2025-02-12",
                             "thirtieth_day": "2025-03-04", "restored": "", "to_end_of_log": True}),
        (["reduced_a.csv", "reduced_b.csv"], {"days": 12, "from": "2025-02-03", "tenth_day": "2025-02-12",
                                              "thirtieth_day": "2025-03-04", "restored": "2025-02-15",
                                              "to_end_of_log": False}),
    ]
    for logs, expected in cases:
        out, _ = review("review_reduced", *logs)
        got = {k: out["reduced_power"][k] for k in expected}
        assert got == expected, (logs, got)
    text, _ = review("review_reduced", "reduced_a.csv", fmt="text")
    assert "  12 in a row to the end of the log, from 2025-02-03; 10th day 2025-02-12, 30th day 2025-03-04\n" \
        in text, text


GROUP = """[[station]]
profile = "profiles/review_towers.toml"
logs = ["towers.csv"]
[[station]]
profile = "profiles/review_schedule.toml"
logs = ["wsch/week-*.csv"]
[[station]]
profile = "profiles/review_reduced.toml"
logs = ["reduced_?.csv"]
"""


def a_group_of_three_stations_with_one_index():
    import shutil
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([sys.executable, os.path.join(FIXTURES, "make_logs.py"), d], check=True)
        os.makedirs(os.path.join(d, "wsch"))
        shutil.move(os.path.join(d, "schedule_week.csv"), os.path.join(d, "wsch", "week-10.csv"))
        shutil.copytree(EXPECTED, os.path.join(d, "profiles"))
        with open(os.path.join(d, "group.toml"), "w") as f:
            f.write(GROUP)
        pages = os.path.join(d, "pages")
        # From elsewhere: the group's paths are the group file's own.
        r = subprocess.run([PROGRAM, "review", "--group", os.path.join(d, "group.toml"), "--html", pages],
                           capture_output=True, text=True, cwd="/", timeout=60)
        assert r.returncode == 3 and r.stderr == "", (r.returncode, r.stderr)
        lines = r.stdout.splitlines()
        assert lines[0].split() == ["station", "readings", "within", "excursions", "antenna", "runs", "wrong", "mode",
                                    "reduced", "days", "hours"], lines[0]
        rows = [line.split() for line in lines[1:]]
        assert rows == [["WTWR", "73", "73", "0", "3", "0", "0", "12.0"],
                        ["WSCH", "1002", "1002", "0", "0", "1", "0", "166.8"],
                        ["WRED", "384", "143", "13", "0", "0", "12", "383.0"]], rows
        assert sorted(os.listdir(pages)) == ["1-WTWR.html", "2-WSCH.html", "3-WRED.html", "index.html"], os.listdir(pages)
        with open(os.path.join(pages, "index.html"), encoding="utf-8") as f:
            index = f.read()
        for page in ("1-WTWR.html", "2-WSCH.html", "3-WRED.html"):
            assert index.count('href="%s"' % page) == 1, index
        # Each page is the one a review of that station alone writes, but for the time it was made.
        made = re.compile(r"<tr><th>made</th><td>[^<]*</td></tr>")
        alone = [("review_towers", ["towers.csv"]), ("review_schedule", ["wsch/week-10.csv"]),
                 ("review_reduced", ["reduced_a.csv", "reduced_b.csv"])]
        for page, (profile, logs) in zip(("1-WTWR.html", "2-WSCH.html", "3-WRED.html"), alone):
            single = os.path.join(d, "alone-" + page)
            subprocess.run([PROGRAM, "review", "--station-file", os.path.join(d, "profiles", profile + ".toml"),
                            "--readings", *[os.path.join(d, log) for log in logs], "--html", single],
                           capture_output=True, timeout=60)
            with open(os.path.join(pages, page), encoding="utf-8") as f, open(single, encoding="utf-8") as g:
                ours, theirs = f.read(), g.read()
            assert len(made.findall(ours)) == 1 and made.sub("", ours) == made.sub("", theirs), page
        # The pages are records: a second run keeps them, told before any log is read, unless --force.
        again = [PROGRAM, "review", "--group", os.path.join(d, "group.toml"), "--html", pages]
        with open(os.path.join(pages, "index.html"), "w") as f:
            f.write("kept")
        r = subprocess.run(again, capture_output=True, text=True, timeout=60)
        assert r.returncode == 2 and r.stdout == "" and "index.html: the file exists (--force replaces it)" in r.stderr, r
        os.remove(os.path.join(pages, "index.html"))
        r = subprocess.run(again, capture_output=True, text=True, timeout=60)
        assert r.returncode == 2 and r.stderr.count("the file exists") == 3 and "station" not in r.stdout.split("\n", 1)[1], r
        r = subprocess.run(again + ["--force"], capture_output=True, text=True, timeout=60)
        assert r.returncode == 3 and r.stderr == "", r
        assert sorted(os.listdir(pages)) == ["1-WTWR.html", "2-WSCH.html", "3-WRED.html", "index.html"], os.listdir(pages)
        # Never over a log of any station, even with --force; a FIFO under a page's name is refused without
        # waiting for a reader, the other stations' pages written all the same.
        index_path, fifo = os.path.join(pages, "index.html"), os.path.join(pages, "2-WSCH.html")
        log = os.path.join(d, "wsch", "week-10.csv")
        with open(log, "rb") as f:
            log_bytes = f.read()
        os.remove(index_path)
        os.link(log, index_path)
        r = subprocess.run(again + ["--force"], capture_output=True, text=True, timeout=60)
        assert r.returncode == 2 and r.stdout == "" and r.stderr == (
            "telvanix: --html %s: a log being read (a page never replaces one)\n" % index_path), r
        os.remove(index_path)
        with open(log, "rb") as f:
            assert f.read() == log_bytes
        os.remove(fifo)
        os.mkfifo(fifo)
        r = subprocess.run(again + ["--force"], capture_output=True, text=True, timeout=60)
        assert r.returncode == 1 and r.stderr == "telvanix: --html %s: not a file or a printer\n" % fifo, r
        os.remove(fifo)
        assert sorted(os.listdir(pages)) == ["1-WTWR.html", "3-WRED.html", "index.html"], os.listdir(pages)
        # Past the file size limit each page and the index fail in one line: what was there is kept as it
        # was, nothing is left beside, and the stations' lines still go out.
        kept = {}
        for name in os.listdir(pages):
            with open(os.path.join(pages, name), "rb") as f:
                kept[name] = f.read()

        def no_room():
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.RLIM_INFINITY))

        r = subprocess.run(again + ["--force"], capture_output=True, text=True, timeout=60, preexec_fn=no_room)
        assert r.returncode == 1 and r.stderr.splitlines() == [
            "telvanix: --html %s/%s: File too large (no page written; a file that was there is kept as it was)"
            % (pages, name) for name in ("1-WTWR.html", "2-WSCH.html", "3-WRED.html", "index.html")], r
        assert len(r.stdout.splitlines()) == 4, r.stdout
        assert sorted(os.listdir(pages)) == sorted(kept), os.listdir(pages)
        for name, content in kept.items():
            with open(os.path.join(pages, name), "rb") as f:
                assert f.read() == content, name
        r = subprocess.run(again + ["--force"], capture_output=True, text=True, timeout=60)
        assert r.returncode == 3 and r.stderr == "", r
        r = subprocess.run([PROGRAM, "review", "--group", os.path.join(d, "group.toml"), "--format", "json"],
                           capture_output=True, text=True, timeout=60)
        assert [o["station"] for o in json.loads(r.stdout)] == ["WTWR", "WSCH", "WRED"], r.stdout[:200]
        # A pattern that matches nothing is refused, naming it.
        with open(os.path.join(d, "group.toml"), "w") as f:
            f.write(GROUP.replace("reduced_?.csv", "reduced_x*.csv"))
        r = subprocess.run([PROGRAM, "review", "--group", os.path.join(d, "group.toml")], capture_output=True,
                           text=True, timeout=60)
        assert r.returncode == 2 and r.stderr.count("\n") == 1 and "no file matches" in r.stderr, r.stderr


if __name__ == "__main__":
    c = Check()
    for fn in (the_antenna_monitor_of_three_towers, a_late_switch_across_the_march_change,
               a_log_without_a_mode_column_is_judged_by_the_schedule, twelve_days_at_reduced_power,
               a_group_of_three_stations_with_one_index):
        c.run(fn)
    c.finish()
