"""Every command of the README that starts with `telvanix` runs as written, in a copy of the directory
that holds the example profiles and logs, with the program on PATH; a command shown after `$ ` gives
the output shown below it.

    test_readme.py PROGRAM                   the source's README, against the source's doc/
    test_readme.py PROGRAM DOC_DIRECTORY     the README installed there, against that directory
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# A command ran: a determination or review within (0), or one with a reading outside (3).
RAN = (0, 3)


def commands(readme):
    """(line number, command, the output shown or None) for each command in the README's code blocks."""
    lines = readme.split("\n")
    found = []
    i = 0
    while i < len(lines):
        line = lines[i]
        indent = len(line) - len(line.lstrip(" "))
        text = line.strip()
        shown = text.startswith("$ ")
        if shown:
            text = text[2:]
        if indent < 4 or not text.startswith("telvanix "):
            i += 1
            continue
        number = i + 1
        while text.endswith("\\") and i + 1 < len(lines):
            i += 1
            text = text[:-1].rstrip() + " " + lines[i].strip()
        i += 1
        output = None
        if shown:
            output = []
            while i < len(lines) and lines[i].strip() and not lines[i].strip().startswith("$ ") and \
                    len(lines[i]) - len(lines[i].lstrip(" ")) >= indent:
                output.append(lines[i][indent:].rstrip())
                i += 1
        found.append((number, text, output))
    return found


def run_readme(program, readme_path, doc):
    with open(readme_path, encoding="utf-8") as f:
        found = commands(f.read())
    assert found, "no telvanix command found in %s" % readme_path
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "doc")
        shutil.copytree(doc, copy)
        env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(program)) + os.pathsep + os.environ["PATH"],
                   HOME=scratch, LANG="C.UTF-8")
        failures = []
        for number, command, output in found:
            r = subprocess.run(["bash", "-c", command], cwd=copy, env=env, capture_output=True, text=True)
            if r.returncode not in RAN:
                failures.append("README.md:%d: %s\n  status %d: %s" % (number, command, r.returncode, r.stderr.strip()))
            elif output is not None and [x.rstrip() for x in r.stdout.rstrip("\n").split("\n")] != output:
                failures.append("README.md:%d: %s\n  printed:\n%s" % (number, command, r.stdout))
        assert not failures, "\n".join(failures)
        return len(found)


def the_commands_are_found_whole():
    readme = ("text\n\n    telvanix limits --nominal 10 \\\n        --antenna da\n    # a comment\n"
              "    ./run.sh\n\n    $ telvanix --version\n    TELVANIX  Rev.\n      indented more\n\n"
              "    $ telvanix a\n    $ telvanix b\n    out b\n\ntelvanix not in a block\n")
    assert commands(readme) == [
        (3, "telvanix limits --nominal 10 --antenna da", None),
        (8, "telvanix --version", ["TELVANIX  Rev.", "  indented more"]),
        (12, "telvanix a", []),
        (13, "telvanix b", ["out b"]),
    ], commands(readme)


def every_command_runs_as_written(program, readme, doc):
    run_readme(program, readme, doc)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    program = sys.argv[1]
    if len(sys.argv) == 3:
        doc = sys.argv[2]
        readme = os.path.join(doc, "README.md")
    else:
        doc, readme = os.path.join(ROOT, "doc"), os.path.join(ROOT, "README.md")
    c = Check()
    c.run(the_commands_are_found_whole)
    c.run(every_command_runs_as_written, program, readme, doc)
    c.finish()
