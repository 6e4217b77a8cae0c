#!/usr/bin/env python3
"""Pipes of two and three stages ended by Ctrl+C, Ctrl+Break, the kill signal
and the terminal going away leave no shared object behind: every segment goes
with its last holder, whichever shell the signal reaches first.
python3 test_pipe_objects.py <kesh> <build-dir>"""
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

import shared_lists as sl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interactive"))
from proc_util import find as live  # noqa: E402


def objects(namespace):
    """The namespace's objects, the creation lock's file (which stays) excepted."""
    found = glob.glob("/dev/shm/**/*.%s.*" % namespace, recursive=True)
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime:
        found += glob.glob(os.path.join(runtime, "**", "*.%s.*" % namespace), recursive=True)
    return sorted(os.path.basename(p) for p in found if not p.endswith(".lock"))


def interrupt(kesh, tmp, stages, sig, whole_group):
    namespace = sl.fresh_namespace("pobj")
    env = sl.environment(namespace, tmp)
    # Names no other test's programs have, so only ours are waited for.
    programs = ["sleep 7%d%02d%d.%d" % (stages, sig, n, os.getpid()) for n in range(stages)]
    proc = subprocess.Popen([kesh, "/c", " | ".join(programs) + " & echo not-run"], cwd=tmp, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True)
    what = "%d stages, %s to the %s" % (stages, signal.Signals(sig).name,
                                        "whole line (as the terminal sends it)" if whole_group else "shell")
    try:
        for p in programs:
            if not sl.wait_until(lambda: live(p)):
                raise AssertionError("%s: %r never ran" % (what, p))
        if whole_group:
            os.killpg(proc.pid, sig)
        else:
            os.kill(proc.pid, sig)
        out, _ = proc.communicate(timeout=120)
        sl.check(what + ": the rest of the line", b"not-run" in out, False)
        for p in programs:
            sl.wait_until(lambda: not live(p))
        sl.check(what + ": objects left", objects(namespace), [])
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        for p in programs:
            for pid in live(p):
                os.kill(pid, signal.SIGKILL)
        sl.remove_namespace(namespace)


def main():
    kesh = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kesh-pobj-") as tmp:
        for stages in (2, 3):
            for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP):
                for whole_group in (True, False):
                    try:
                        interrupt(kesh, tmp, stages, sig, whole_group)
                    except Exception as e:   # one hung case must not hide the others
                        sl.failures.append(repr(e))
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
