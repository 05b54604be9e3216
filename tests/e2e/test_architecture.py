"""doc/ARCHITECTURE.md against the tree: its table names every room under src/ and no other, in an
order where each room comes after the rooms it uses, and with the rooms CMakeLists.txt links it to;
every file it names exists."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOC = os.path.join(ROOT, "doc", "ARCHITECTURE.md")


def doc_text():
    with open(DOC, encoding="utf-8") as f:
        return f.read()


def table(text):
    """[(room, [rooms it may use])] in the table's order."""
    rows = []
    for line in text.split("\n"):
        m = re.match(r"\|\s*`(\w+)`\s*\|[^|]*\|([^|]*)\|\s*$", line)
        if m:
            rows.append((m.group(1), [u.strip() for u in m.group(2).split(",") if u.strip()]))
    return rows


def rooms_in_src():
    src = os.path.join(ROOT, "src")
    return {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)) and os.listdir(os.path.join(src, d))}


def rooms_in_cmake():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return {m.group(1): set(m.group(2).split()) for m in re.finditer(r"^telvanix_room\((\w+)([^)]*)\)", f.read(), re.M)}


def the_table_names_every_room_and_no_other():
    named = [room for room, _ in table(doc_text())]
    assert len(named) == len(set(named)), "a room twice: %s" % named
    assert set(named) == rooms_in_src(), "the doc names %s; src/ has %s" % (sorted(named), sorted(rooms_in_src()))


def each_room_comes_after_the_rooms_it_uses_as_the_build_links_them():
    cmake = rooms_in_cmake()
    seen = set()
    for room, uses in table(doc_text()):
        assert set(uses) <= seen, "%s uses %s, not all above it" % (room, uses)
        assert set(uses) == cmake.get(room), "%s: the doc says %s, CMakeLists.txt %s" % (room, uses, cmake.get(room))
        seen.add(room)


def every_file_it_names_exists():
    rooms = rooms_in_src()
    missing = []
    for name in set(re.findall(r"`([\w./-]+\.(?:cpp|h|py|sh|md|txt|toml))`", doc_text())) | \
            set(re.findall(r"`([\w.-]+(?:/[\w.-]+)+/)`", doc_text())):
        first = name.split("/")[0]
        path = os.path.join(ROOT, "src", name) if first in rooms else os.path.join(ROOT, name)
        if not os.path.exists(path):
            missing.append(name)
    assert not missing, "named in doc/ARCHITECTURE.md, not in the tree: %s" % sorted(missing)


if __name__ == "__main__":
    c = Check()
    for fn in (the_table_names_every_room_and_no_other, each_room_comes_after_the_rooms_it_uses_as_the_build_links_them,
               every_file_it_names_exists):
        c.run(fn)
    c.finish()
