"""`telvanix determine --station-file`, the built binary: the project's own station logs in the shapes
remote controls export, each checked whole against the figures worked by hand; a profile that cannot be
used is one line and exit 2; a live log is answered row by row."""
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check, Tmux, shell_quote  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures")
EXPECTED = os.path.join(FIXTURES, "logs")


def determine(*args, cwd=None, stdin=b""):
    return subprocess.run([PROGRAM, "determine", *args], input=stdin, capture_output=True, cwd=cwd, timeout=10)


def logs_made(directory):
    subprocess.run([sys.executable, os.path.join(FIXTURES, "make_logs.py"), directory], check=True)


# The profile, the files in the order given, the exit status.
FIXTURE_RUNS = [
    ("wide_units", ["wide_units.csv"], 3),
    ("semicolon", ["semicolon.csv"], 3),
    ("long", ["long.csv"], 2),
    ("daily", ["2025-03-08.csv", "2025-03-09.csv"], 3),
]


def the_four_logs_checked_whole():
    with tempfile.TemporaryDirectory() as d:
        logs_made(d)
        for name, files, status in FIXTURE_RUNS:
            r = determine("--station-file", os.path.join(EXPECTED, name + ".toml"), "--readings", *files, cwd=d)
            with open(os.path.join(EXPECTED, name + ".out"), "rb") as f:
                assert r.stdout == f.read(), (name, r.stdout.decode())
            with open(os.path.join(EXPECTED, name + ".err"), "rb") as f:
                assert r.stderr == f.read(), (name, r.stderr.decode())
            assert r.returncode == status, (name, r.returncode)


def json_lines_carry_the_same_figures():
    import csv
    import json
    with tempfile.TemporaryDirectory() as d:
        logs_made(d)
        profile = os.path.join(EXPECTED, "daily.toml")
        files = ["2025-03-08.csv", "2025-03-09.csv"]
        as_json = determine("--station-file", profile, "--readings", *files, "--format", "json", cwd=d)
        as_csv = determine("--station-file", profile, "--readings", *files, cwd=d)
        objects = [json.loads(line) for line in as_json.stdout.decode().splitlines()]
        rows = list(csv.DictReader(as_csv.stdout.decode().splitlines()))
        assert len(objects) == len(rows) == 6, (objects, rows)
        for o, row in zip(objects, rows):
            assert o["time_iso"] == row["time_iso"] and o["mode"] == row["mode"], (o, row)
            assert "%.1f" % o["percent_of_authorized"] == row["percent_of_authorized"], (o, row)
            assert o["within_tolerance"] == (row["within_tolerance"] == "yes"), (o, row)
        assert as_json.stderr == as_csv.stderr and as_json.returncode == as_csv.returncode == 3


def a_readings_file_as_json_lines():
    import json
    r = determine("--method", "meter", "--nominal", "10", "--antenna", "da", "--readings", "-", "--format", "json",
                  stdin=b"time,voltage,current,power\n2024-03-01 06:00,5000,2,9.5\n2024-03-01 06:01,5000,2,9\n")
    objects = [json.loads(line) for line in r.stdout.decode().splitlines()]
    assert [(o["line"], o["percent_of_authorized"], o["within_tolerance"]) for o in objects] == [
        (2, 90.2, True), (3, 85.5, False)], objects
    assert objects[0]["voltage"] == 5000 and objects[0]["f"] == 0.95, objects
    # The file's time column as it reads; no mode, for a station of one.
    assert [o["time"] for o in objects] == ["2024-03-01 06:00", "2024-03-01 06:01"], objects
    assert not any("mode" in o or "time_iso" in o for o in objects), objects
    assert r.stderr == b"telvanix: 2 readings, 1 within, 1 outside, 0 missing, 0 off, 0 refused\n", r.stderr
    assert r.returncode == 3
    # Without a time column it is read all the same; one reading is one.
    r = determine("--method", "meter", "--nominal", "10", "--antenna", "da", "--readings", "-", "--format", "json",
                  stdin=b"voltage,current,power\n5000,2,9.5\n")
    objects = [json.loads(line) for line in r.stdout.decode().splitlines()]
    assert [(o["line"], "time" in o) for o in objects] == [(2, False)], objects
    assert r.stderr == b"telvanix: 1 reading, 1 within, 0 outside, 0 missing, 0 off, 0 refused\n", r.stderr


