#!/usr/bin/env python3
"""`telvanix review` of the fixture week's log, and its page as a person sees it in a real browser:
headless Chromium renders it to a PNG, which is decoded here (zlib from the standard library) and looked
at: the chart is there, the lines at 90 and 105 % lie on the rows the percent axis puts them, and each excursion is
marked in its colour at the place its time puts it. The page must also parse as well-formed markup and
name nothing outside itself; the JSON and CSV of the same week must read back as JSON and CSV.

    test_review_page.py PATH/TO/telvanix

Exits 77 (skipped) where no chromium is installed.
"""
import csv
import datetime
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

PROGRAM = os.path.abspath(sys.argv[1])
WEEK_LOG = os.path.join(os.path.dirname(PROGRAM), "tests", "review_week_log")
SKIP = 77

# The chart's colours (src/review/chart_svg.h).
PLOT = (0xEE, 0xF3, 0xF8)
READING = (0x1F, 0x4E, 0x99)
BOUND = (0x1A, 0x7F, 0x37)
EXCURSION = (0xF0, 0x8C, 0x78)
EXCURSION_ABOVE = (0xE0, 0xB0, 0x30)
GAP = (0xB8, 0xB8, 0xB8)
# The plot's size in the page, in CSS pixels (one a device pixel at a scale factor of 1).
PLOT_WIDTH, PLOT_HEIGHT = 900, 240

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def review(scratch, *args):
    """telvanix review of the fixture week; its standard output."""
    r = subprocess.run([PROGRAM, "review", "--station-file", os.path.join(scratch, "wxyz.toml"), "--readings",
                        os.path.join(scratch, "week.csv"), *args], capture_output=True, text=True, timeout=30)
    # As CSV the counts are told on standard error, in one line.
    told = r.stderr.endswith(" off, 0 refused\n") and r.stderr.count("\n") == 1 if "csv" in args else r.stderr == ""
    check(r.returncode == 3 and told, "the week's review: status 3 (excursions), nothing refused: %d %s"
          % (r.returncode, r.stderr))
    return r.stdout


