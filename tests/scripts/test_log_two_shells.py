#!/usr/bin/env python3
"""Two shells log into one file at the same time: LOG /W switches the command
log on, so every command line is an entry, and LOG text adds its own. Every
entry of both shells must be in the file once, whole, on a line of its own.
python3 test_log_two_shells.py <kesh> <build-dir>"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402

ENTRIES = 400
PAD = "x" * 300  # long entries: a torn write would show


def batch(tag):
    return ("@echo off\r\nlog /w C:\\shared.log\r\n"
            f"do i = 1 to {ENTRIES}\r\n  log {tag} %i {PAD}\r\nenddo\r\n")


def main():
    kesh = os.path.abspath(sys.argv[1])
    home = sl.scratch_home("kesh-log-")
    for tag in ("A", "B"):
        with open(os.path.join(home, f"{tag}.btm"), "w", newline="") as f:
            f.write(batch(tag))
    shells = []
    for tag in ("A", "B"):
        env = sl.environment(sl.fresh_namespace("log" + tag), home)
        shells.append(subprocess.Popen([kesh, "/c", f"{tag}.btm"], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True))
    for tag, shell in zip(("A", "B"), shells):
        out, err = shell.communicate(timeout=120)
        sl.check(f"shell {tag} output", (shell.returncode, out, err), (0, b"", b""))
    with open(os.path.join(home, "shared.log"), "rb") as f:
        data = f.read()
    stamp = rb"\[[ 0-9-]+ [ 0-9:]+[ap]?\] "
    entry = re.compile(stamp + rb"(log )?([AB]) (\d+) " + PAD.encode() + rb"\r")
    loop_line = re.compile(stamp + f"do i = 1 to {ENTRIES}\r".encode())
    seen = {}
    for line in data.split(b"\n")[:-1]:
        if loop_line.fullmatch(line):
            seen["do"] = seen.get("do", 0) + 1
            continue
        m = entry.fullmatch(line)
        if not m:
            sl.failures.append(f"a line that is not one whole entry: {line[:80]!r}... ({len(line)} bytes)")
            continue
        key = (m.group(1) is not None, m.group(2).decode(), int(m.group(3)))
        seen[key] = seen.get(key, 0) + 1
    want = {(command, tag, i): 1 for command in (True, False) for tag in "AB" for i in range(1, ENTRIES + 1)}
    missing = sorted(k for k in want if k not in seen)
    sl.check("the DO line of each shell", seen.pop("do", 0), 2)
    doubled = sorted(k for k, n in seen.items() if n != 1)
    sl.check("entries missing", missing[:5], [])
    sl.check("entries written more than once", doubled[:5], [])
    sl.check("file ends with a line end", data.endswith(b"\r\n"), True)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