GOOD_LOG = '[log]\ntime = "Time"\n[log.columns]\nvoltage = { name = "V" }\ncurrent = { name = "I" }\npower = { name = "P" }\n'
# A profile that cannot be used, and the one line it gives after "telvanix: PROFILE:".
PROFILE_ERRORS = [
    ("missing mode", 'method = "meter"\n' + GOOD_LOG,
     '1: mode: missing: a [mode.NAME] table, or nominal_kw and antenna for one mode'),
    ("unknown key", 'method = "meter"\nnominal_kw = 10\nantenna = "da"\n[log]\ndelimter = ";"\n',
     '5: log.delimter: unknown key'),
    ("bad unit", 'method = "meter"\nnominal_kw = 10\nantenna = "da"\n' + GOOD_LOG.replace('name = "V"', 'name = "V", unit = "kA"'),
     '7: log.columns.voltage.unit: "kA" is not a unit of voltage (mV, V, kV)'),
    ("bad time zone", 'time_zone = "America/Chicgo"\nnominal_kw = 10\nantenna = "da"\n' + GOOD_LOG,
     '1: time_zone: unknown time zone America/Chicgo'),
    ("a mode without its antenna", 'method = "meter"\n[mode.day]\nnominal_kw = 50\n[mode.night]\nnominal_kw = 10\nantenna = "da"\n',
     '2: mode.day.antenna: missing (da or nda)'),
    ("wrong type", 'method = "meter"\nnominal_kw = "ten"\nantenna = "da"\n', '2: nominal_kw: a number'),
    ("nominal outside", 'method = "meter"\n[mode.day]\nnominal_kw = 75\nantenna = "nda"\n',
     '3: mode.day.nominal_kw: 75: outside 0.01 to 50 kW'),
    ("not TOML", 'method = meter\n', None),
]


def a_profile_that_cannot_be_used_is_one_line_and_exit_2():
    with tempfile.TemporaryDirectory() as d:
        log = os.path.join(d, "log.csv")
        with open(log, "w") as f:
            f.write("Time,V,I,P\n2025-01-19T09:30,5000,2,9.5\n")
        for name, text, message in PROFILE_ERRORS:
            profile = os.path.join(d, "station.toml")
            with open(profile, "w") as f:
                f.write(text)
            r = determine("--station-file", profile, "--readings", log)
            assert r.returncode == 2 and r.stdout == b"", (name, r)
            assert r.stderr.count(b"\n") == 1 and r.stderr.endswith(b"\n"), (name, r.stderr)
            if message is None:
                assert r.stderr.startswith(("telvanix: %s:1: " % profile).encode()), (name, r.stderr)
            else:
                assert r.stderr.decode() == "telvanix: %s:%s\n" % (profile, message), (name, r.stderr)
        r = determine("--station-file", os.path.join(d, "none.toml"), "--readings", log)
        assert r.returncode == 2 and r.stderr.decode() == "telvanix: %s: No such file or directory\n" % os.path.join(
            d, "none.toml"), r


