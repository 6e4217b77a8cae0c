#!/usr/bin/env python3
"""The current-directory variables in the root of C: and in a directory below
it (the shell starts where it stands). python3 test_expand_cwd.py <kesh> <build-dir>"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import DEFAULT_COUNTRY, TIMEOUT_SECONDS, case_environment  # noqa: E402

COMMAND = "echo %_cwds|%_cwd|%_cwps|%_cwp|%_disk"

# (directory below the root of C:, expected line)
CASES = [
    ("", "C:\\|C:\\|\\|\\|C"),
    ("Sub", "C:\\Sub\\|C:\\Sub|\\Sub\\|\\Sub|C"),
    ("Sub/Deeper Dir", "C:\\Sub\\Deeper Dir\\|C:\\Sub\\Deeper Dir|\\Sub\\Deeper Dir\\|\\Sub\\Deeper Dir|C"),
]


def main():
    kesh = os.path.abspath(sys.argv[1])
    failures = 0
    for sub, expected in CASES:
        with tempfile.TemporaryDirectory(prefix="kesh-cwd-") as tmp:
            tmp = os.path.realpath(tmp)
            where = os.path.join(tmp, sub)
            os.makedirs(where, exist_ok=True)
            env = case_environment(tmp, {"country": DEFAULT_COUNTRY, "clock": None, "env": {}})
            # A pipe would not work as the command separator here: quote it.
            proc = subprocess.run([kesh, "/c", COMMAND.replace("|", "^|")], cwd=where, env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=TIMEOUT_SECONDS, start_new_session=True)
            actual = proc.stdout.decode("utf-8", "backslashreplace")
            if actual != expected + "\r\n" or proc.returncode != 0:
                print(f"FAIL in {sub!r}: {actual!r} (exit {proc.returncode}), expected {expected!r}")
                print(proc.stderr.decode("utf-8", "backslashreplace"))
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
