#!/usr/bin/env python3
"""START outside tmux under a display opens a window of $TERMINAL: the title
after -T, the command after -e; /WAIT returns the command's exit code, and a
program START starts gets the shell's environment, not the terminal's.
A stand-in terminal records its arguments and runs the command itself; the
variable the command prints was set by SET, so only the shell's own
environment has it.
python3 test_start_terminal.py <kesh> <build-dir>"""
import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402

TERMINAL = """#!/bin/sh
printf '%s\\n' "$@" > "$HOME/term-args"
while [ "$#" -gt 0 ] && [ "$1" != "-e" ]; do shift; done
shift
exec "$@"
"""


def main():
    kesh = os.path.abspath(sys.argv[1])
    home = sl.scratch_home("kesh-term-")
    bin_dir = os.path.join(home, "bin")
    os.makedirs(bin_dir)
    term = os.path.join(bin_dir, "stand-in-term")
    with open(term, "w") as f:
        f.write(TERMINAL)
    os.chmod(term, stat.S_IRWXU)
    env = sl.environment(sl.fresh_namespace("term"), home)
    env.update({"PATH": bin_dir + ":/usr/bin:/bin", "DISPLAY": ":99", "TERMINAL": "stand-in-term"})
    line = 'set marker=from-kesh & start "Build" /wait sh -c "echo $marker > out.txt; exit 4" & echo result %?'
    r = sl.run([kesh, "/c", line], env, home, new_session=True)
    sl.check("START /WAIT through the terminal", (r.stdout.replace(b"\r", b""), r.stderr), (b"result 4\n", b""))
    with open(os.path.join(home, "term-args")) as f:
        args = f.read().split("\n")
    sl.check("the terminal's first arguments", args[:3], ["-T", "Build", "-e"])
    with open(os.path.join(home, "out.txt")) as f:
        sl.check("the command saw the shell's variable", f.read(), "from-kesh\n")
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