def a_live_log_is_answered_row_by_row():
    profile = os.path.join(EXPECTED, "wide_units.toml")
    p = subprocess.Popen([PROGRAM, "determine", "--station-file", profile, "--readings", "-"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        p.stdin.write(b"Date,Time,PA Volts (kV),PA Current (A),Fwd Pwr [W]\n01/19/2025,09:30:00,5.000,2.00,9000\n")
        p.stdin.flush()
        seen, deadline = b"", time.monotonic() + 2
        while seen.count(b"\n") < 2 and time.monotonic() < deadline:
            ready, _, _ = select.select([p.stdout], [], [], max(0, deadline - time.monotonic()))
            if ready:
                seen += os.read(p.stdout.fileno(), 4096)
        assert seen.count(b"\n") == 2 and seen.endswith(b",85.5,no\n"), seen
        p.stdin.write(b"01/19/2025,09:31:00,5.000,2.00,9500\n")
        p.stdin.close()
        rest = p.stdout.read()
        assert rest.endswith(b",90.2,yes\n"), rest
        assert p.wait(timeout=5) == 3
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def daily_files_in_any_order_are_read_in_time_order():
    with tempfile.TemporaryDirectory() as d:
        logs_made(d)
        r = determine("--station-file", os.path.join(EXPECTED, "daily.toml"), "--readings", "2025-03-09.csv",
                      "2025-03-08.csv", cwd=d)
        with open(os.path.join(EXPECTED, "daily.out"), "rb") as f:
            assert r.stdout == f.read(), r.stdout.decode()
        assert r.returncode == 3, r


def running_out_of_memory_is_one_line_and_exit_1():
    # The sanitizers reserve more address space than any small limit leaves: only the plain build is tried.
    linked = subprocess.run(["ldd", PROGRAM], capture_output=True).stdout
    if b"libasan" in linked:
        return
    import resource
    with tempfile.TemporaryDirectory() as d:
        profile = os.path.join(d, "station.toml")
        with open(profile, "w") as f:
            f.write('method = "meter"\nnominal_kw = 10\nantenna = "nda"\n[log]\ntime = "Time"\n')
        log = os.path.join(d, "log.csv")
        with open(log, "w") as f:
            # Every other reading outside: an excursion each, which the review keeps.
            import datetime
            start = datetime.datetime(2025, 1, 1)
            f.write("Time,power,voltage,current\n")
            for minute in range(200000):
                at = start + datetime.timedelta(minutes=minute)
                f.write("%sZ,%d,5000,2\n" % (at.isoformat(), 6 if minute % 2 else 10))

        def small_memory():
            resource.setrlimit(resource.RLIMIT_AS, (16 << 20, resource.RLIM_INFINITY))

        r = subprocess.run([PROGRAM, "review", "--station-file", profile, "--readings", log], capture_output=True,
                           timeout=60, preexec_fn=small_memory)
        assert r.returncode == 1 and r.stderr == b"telvanix: out of memory\n", (r.returncode, r.stderr[-300:])

        # In a group, the station that runs out of memory on its thread (or finds no thread to be had) is
        # that one line, and the others are reviewed.
        small = os.path.join(d, "small.toml")
        with open(small, "w") as f:
            f.write('station = "WSML"\nmethod = "meter"\nnominal_kw = 10\nantenna = "nda"\n[log]\ntime = "Time"\n')
        with open(os.path.join(d, "small.csv"), "w") as f:
            f.write("Time,power,voltage,current\n2025-01-01T00:00:00Z,10,5000,2\n")
        group = os.path.join(d, "group.toml")
        with open(group, "w") as f:
            f.write('[[station]]\nprofile = "small.toml"\nlogs = ["small.csv"]\n'
                    '[[station]]\nprofile = "station.toml"\nlogs = ["log.csv"]\n')

        def group_memory():
            resource.setrlimit(resource.RLIMIT_AS, (32 << 20, resource.RLIM_INFINITY))

        r = subprocess.run([PROGRAM, "review", "--group", group], capture_output=True, timeout=60,
                           preexec_fn=group_memory)
        assert r.returncode == 1 and r.stderr == b"telvanix: %s: out of memory\n" % profile.encode(), (
            r.returncode, r.stderr[-300:])
        assert [line.split()[0] for line in r.stdout.splitlines()] == [b"station", b"WSML"], r.stdout


def the_wide_and_the_long_layout_give_the_plain_files_rows():
    """The same readings as a plain readings file, as a wide log and as a long one, on the station's
    clock across both changes of daylight time: the same instants, inputs and figures row for row."""
    import csv
    import datetime
    import zoneinfo
    zone = zoneinfo.ZoneInfo("America/Chicago")
    starts = [datetime.datetime(2025, 3, 9, 6, tzinfo=datetime.timezone.utc),
              datetime.datetime(2025, 11, 2, 5, tzinfo=datetime.timezone.utc)]
    readings = []
    for start in starts:
        for i in range(300):  # five hours a minute apart, the change in the middle
            volts = 4990 + (i * 7) % 41
            amps = 2.0 + ((i * 13) % 21 - 10) / 1000
            power = 9.0 + ((i * 31) % 170) / 100  # 9.00 to 10.69 kW: some outside 90 to 105 %
            readings.append((start + datetime.timedelta(minutes=i), volts, "%.3f" % amps, "%.2f" % power))
    common = 'station = "WXYZ"\ntime_zone = "America/Chicago"\nmethod = "meter"\nnominal_kw = 10\nantenna = "da"\n'
    profiles = {
        "wide": common + '[log]\ntime = ["Date", "Time"]\ntime_format = "%m/%d/%Y %I:%M %p"\n'
                         '[log.columns]\nvoltage = { name = "PA Volts" }\ncurrent = { name = "PA Current" }\n'
                         'power = { name = "Fwd Pwr" }\n',
        "long": common + '[log]\nlayout = "long"\ntime = "Stamp"\ntime_format = "%Y-%m-%d %H:%M"\n'
                         '[log.long]\nchannel = "Channel"\nvalue = "Value"\n'
                         '[log.columns]\nvoltage = { name = "PA Volts" }\ncurrent = { name = "PA Current" }\n'
                         'power = { name = "Fwd Pwr" }\n',
    }
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "plain.csv"), "w", newline="") as f:
            f.write("time,voltage,current,power\n")
            for at, volts, amps, power in readings:
                f.write("%s,%d,%s,%s\n" % (at.strftime("%Y-%m-%dT%H:%MZ"), volts, amps, power))
        with open(os.path.join(d, "wide.csv"), "w", newline="") as f:
            f.write("Date,Time,\"PA Volts\",PA Current,Fwd Pwr\r\n")
            for at, volts, amps, power in readings:
                local = at.astimezone(zone)
                f.write("%s,%s,%d,\"%s\",%s\r\n" % (local.strftime("%m/%d/%Y"), local.strftime("%I:%M %p"), volts, amps, power))
        with open(os.path.join(d, "long.csv"), "w", newline="") as f:
            f.write("Stamp,Channel,Value\n")
            for at, volts, amps, power in readings:
                stamp = at.astimezone(zone).strftime("%Y-%m-%d %H:%M")
                f.write("%s,Fwd Pwr,%s\n%s,PA Volts,%d\n%s,PA Current,%s\n" % (stamp, power, stamp, volts, stamp, amps))
        for name, text in profiles.items():
            with open(os.path.join(d, name + ".toml"), "w") as f:
                f.write(text)

        def rows_of(result, time_key, inputs_after):
            assert result.returncode == 3, (result.returncode, result.stderr.decode()[-400:])
            rows = list(csv.DictReader(result.stdout.decode().splitlines()))
            out = []
            for row in rows:
                at = datetime.datetime.fromisoformat(row[time_key].replace("Z", "+00:00")).astimezone(datetime.timezone.utc)
                out.append((at, *(float(row[k]) for k in ("voltage", "current", "power")),
                            *(row[k] for k in inputs_after)))
            return out

        figures = ["dc_input_power_kw", "f", "f_above_0_99", "authorized_power_kw", "percent_of_authorized",
                   "within_tolerance"]
        plain = rows_of(determine("--method", "meter", "--nominal", "10", "--antenna", "da", "--readings", "plain.csv",
                                  cwd=d), "time", figures)
        assert len(plain) == len(readings), len(plain)
        assert any(row[-1] == "no" for row in plain) and any(row[-1] == "yes" for row in plain)
        for name in profiles:
            logged = rows_of(determine("--station-file", name + ".toml", "--readings", name + ".csv", cwd=d),
                             "time_iso", figures)
            assert len(logged) == len(plain), (name, len(logged))
            for a, b in zip(plain, logged):
                assert a == b, (name, a, b)


