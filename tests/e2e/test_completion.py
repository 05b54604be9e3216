"""The bash completion: registered for telvanix, and the candidates for partial words, driven through
_telvanix with COMP_WORDS and COMP_CWORD as bash's own completion sets them."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import run_all  # noqa: E402

COMPLETION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "completion", "telvanix")


def candidates(words, cwd=None):
    """COMPREPLY for the command line `words`, the last word being the one completed."""
    script = 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _telvanix; printf "%s\\n" "${COMPREPLY[@]}"'
    out = subprocess.run(["bash", "--norc", "-c", script, "bash", COMPLETION] + words, cwd=cwd,
                         capture_output=True, text=True, check=True)
    return sorted(line for line in out.stdout.split("\n") if line)


def it_is_registered_for_telvanix():
    out = subprocess.run(["bash", "--norc", "-c", 'source "$1"; complete -p telvanix', "bash", COMPLETION],
                         capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "complete -F _telvanix telvanix", out.stdout


CASES = [
    (["telvanix", ""], ["determine", "limits", "profile", "review"]),
    (["telvanix", "profile", "--"], ["--from", "--help", "--station"]),
    (["telvanix", "d"], ["determine"]),
    (["telvanix", "--"], ["--help", "--version"]),
    (["telvanix", "determine", "--me"], ["--method"]),
    (["telvanix", "determine", "--re"], ["--readings", "--record", "--resistance"]),
    (["telvanix", "determine", "--s"], ["--source", "--station", "--station-file"]),
    (["telvanix", "review", "--g"], ["--gap", "--group"]),
    (["telvanix", "review", "--paper", ""], ["a4", "letter"]),
    (["telvanix", "review", "--h"], ["--help", "--html"]),
    (["telvanix", "limits", "--r"], ["--resistance"]),
    (["telvanix", "limits", "--p"], []),  # limits takes no measured power
    (["telvanix", "determine", "--method", ""], ["indirect", "meter", "rf"]),
    (["telvanix", "determine", "--method", "r"], ["rf"]),
    (["telvanix", "review", "--antenna", ""], ["da", "nda"]),
    (["telvanix", "review", "--format", ""], ["csv", "json", "text"]),
    (["telvanix", "limits", "--f"], ["--f"]),  # limits prints a card: no --format
    (["telvanix", "review", "--s"], ["--station-file"]),  # a review takes no texts
    (["telvanix", "determine", "--nominal", ""], []),  # a number of the user's own
    # The subcommand is found after options of the program's own and after other options.
    (["telvanix", "determine", "--nominal", "10", "--an"], ["--antenna"]),
]


def partial_words_give_their_candidates():
    for words, want in CASES:
        got = candidates(words)
        assert got == want, "%s: %s, not %s" % (" ".join(words), got, want)


def file_names_after_the_options_that_take_a_file():
    with tempfile.TemporaryDirectory() as d:
        for name in ("log.csv", "logs.csv", "station.toml"):
            open(os.path.join(d, name), "w").close()
        os.mkdir(os.path.join(d, "logbook"))
        for option in ("--readings", "--record", "--station-file", "--html"):
            sub = "review" if option == "--html" else "determine"
            got = candidates(["telvanix", sub, option, "lo"], cwd=d)
            assert got == ["log.csv", "logbook", "logs.csv"], "%s: %s" % (option, got)
        assert candidates(["telvanix", "determine", "--station-file", "st"], cwd=d) == ["station.toml"]
        # --readings takes several: more files after the first (and after standard input), not after another
        # option's value.
        for words in (["review", "--readings", "log.csv", "lo"], ["determine", "--readings", "-", "log.csv", "lo"]):
            assert candidates(["telvanix"] + words, cwd=d) == ["log.csv", "logbook", "logs.csv"], words
        assert candidates(["telvanix", "review", "--readings", "log.csv", "--gap", "5", "--h"], cwd=d) == [
            "--help", "--html"]
        assert candidates(["telvanix", "review", "--readings", "log.csv", "--gap", "5", "lo"], cwd=d) == []


if __name__ == "__main__":
    run_all([(f.__name__, f, ()) for f in (it_is_registered_for_telvanix, partial_words_give_their_candidates,
                                             file_names_after_the_options_that_take_a_file)])
