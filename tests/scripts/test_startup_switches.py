#!/usr/bin/env python3
"""The shell's own switches and the start-up command.
python3 test_startup_switches.py <kesh> <build-dir>"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import run_one_liner, run_shell  # noqa: E402

BANNER = ["", "KESH/16 2.51   OS/2 Version is 3.0", ""]
PROMPT = b"[c:\\]"

# (arguments, standard output lines, raw tail, exit code). Standard input is
# empty, so a shell that stays interactive shows one prompt and ends.
CASES = [
    (["/c", "echo", "hi"], ["hi"], b"", 0),
    (["/cecho", "joined"], ["joined"], b"", 0),             # /Cdir as one word
    (["-C", "echo", "dash"], ["dash"], b"", 0),
    (["/Q", "/S", "/c", "echo", "quiet"], ["quiet"], b"", 0),
    (["/c", "echo hi & exit 3"], ["hi"], b"", 3),
    (["/c", "exit"], [], b"", 0),
    (["/c"], [], b"", 0),
    (["/c", "kesh"], BANNER, PROMPT, 0),                    # /C with the shell's own name stays
    (["/k", "echo", "kept"], BANNER + ["kept", ""], PROMPT, 0),
    (["/kecho", "joined"], BANNER + ["joined", ""], PROMPT, 0),
    (["echo", "plain"], BANNER + ["plain", ""], PROMPT, 0),
    (["/x"], BANNER, PROMPT, 0),                            # reported, then interactive
    (["-x"], BANNER + [""], PROMPT, 0),                     # run as the start-up command
    (["/c", "echo quoted"], ["quoted"], b"", 0),            # quoted in the tail, then unquoted
    (["/c echo whole"], ["whole"], b"", 0),                 # the whole tail in quotes loses them
    ([], BANNER, PROMPT, 0),
]


def main():
    kesh = sys.argv[1]
    failures = 0
    for args, lines, tail, code in CASES:
        failures += run_one_liner(kesh, args, lines, code, raw_tail=tail)
    # An invalid switch letter after "/" is reported with its word; after "-" it
    # is a command.
    slash = run_shell(kesh, ["/x", "/c", "echo", "y"])
    if b"/x" not in slash.stderr or slash.stdout != b"y\r\n":
        print(f"FAIL /x report: {slash.stdout!r} {slash.stderr!r}")
        failures += 1
    dash = run_shell(kesh, ["-x"])
    if b"-X" not in dash.stderr:
        print(f"FAIL -x runs as a command: {dash.stderr!r}")
        failures += 1
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