SIMPLE_STATION = 'time_zone = "America/Chicago"\nmethod = "meter"\nnominal_kw = 10\nantenna = "da"\n[log]\ntime = "time"\n'


def lines_of(path):
    with open(path, "rb") as f:
        return f.read().splitlines()


def a_live_cr_lf_log_into_a_file_is_answered_within_a_second_and_kept_on_ctrl_c():
    """tail -f of a log that ends its lines in CR LF, the answers going to a file: each row is in the
    file within a second of being logged, and Ctrl+C leaves every answer there, the counts told."""
    with tempfile.TemporaryDirectory() as d:
        profile, log, out = (os.path.join(d, n) for n in ("station.toml", "live.csv", "out.csv"))
        with open(profile, "w") as f:
            f.write(SIMPLE_STATION)
        with open(log, "wb") as f:
            f.write(b"time,voltage,current,power\r\n")
        command = "tail -f %s | %s determine --station-file %s --readings - > %s" % (
            shell_quote(log), shell_quote(PROGRAM), shell_quote(profile), shell_quote(out))
        with Tmux(["bash", "-c", command]) as t:
            deadline = time.monotonic() + 5
            while not (os.path.exists(out) and len(lines_of(out)) == 1) and time.monotonic() < deadline:
                time.sleep(0.02)
            assert len(lines_of(out)) == 1, "the header is written before any row"
            for minute, power, percent in (("00", b"9.5", b",90.2,yes"), ("01", b"9", b",85.5,no"),
                                           ("02", b"10", b",95.0,yes")):
                with open(log, "ab") as f:
                    f.write(b"2025-01-19 09:%s,5000,2,%s\r\n" % (minute.encode(), power))
                logged = time.monotonic()
                rows = int(minute) + 2
                while len(lines_of(out)) < rows and time.monotonic() - logged < 1.0:
                    time.sleep(0.02)
                assert len(lines_of(out)) == rows, (minute, lines_of(out))
                assert lines_of(out)[-1].endswith(percent), lines_of(out)
            t.send("C-c")
            t.wait_for(lambda lines: any("3 readings, 2 within, 1 outside" in l for l in lines), what="the counts")
            assert len(lines_of(out)) == 4 and lines_of(out)[-1].endswith(b",95.0,yes"), lines_of(out)


