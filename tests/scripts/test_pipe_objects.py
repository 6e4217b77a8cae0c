#!/usr/bin/env python3
"""Pipes of two and three stages ended by Ctrl+C, Ctrl+Break, the kill signal
and the terminal going away leave no shared object behind: every segment goes
with its last holder, whichever shell the signal reaches first. A thousand
pipes, and pipe children killed outright, leave the shell neither an object
nor a descriptor more than one pipe did.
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


def clean_up(proc, programs, namespace):
    """Ends the shell and the programs of its line that are left, and the namespace."""
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    for p in programs:
        for pid in live(p):
            os.kill(pid, signal.SIGKILL)
    sl.remove_namespace(namespace)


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
        clean_up(proc, programs, namespace)


def descriptors(pid):
    return sorted(os.listdir("/proc/%d/fd" % pid), key=int)


def many_pipes(kesh, tmp, start, count):
    """What the shell holds after one pipe and after count more (and twenty
    whose child shell is killed outright, twenty whose last program is, which
    a child made by fork has become), read while a marker program of the line
    runs; pipe children made by fork, or (start "exec") started as a new
    program image."""
    namespace = sl.fresh_namespace("pmany")
    env = sl.environment(namespace, tmp)
    env["KESH_PIPES"] = start
    what = "%s, %d pipes" % (start, count)
    markers = ["sleep 81.%d%d" % (n, os.getpid()) for n in (1, 2)]
    script = os.path.join(tmp, "many.btm")
    with open(script, "w") as f:
        f.write("\r\n".join(["@echo off", "(echo x | rem)", markers[0], "do i = 1 to %d" % count, "  echo x | rem",
                              "enddo", "do i = 1 to 20", '  echo x | sh -c "kill -9 $PPID" & rem',
                              '  echo x | sh -c "kill -9 $$"', "enddo", markers[1],
                              "echo done", ""]))
    proc = subprocess.Popen([kesh, "/c", "many.btm"], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    seen = []
    try:
        for marker in markers:
            if not sl.wait_until(lambda: live(marker), 120):
                raise AssertionError("%s: %r never ran" % (what, marker))
            seen.append((descriptors(proc.pid), objects(namespace)))
            for pid in live(marker):
                os.kill(pid, signal.SIGKILL)
        out, _ = proc.communicate(timeout=120)
        sl.check(what + ": the line ran to its end", out.endswith(b"done\r\n"), True)
        sl.check(what + ": descriptors", seen[1][0], seen[0][0])
        sl.check(what + ": objects", seen[1][1], seen[0][1])
        sl.check(what + ": objects after the shell", objects(namespace), [])
    finally:
        clean_up(proc, markers, namespace)


def main():
    kesh = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kesh-pobj-") as tmp:
        # The slower start by a new program image, the fallback, with fewer.
        for start, count in (("fork", 1000), ("exec", 200)):
            try:
                many_pipes(kesh, tmp, start, count)
            except Exception as e:
                sl.failures.append("%s: %r" % (start, e))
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