# ==== PNG ==============================================================================================
def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(path):
    """The image as rows of (r, g, b): 8-bit RGB or RGBA, not interlaced, as Chromium writes it."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("a PNG of a kind this test does not read: depth %d colour %d" % (depth, colour))
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def render(page, png):
    profile = tempfile.mkdtemp(prefix="telvanix-chromium-")
    try:
        command = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                   "--hide-scrollbars", "--force-device-scale-factor=1", "--window-size=1100,1400",
                   # The whole page drawn before the picture is taken, however busy the machine.
                   "--run-all-compositor-stages-before-draw", "--virtual-time-budget=5000",
                   "--screenshot=" + png, "file://" + page]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


# ==== what is checked ==================================================================================
def check_markup(page):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    root = ET.fromstring(text[text.index("<html"):])  # the doctype is no element
    lowered = text.lower()
    for outside in ("http:", "https:", "src=", "url(", "<script", "@import", "href=", "<link", "<img"):
        check(outside not in lowered, "the page names nothing outside itself: %s" % outside)
    h1 = root.find(".//h1")
    check(h1 is not None and h1.text == 'Operating power review: WXYZ <AM> & "Sons"',
          "the station's name escaped and read back: %r" % (h1.text if h1 is not None else None))
    check("<AM>" not in text, "no markup from the station's name")
    svg = root.find(".//svg")
    check(svg is not None, "the page holds the chart")
    ticks = [t for t in svg.iter("text") if t.get("class") == "tick" and t.get("text-anchor") == "end"]
    percents = [float(t.text.split()[0]) for t in ticks]
    check(len(percents) >= 2, "the percent axis is labelled")
    return min(percents), max(percents)


def bounding_box(rows, colour):
    xs, ys = [], []
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == colour:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def check_picture(rows, low, high, week):
    box = bounding_box(rows, PLOT)
    check(box is not None, "the plot is drawn")
    if box is None:
        return
    left, top, right, bottom = box
    width, height = right - left + 1, bottom - top + 1
    check(abs(width - PLOT_WIDTH) <= 1 and abs(height - PLOT_HEIGHT) <= 1,
          "the plot is %d x %d pixels: %d x %d" % (PLOT_WIDTH, PLOT_HEIGHT, width, height))
    readings = sum(1 for row in rows[top:bottom + 1] for c in row[left:right + 1] if c == READING)
    check(readings > width * 10, "the readings are drawn: %d pixels" % readings)

    # The two rows most covered by the bounds' colour are the 90 and 105 % lines, each where the
    # labelled axis puts its percent.
    covered = sorted(((sum(1 for c in rows[y][left:right + 1] if c == BOUND), y) for y in range(top, bottom + 1)),
                     reverse=True)
    lines = sorted(y for count, y in covered[:2] if count > width // 2)
    check(len(lines) == 2, "two lines across the plot in the bounds' colour: %s" % covered[:3])
    for percent, y in zip((105, 90), lines):
        expected = top + (high - percent) / (high - low) * height
        check(abs(y - expected) <= 1.5, "the %d %% line at row %d, the axis puts it at %.1f" % (percent, y, expected))
    check(covered[2][0] < width // 10, "no third line in the bounds' colour")

    # Each excursion's band over the x its times put it; nothing of that colour anywhere else.
    t0, t1 = week["first"], week["last"]

    def x_of(t):
        return left + (t - t0) / (t1 - t0) * width

    # Below and above each in its own colour.
    coloured = {colour: {x for row in rows[top:bottom + 1] for x in range(left, right + 1) if row[x] == colour}
                for colour in (EXCURSION, EXCURSION_ABOVE)}
    bands = [(x_of(e["start"]), x_of(e["end"])) for e in week["excursions"]]
    for (x0, x1), e in zip(bands, week["excursions"]):
        here = [x for x in coloured[EXCURSION if e["side"] == "below" else EXCURSION_ABOVE] if x0 - 2.5 <= x <= x1 + 2.5]
        check(bool(here), "the excursion at %s marked near x %.1f" % (e["start_text"], x0))
        if here:
            check(min(here) <= x0 + 1.5 and max(here) >= x1 - 1.5,
                  "the excursion at %s covers x %.1f to %.1f: %d to %d" % (e["start_text"], x0, x1, min(here),
                                                                           max(here)))
    stray = [x for x in coloured[EXCURSION] | coloured[EXCURSION_ABOVE]
             if not any(x0 - 2.5 <= x <= x1 + 2.5 for x0, x1 in bands)]
    check(not stray, "the excursions' colour only on the excursions: %s" % stray[:5])

    for g in week["gaps"]:
        x0, x1 = x_of(g["start"]), x_of(g["end"])
        grey = [x for x in range(int(x0) - 2, int(x1) + 3) if rows[(top + bottom) // 2][x] == GAP]
        check(bool(grey), "the gap at %s shown near x %.1f to %.1f" % (g["start_text"], x0, x1))


def seconds(iso):
    return datetime.datetime.fromisoformat(iso).timestamp()


def read_json(text):
    week = json.loads(text)
    for key in ("readings", "within", "outside", "missing", "off", "excursions", "gaps", "days"):
        check(key in week, "the JSON has %s" % key)
    check(len(week["excursions"]) == 4 and len(week["gaps"]) == 1 and len(week["days"]) == 14,
          "the JSON lists 4 excursions, 1 gap, 14 days")
    for e in week["excursions"]:
        check(set(e) >= {"start", "end", "minutes", "side", "worst_percent"}, "an excursion's members: %s" % e)
        check(e["minutes"] == (seconds(e["end"]) - seconds(e["start"])) / 60, "minutes from start to end: %s" % e)
    for d in week["days"]:
        check(set(d) >= {"date", "mode", "lowest", "mean", "highest"}, "a day's members: %s" % d)
    times = {"first": seconds(week["first"]), "last": seconds(week["last"]), "excursions": [], "gaps": []}
    for kind in ("excursions", "gaps"):
        for item in week[kind]:
            times[kind].append({"start": seconds(item["start"]), "end": seconds(item["end"]),
                                "start_text": item["start"], "side": item.get("side")})
    return times


def read_csv(text):
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    check(len(rows) == 4, "the CSV has a row per excursion")
    check([r["side"] for r in rows] == ["below", "below", "below", "above"], "the CSV's sides")
    check(rows[2]["mode"] == "day" and rows[2]["mode_at_end"] == "night", "the CSV's excursion across a mode change")


# ==== the record on paper ==============================================================================
# A copy of the page with a probe at its end: the page itself holds no script. The probe measures what
# the browser laid out: every text of the chart against every other, the page's width against the
# window's, and the parts of the record a person signs.
PROBE = """<script>
var out = {texts: [], overlaps: [], legend: [], sign: [], scroll: document.documentElement.scrollWidth,
           inner: window.innerWidth};
var texts = Array.prototype.slice.call(document.querySelectorAll("svg.chart text"));
var boxes = texts.map(function (t) { return t.getBoundingClientRect(); });
texts.forEach(function (t, i) {
  if (t.getAttribute("class") === "label") out.texts.push(t.textContent);
  for (var j = 0; j < i; ++j) {
    var a = boxes[i], b = boxes[j];
    if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5)
      out.overlaps.push(t.textContent + " / " + texts[j].textContent);
  }
});
document.querySelectorAll("svg.chart rect.key + text, svg.chart line.key + text").forEach(function (t) {
  out.legend.push(t.textContent); });
document.querySelectorAll("section.sign div.line span").forEach(function (s) {
  var r = s.parentNode.getBoundingClientRect();
  out.sign.push([s.textContent, r.width > 300 && r.height > 20]); });
