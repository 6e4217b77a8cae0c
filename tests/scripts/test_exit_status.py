#!/usr/bin/env python3
"""The exit status of /C (and of a batch file run from it) as a caller such as
make sees it: never 0 after a last command that failed, ErrorLevel otherwise.
python3 test_exit_status.py <kesh> <build-dir>"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import run_shell  # noqa: E402

FAILING_BATCH = b"@echo off\r\necho compiling\r\nsh -c \"exit 4\"\r\n"
UNKNOWN_LAST = b"@echo off\r\necho start\r\nnosuchcompiler -c x.c\r\n"
QUIT_CODE = b"@echo off\r\nnosuchprog\r\nquit 6\r\n"

# (arguments after the program name, fixture files, expected exit status)
CASES = [
    (["/c", "nosuchprog"], [], 127),                      # unknown command: a fixed 127
    (["/c", "echo x < missing.txt"], [], 2),              # refused redirection: nothing ran
    (["/c", "unset nosuchvar"], [], 2),                   # an internal command's error result
    (["/c", "unset"], [], 1),                             # usage shown
    (["/c", "echo/?"], [], 0),                            # help asked for: not an error
    (["/c", "false"], [], 1),                             # a program's exit code
    (["/c", "echo x | nosuchprog"], [], 127),             # the last stage of a pipe decides
    (["/c", "echo x | grep -q y"], [], 1),
    (["/c", "echo x | grep -q x"], [], 0),
    (["/c", "nosuchprog & echo ok"], [], 0),              # the last command succeeded: ErrorLevel (0)
    (["/c", "false & echo ok"], [], 1),                   # ... which a program set before
    (["/c", "nosuchprog || echo recovered"], [], 0),
    (["/c", "(echo a & nosuchprog)"], [], 127),           # a group: its last command
    (["/c", "for %a in (1 2) do nosuchprog%a"], [], 127), # FOR passes its commands' status on
    (["/c", "make.btm"], [("make.btm", FAILING_BATCH)], 4),
    (["/c", "make.btm"], [("make.btm", UNKNOWN_LAST)], 127),
    (["/c", "make.btm"], [("make.btm", QUIT_CODE)], 6),
    (["/c", "exit 9"], [], 9),
]


def main():
    kesh = sys.argv[1]
    failures = 0
    for args, files, code in CASES:
        proc = run_shell(kesh, args, files=files)
        if proc.returncode != code:
            print(f"FAIL {args!r}: exit {proc.returncode}, expected {code}; stderr {proc.stderr!r}")
            failures += 1
    # Inside the shell ErrorLevel keeps its rules: an unknown command leaves it alone.
    proc = run_shell(kesh, ["/c", "false & nosuchprog & echo %?"])
    if proc.stdout != b"1\r\n":
        print(f"FAIL ErrorLevel after an unknown command: {proc.stdout!r}")
        failures += 1
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
