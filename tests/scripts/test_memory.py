#!/usr/bin/env python3
"""MEMORY's figures, checked against where they come from: the largest free
block is MemAvailable of /proc/meminfo (read around the run, so only its size
is checked), the swap line is there exactly when SwapTotal is not 0 and gives
it in bytes, the environment and alias free figures fall by exactly what a new
entry takes (name, "=", value and its NUL), the history total is the History
setting; every figure right-aligned in 14 columns with the country's
thousands separator.
python3 test_memory.py <kesh> <build-dir>"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import run_shell  # noqa: E402

VARIABLE = "padding=" + "v" * 100
ALIAS = "zz=" + "echo " + "a" * 45
SCRIPT = f"@echo off\r\nmemory\r\nset {VARIABLE}\r\nalias {ALIAS}\r\nmemory\r\n".encode()
FIGURE = r"([ .0-9]{14}) bytes "  # "%14Lu" with "." as the thousands separator


def meminfo(field):
    with open("/proc/meminfo") as f:
        for line in f:
            name, value = line.split(":", 1)
            if name == field:
                return int(value.split()[0]) * 1024
    return 0


def number(text):
    return int(text.strip().replace(".", ""))


def parse(block):
    """The figures of one MEMORY output by what they are."""
    figures = {}
    for line in block.split("\r\n"):
        if not line:
            continue
        m = re.fullmatch(FIGURE + r"(.+)", line)
        if not m:
            raise ValueError(f"not a MEMORY line: {line!r}")
        if not re.fullmatch(r" *[0-9]{1,3}(\.[0-9]{3})*", m.group(1)):
            raise ValueError(f"figure not grouped by the country's separator: {line!r}")
        what = m.group(2)
        if what == "free":  # the free line belongs to the total before it
            what = "free " + last
        figures[what] = number(m.group(1))
        last = what
    return figures


def main():
    kesh = sys.argv[1]
    total_memory = meminfo("MemTotal")
    proc = run_shell(kesh, ["//History=4096", "/c", "m.btm"], files=[("m.btm", SCRIPT)],
                     env={"KESH_COUNTRY": "country=49;order=dmy;date=.;time=:;decimal=,;thousands=.;clock=24"})
    out = proc.stdout.decode()
    failures = []
    if proc.returncode != 0 or proc.stderr:
        failures.append(f"exit {proc.returncode}, stderr {proc.stderr!r}")
    end = out.find("bytes total history\r\n") + len("bytes total history\r\n")
    blocks = [out[:end], out[end:]]
    try:
        before, after = parse(blocks[0]), parse(blocks[1])
    except ValueError as err:
        print(f"FAIL {err}\n{out!r}")
        return 1
    free_block = before.get("largest free block", 0)
    if not 0 < free_block <= total_memory:
        failures.append(f"largest free block {free_block} is not within MemTotal {total_memory}")
    swap = meminfo("SwapTotal")
    if before.get("total swap file") != (swap or None):
        failures.append(f"swap line {before.get('total swap file')} for SwapTotal {swap}")
    expected = {
        "free total environment": before.get("free total environment", 0) - len(VARIABLE) - 1,
        "free total alias": before.get("free total alias", 0) - len(ALIAS) - 1,
        "total history": 4096,
    }
    for what, want in expected.items():
        if after.get(what) != want:
            failures.append(f"{what}: {after.get(what)}, expected {want}")
    for what in ("total environment", "total alias"):
        if after.get(what) != before.get(what) or after.get(what, 0) < 2048:
            failures.append(f"{what}: {before.get(what)} then {after.get(what)}")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        print(out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
