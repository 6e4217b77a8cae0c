#!/usr/bin/env python3
"""Signals sent to a /C shell while it waits for programs: Ctrl+C from another
process kills the program (and a pipe's child shell with its programs), drops
the rest of the line, and leaves no process behind; the kill signal ends the
shell with 3 and its children with it."""
import os
import signal
import subprocess
import sys
import tempfile
import time

import shared_lists as sl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interactive"))
from proc_util import processes, find as live  # noqa: E402

CANCELLED = b"External process cancelled by a Ctrl+Break or another process"


def wait_until(predicate, what, timeout=60.0):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


def start(kesh, tmp, line):
    env = {"HOME": tmp, "PATH": "/usr/bin:/bin", "LC_ALL": "C", "TERM": "dumb",
           "KESH_DRIVES": f"C={tmp};D=/", "KESH_NAMESPACE": f"sig{os.getpid()}",
           "KESH_CLOCK": "private", "KESH_REBOOT": f"record:{tmp}/reboot.log",
           "KESH_LINEENDS": "CRLF"}
    return subprocess.Popen([kesh, "/c", line], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)


def check(kesh, tmp, line, programs, sig, expect_code, expect_out):
    shell = start(kesh, tmp, line)
    for p in programs:
        wait_until(lambda: live(p), f"{p!r} to run")
    os.kill(shell.pid, sig)   # the shell only, as another process would
    out, err = shell.communicate(timeout=60)
    if expect_code is not None and shell.returncode != expect_code:
        raise AssertionError(f"{line!r}: exit code {shell.returncode}, expected {expect_code}; {out!r} {err!r}")
    if expect_out is not None and expect_out not in out:
        raise AssertionError(f"{line!r}: {expect_out!r} not in {out!r}")
    if b"not-run" in out:
        raise AssertionError(f"{line!r}: the rest of the line ran")
    for p in programs:
        wait_until(lambda: not live(p), f"{p!r} to be gone")
    wait_until(lambda: not [q for q, (pp, st, _) in processes().items() if pp == shell.pid],
               "no children of the shell left")


def main():
    kesh = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kesh-sig-") as tmp:
        # The program was killed by the shell (SIGTERM): ErrorLevel 128 + 15.
        check(kesh, tmp, "sleep 51.25 & echo not-run", ["sleep 51.25"], signal.SIGINT, 143, CANCELLED)
        check(kesh, tmp, "sleep 52.25 | sleep 53.25 & echo not-run", ["sleep 52.25", "sleep 53.25"],
              signal.SIGINT, None, CANCELLED)
        check(kesh, tmp, "sleep 54.25 | sleep 55.25", ["sleep 54.25", "sleep 55.25"], signal.SIGTERM, 3, None)
    sl.remove_namespace(f"sig{os.getpid()}")
    print("ok")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as err:
        print(f"FAIL: {err}")
        sys.exit(1)
