"""./run.sh and the installer it shares with ./test.sh, on a stand-in system: `dpkg -s` answers from a
list of the packages "installed", `apt-get` and `cmake` write down what they were asked for (cmake with a
line of progress on standard output, as the build prints), `id -u` gives the user chosen. The program's
run must never install the tools only the tests and CI use."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from tmuxlib import Check  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
INSTALLER = os.path.join(ROOT, ".ci", "install-missing")
PROGRAM_NEEDS = {"g++", "cmake", "ninja-build", "lld", "libncurses-dev", "libtomlplusplus-dev", "tzdata"}
TEST_TOOLS = {"libgtest-dev", "tmux", "clang", "libclang-rt-14-dev", "lintian", "chromium"}

STAND_INS = {
    # `dpkg -s` as it answers: a package it knows, its status; one removed but not purged is known still.
    "dpkg": 'while read -r p status; do [ "$p" = "$2" ] && { echo "Package: $p"; echo "Status: $status"; exit 0; }; '
            'done < "$FAKE/installed"; echo "dpkg-query: package \'$2\' is not installed" >&2; exit 1',
    "apt-get": 'echo "$*" >> "$FAKE/apt-get.log"',
    "id": 'echo "$FAKE_UID"',
    "sudo": 'echo sudo >> "$FAKE/sudo.log"; exec "$@"',
    "cmake": 'echo "$*" >> "$FAKE/cmake.log"; echo "[1/1] Linking CXX executable telvanix"',
}


def stand_in_system(fake, installed, with_sudo, removed=()):
    for name, body in STAND_INS.items():
        if name == "sudo" and not with_sudo:
            continue
        write_script(os.path.join(fake, name), body)
    for tool in ("bash", "dirname", "grep"):
        os.symlink(shutil.which(tool), os.path.join(fake, tool))
    with open(os.path.join(fake, "installed"), "w") as f:
        f.write("".join(p + " install ok installed\n" for p in sorted(installed)))
        f.write("".join(p + " deinstall ok config-files\n" for p in sorted(removed)))


def write_script(path, body):
    with open(path, "w") as f:
        f.write("#!%s\n%s\n" % (shutil.which("bash"), body))
    os.chmod(path, 0o755)


def apt_get_installs(fake):
    """The packages of the one apt-get install asked for, or None."""
    log = os.path.join(fake, "apt-get.log")
    lines = open(log).read().splitlines() if os.path.exists(log) else []
    installs = [line.split() for line in lines if line.startswith("install")]
    assert len(installs) <= 1, lines
    return {p for p in installs[0] if not p.startswith("-") and p != "install"} if installs else None


def run_installer(which, installed, uid=0, with_sudo=False, removed=()):
    """(status, stderr, the apt-get install's packages or None, whether sudo was used)"""
    with tempfile.TemporaryDirectory() as fake:
        stand_in_system(fake, installed, with_sudo, removed)
        # Only the stand-ins on PATH: the script must need nothing else, and finds no real sudo.
        env = {"PATH": fake, "FAKE": fake, "FAKE_UID": str(uid)}
        r = subprocess.run([shutil.which("bash"), INSTALLER, which], env=env, capture_output=True, text=True)
        return r.returncode, r.stderr, apt_get_installs(fake), os.path.exists(os.path.join(fake, "sudo.log"))


def run_sh_installs_the_program_set_and_keeps_the_build_off_standard_output():
    with tempfile.TemporaryDirectory() as fake, tempfile.TemporaryDirectory() as clone:
        stand_in_system(fake, set(), with_sudo=False)
        os.makedirs(os.path.join(clone, ".ci"))
        os.makedirs(os.path.join(clone, "build"))
        shutil.copy(os.path.join(ROOT, "run.sh"), clone)
        shutil.copy(INSTALLER, os.path.join(clone, ".ci"))
        write_script(os.path.join(clone, "build", "telvanix"), 'echo "telvanix $*"')
        env = {"PATH": fake, "FAKE": fake, "FAKE_UID": "0"}
        r = subprocess.run([shutil.which("bash"), os.path.join(clone, "run.sh"), "review", "--help"], env=env,
                           capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        assert r.stdout == "telvanix review --help\n", "standard output: %r" % r.stdout
        assert "Linking" in r.stderr, r.stderr
        assert apt_get_installs(fake) == PROGRAM_NEEDS
        builds = [line for line in open(os.path.join(fake, "cmake.log")).read().splitlines() if "--build" in line]
        assert builds and all(line.endswith("--target telvanix") for line in builds), builds


def the_program_set_installs_no_test_tool():
    status, err, packages, _ = run_installer("program", installed=set())
    assert status == 0, err
    assert packages == PROGRAM_NEEDS, packages


def the_program_set_installs_only_what_is_missing():
    status, err, packages, _ = run_installer("program", installed=PROGRAM_NEEDS - {"cmake"})
    assert status == 0, err
    assert packages == {"cmake"}, packages
    status, err, packages, _ = run_installer("program", installed=PROGRAM_NEEDS)
    assert (status, packages) == (0, None), (status, err, packages)


def a_package_removed_but_not_purged_is_installed_again():
    status, err, packages, _ = run_installer("program", installed=PROGRAM_NEEDS - {"cmake"}, removed={"cmake"})
    assert status == 0, err
    assert packages == {"cmake"}, packages


def the_test_set_adds_the_test_tools():
    status, err, packages, _ = run_installer("tests", installed=PROGRAM_NEEDS)
    assert status == 0, err
    assert TEST_TOOLS <= packages and not packages & PROGRAM_NEEDS, packages


def a_user_installs_through_sudo():
    status, err, packages, used_sudo = run_installer("program", installed=set(), uid=1000, with_sudo=True)
    assert status == 0 and used_sudo, (status, err)
    assert packages == PROGRAM_NEEDS, packages


def without_root_or_sudo_one_line_names_the_packages():
    status, err, packages, _ = run_installer("program", installed=PROGRAM_NEEDS - {"ninja-build", "tzdata"},
                                             uid=1000)
    assert status == 1 and packages is None, (status, packages)
    assert len(err.splitlines()) == 1, err
    assert err.rstrip().endswith("apt-get install ninja-build tzdata"), err


if __name__ == "__main__":
    # One after another: each writes the stand-in scripts it then runs, and a subprocess forked by a check
    # on another thread could still hold one of them open for writing (ETXTBSY, the package "missing").
    c = Check()
    for fn in (run_sh_installs_the_program_set_and_keeps_the_build_off_standard_output,
               the_program_set_installs_no_test_tool, the_program_set_installs_only_what_is_missing,
               a_package_removed_but_not_purged_is_installed_again,
               the_test_set_adds_the_test_tools, a_user_installs_through_sudo,
               without_root_or_sudo_one_line_names_the_packages):
        c.run(fn)
    c.finish()
