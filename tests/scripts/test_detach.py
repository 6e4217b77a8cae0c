#!/usr/bin/env python3
"""DETACH: an internal command with a redirection runs detached in a copy of
the shell (its file appears), and a program outlives the shell in its own
session, with the process id printed.
python3 test_detach.py <kesh> <build-dir>"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_runner import DEFAULT_COUNTRY, case_environment  # noqa: E402

PID_LINE = re.compile(rb"^The process ID is (\d+)\r\n$")


def run(kesh, tmp, line):
    env = case_environment(tmp, {"country": DEFAULT_COUNTRY, "clock": None, "env": {}})
    return subprocess.run([kesh, "/c", line], cwd=tmp, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=60)


def wait_for(predicate, limit=60.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def main():
    kesh = os.path.abspath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory(prefix="kesh-detach-") as tmp:
        tmp = os.path.realpath(tmp)
        # The whole line, redirection and "&" included, runs in the detached copy.
        proc = run(kesh, tmp, "detach echo hello > part.txt & ren part.txt out.txt")
        out = os.path.join(tmp, "out.txt")
        if not PID_LINE.match(proc.stdout) or proc.returncode != 0:
            print(f"FAIL detach internal: {proc.stdout!r} {proc.stderr!r} exit {proc.returncode}")
            failures += 1
        elif not wait_for(lambda: os.path.exists(out)) or open(out, "rb").read() != b"hello\r\n":
            print("FAIL detach internal: out.txt missing or wrong")
            failures += 1

        proc = run(kesh, tmp, "detach sleep 60")
        match = PID_LINE.match(proc.stdout)
        if not match:
            print(f"FAIL detach program: {proc.stdout!r} {proc.stderr!r}")
            failures += 1
        else:
            pid = int(match.group(1))
            try:
                with open(f"/proc/{pid}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                # Still running after the shell ended, in a session of its own.
                if not open(f"/proc/{pid}/comm").read().startswith("sleep") or int(fields[3]) != pid:
                    print(f"FAIL detach program: pid {pid} is not a session leader running sleep")
                    failures += 1
            except OSError:
                print(f"FAIL detach program: pid {pid} did not outlive the shell")
                failures += 1
            finally:
                try:
                    os.kill(pid, signal.SIGTERM)
                except OSError:
                    pass
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
