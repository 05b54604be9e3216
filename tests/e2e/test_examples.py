"""The example logs of doc/examples are what their script writes, and each review there is what the
program gives of its log now (after a change to the review: make_examples.py --reviews PROGRAM)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "doc", "examples", "make_examples.py")


def the_examples_are_what_the_script_and_the_program_give(program):
    r = subprocess.run([sys.executable, SCRIPT, "--check", program], capture_output=True, text=True)
    assert r.returncode == 0, r.stdout + r.stderr


if __name__ == "__main__":
    c = Check()
    c.run(the_examples_are_what_the_script_and_the_program_give, sys.argv[1])
    c.finish()
