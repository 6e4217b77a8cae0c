#!/usr/bin/env python3
"""Every internal command answers "name /?" with its usage line and a help text
of its own on standard output, result 0 (REM excepted: "rem /?" is a remark).
The names come from the "?" command.
python3 test_help_texts.py <kesh> <build-dir>"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import run_shell  # noqa: E402


def main():
    kesh = sys.argv[1]
    listing = run_shell(kesh, ["/c", "?"]).stdout.decode()
    names = listing.split()
    if len(names) != 88:
        print(f"FAIL: ? lists {len(names)} commands, expected 88")
        return 1
    failures = 0
    for name in names:
        if name == "REM":
            continue  # "rem /?" is a remark like any other REM line
        proc = run_shell(kesh, ["/c", f"{name} /?"])
        lines = proc.stdout.decode("utf-8", "replace").splitlines()
        if (proc.returncode != 0 or proc.stderr or len(lines) < 3
                or not lines[0].startswith(f"Usage : {name} ") or not lines[-1].startswith("Example: ")):
            print(f"FAIL {name} /?: exit {proc.returncode}, stdout {proc.stdout!r}, stderr {proc.stderr!r}")
            failures += 1
    if failures == 0:
        print(f"{len(names)} commands have a help text")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