def two_pipes_are_read_once_each_in_the_order_given():
    """Logs given as pipes, a shell's <(...) or FIFOs made with mkfifo, are each read once, in the order
    they were named: put in time order they would have to be read twice."""
    first = "printf 'time,voltage,current,power\\n2025-01-19 09:00,5000,2,9.5\\n'"
    second = "printf 'time;voltage;current;power\\r\\n2025-01-19 09:10;5000;2;9\\r\\n'"
    with tempfile.TemporaryDirectory() as d:
        profile = os.path.join(d, "station.toml")
        with open(profile, "w") as f:
            f.write(SIMPLE_STATION)
        program = "%s determine --station-file %s --readings" % (shell_quote(PROGRAM), shell_quote(profile))
        fifos = [os.path.join(d, n) for n in ("one", "two")]
        for fifo in fifos:
            os.mkfifo(fifo)
        one, two = (shell_quote(f) for f in fifos)
        # A writer the program never opens would wait for it: ended with the run.
        writers = "%s > %s & %s > %s & " % (first, one, second, two)
        ending = "; s=$?; kill $(jobs -p) 2>/dev/null; exit $s"
        runs = [
            ("process substitution", "%s <(%s) <(%s)" % (program, first, second), [",90.2,yes", ",85.5,no"], 3),
            ("fifos", writers + "%s %s %s" % (program, one, two) + ending, [",90.2,yes", ",85.5,no"], 3),
            # Named later first: the earlier log's row comes after and is refused as going back.
            ("fifos named out of time order", writers + "%s %s %s" % (program, two, one) + ending, [",85.5,no"], 2),
        ]
        for what, command, endings, status in runs:
            r = subprocess.run(["bash", "-c", command], capture_output=True, timeout=10)
            rows = r.stdout.decode().splitlines()[1:]
            ended = len(rows) == len(endings) and all(row.endswith(e) for row, e in zip(rows, endings))
            assert ended, (what, rows, r.stderr)
            counts = r.stderr.decode().splitlines()[-1]
            within = endings.count(",90.2,yes")
            assert counts == "telvanix: %d reading%s, %d within, %d outside, 0 missing, 0 off, %d refused" % (
                len(rows), "" if len(rows) == 1 else "s", within, len(rows) - within, 2 - len(rows)), (what, counts)
            assert r.returncode == status, (what, r)


def sigterm_mid_file_leaves_every_answered_row_whole():
    """A long regular file is answered in large blocks; SIGTERM part way still leaves every row answered
    so far in the output, whole, and the counts of exactly those rows."""
    import re
    with tempfile.TemporaryDirectory() as d:
        log, out = os.path.join(d, "long.csv"), os.path.join(d, "out.csv")
        with open(log, "wb") as f:
            f.write(b"time,voltage,current,power\n" + b"2025-01-19 09:00,5000,2,9.5\n" * 4_000_000)
        with open(out, "wb") as o:
            p = subprocess.Popen([PROGRAM, "determine", "--method", "meter", "--nominal", "10", "--antenna", "da",
                                  "--readings", log], stdout=o, stderr=subprocess.PIPE)
            while os.path.getsize(out) < 1_000_000 and p.poll() is None:
                time.sleep(0.01)
            p.terminate()
            err = p.stderr.read().decode()
            status = p.wait(timeout=10)
        rows = lines_of(out)[1:]
        assert status == -15, (status, err)
        counted = re.fullmatch(r"telvanix: (\d+) readings, .*\n", err)
        assert counted and int(counted.group(1)) == len(rows) < 4_000_000, (err, len(rows))
        assert set(rows) == {b"2025-01-19 09:00,5000,2,9.5,10.000,0.950,no,10.530,90.2,yes"}, set(rows[-2:])


if __name__ == "__main__":
    c = Check()
    for fn in (the_four_logs_checked_whole, json_lines_carry_the_same_figures, a_readings_file_as_json_lines,
               a_profile_that_cannot_be_used_is_one_line_and_exit_2, a_live_log_is_answered_row_by_row,
               daily_files_in_any_order_are_read_in_time_order, running_out_of_memory_is_one_line_and_exit_1,
               the_wide_and_the_long_layout_give_the_plain_files_rows,
               a_live_cr_lf_log_into_a_file_is_answered_within_a_second_and_kept_on_ctrl_c,
               two_pipes_are_read_once_each_in_the_order_given, sigterm_mid_file_leaves_every_answered_row_whole):
        c.run(fn)
    c.finish()