document.body.insertAdjacentHTML("beforeend", "<pre id='probe'>" + JSON.stringify(out).replace(/</g, "&lt;") + "</pre>");
</script>"""


def chromium(*args):
    profile = tempfile.mkdtemp(prefix="telvanix-chromium-")
    try:
        command = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, *args]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        return subprocess.run(command, check=True, capture_output=True, timeout=120).stdout
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def probe(page, width):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    copy = page + ".probe.html"
    with open(copy, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", PROBE + "</body>"))
    dom = chromium("--window-size=%d,900" % width, "--virtual-time-budget=5000", "--dump-dom", "file://" + copy)
    found = dom.decode().split("<pre id=\"probe\">", 1)
    check(len(found) == 2, "the probe ran")
    return json.loads(found[1].split("</pre>", 1)[0].replace("&lt;", "<").replace("&amp;", "&")) if len(found) == 2 else {}


def crowded_log(scratch):
    """A day of minute readings with an excursion of one minute every 20 from 10:00 to 14:00."""
    with open(os.path.join(scratch, "crowded.toml"), "w") as f:
        f.write('station = "WCRD"\nmethod = "meter"\nnominal_kw = 1\nantenna = "nda"\n'
                '[log]\ntime = "Time"\n[log.columns]\npower = { name = "P" }\nvoltage = { name = "V" }\n'
                'current = { name = "I" }\n')
    with open(os.path.join(scratch, "crowded.csv"), "w") as f:
        f.write("Time,P,V,I\n")
        for m in range(24 * 60):
            power = "0.5" if 600 <= m < 840 and m % 20 == 0 else "1.0"
            f.write("2025-01-20T%02d:%02d:00Z,%s,2000,1\n" % (m // 60, m % 60, power))
    return os.path.join(scratch, "crowded.toml"), os.path.join(scratch, "crowded.csv")


def check_record(scratch):
    profile, log = crowded_log(scratch)
    # The paper each page asks for, as the browser prints it (points: letter 612 x 792, A4 595 x 842).
    for paper, size, width in (("letter", (612, 792), 720), ("a4", (595.3, 841.9), 698)):
        page = os.path.join(scratch, "crowded-%s.html" % paper)
        r = subprocess.run([PROGRAM, "review", "--station-file", profile, "--readings", log, "--html", page,
                            "--paper", paper], capture_output=True, text=True, timeout=30)
        check(r.returncode == 3, "the crowded day: 12 excursions, status 3: %d %s" % (r.returncode, r.stderr))
        pdf = page + ".pdf"
        chromium("--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + page)
        with open(pdf, "rb") as f:
            boxes = [[float(v) for v in b.split()] for b in re.findall(rb"/MediaBox\s*\[([^\]]*)\]", f.read())]
        check(boxes and all(abs(b[2] - size[0]) < 1.5 and abs(b[3] - size[1]) < 1.5 for b in boxes),
              "%s: every page printed on %s points: %s" % (paper, size, boxes))
        # The printable width of the paper, half-inch margins, in CSS pixels: nothing wider than it.
        seen = probe(page, width)
        if not seen:
            continue
        check(seen["scroll"] <= seen["inner"], "%s: the page fits %d px: %d" % (paper, width, seen["scroll"]))
        check(not seen["overlaps"], "%s: no text of the chart over another: %s" % (paper, seen["overlaps"][:5]))
        labels = seen["texts"]
        check(labels and all(re.fullmatch(r"\d+(-\d+|: \d\d:\d\d)?", t) for t in labels),
              "%s: excursions labelled by number, with the time where it has room: %s" % (paper, labels))
        numbers = [n for t in labels if re.fullmatch(r"\d+(-\d+|: \d\d:\d\d)?", t)
                   for n in range(int(re.match(r"\d+", t).group()), int(re.split(r"[-:]", t)[-1 if "-" in t else 0]) + 1)]
        check(sorted(numbers) == list(range(1, 13)), "%s: each of the 12 numbers in one label: %s" % (paper, labels))
        check(any(":" not in t for t in labels), "%s: crowded labels keep their number alone: %s" % (paper, labels))
        check({"readings", "90 and 105 %", "excursion below", "excursion above", "gap", "off the air", "wrong mode",
               "midnight"} <= set(seen["legend"]), "%s: the legend names every mark: %s" % (paper, seen["legend"]))
        check([s[0] for s in seen["sign"]][:4] == ["Reviewed by", "Date", "Signature", "Corrective action taken"]
              and all(s[1] for s in seen["sign"]), "%s: the block to sign, with lines to write on: %s"
              % (paper, seen["sign"]))


def main():
    scratch = tempfile.mkdtemp(prefix="telvanix-review-")
    try:
        page, png = os.path.join(scratch, "week.html"), os.path.join(scratch, "week.png")
        subprocess.run([WEEK_LOG, scratch], check=True)
        review(scratch, "--html", page)
        week = read_json(review(scratch, "--format", "json"))
        read_csv(review(scratch, "--format", "csv"))
        low, high = check_markup(page)
        if not shutil.which("chromium"):
            print("chromium is not installed: the page is not rendered")
            return SKIP
        render(page, png)
        check_picture(decode_png(png), low, high, week)
        check_record(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
