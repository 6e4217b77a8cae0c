#!/usr/bin/env python3
"""Every internal command answers "name /?" with its usage line and a help text
of its own on standard output, result 0 (REM excepted: "rem /?" is a remark).
The names come from the "?" command. The help book the build writes beside
the program holds the same text for each: the plain-text book under a heading
line of the name, the manual page (checked by groff for warnings) under its
subsection.
python3 test_help_texts.py <kesh> <build-dir>"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import run_shell  # noqa: E402


def rendered_manual(path):
    """The manual page as man shows it on a wide terminal, or None without groff."""
    if shutil.which("groff") is None:
        print("groff is not installed: the manual page is not checked")
        return None
    proc = subprocess.run(["groff", "-man", "-Tascii", "-ww", "-rLL=200n", "-P-cbou", path],
                          capture_output=True, check=False)
    if proc.returncode != 0 or proc.stderr:
        raise SystemExit(f"FAIL: groff on {path}: {proc.returncode} {proc.stderr!r}")
    return proc.stdout.decode("ascii", "replace")


def main():
    kesh = sys.argv[1]
    listing = run_shell(kesh, ["/c", "?"]).stdout.decode()
    names = listing.split()
    if len(names) != 88:
        print(f"FAIL: ? lists {len(names)} commands, expected 88")
        return 1
    book_dir = os.path.dirname(os.path.abspath(kesh))
    with open(os.path.join(book_dir, "kesh.txt"), encoding="utf-8") as f:
        book = f.read()
    manual = rendered_manual(os.path.join(book_dir, "kesh.1"))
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
            continue
        entry = "".join(f"    {line}".rstrip() + "\n" for line in lines)
        if f"\n{name}\n{entry}\n" not in book:
            print(f"FAIL {name}: the text book does not hold its help under a {name} heading")
            failures += 1
        if manual is not None and f"\n   {name}\n" + "".join(f"       {line}".rstrip() + "\n" for line in lines) \
                not in manual:
            print(f"FAIL {name}: the manual page does not hold its help under a {name} subsection")
            failures += 1
    if failures == 0:
        print(f"{len(names)} commands have a help text")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
