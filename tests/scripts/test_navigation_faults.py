#!/usr/bin/env python3
"""Faults around the file commands that copy and search: TEE meeting a file
size limit reports the file once and keeps copying to standard output.
python3 test_navigation_faults.py <kesh> <build-dir>"""
import os
import resource
import subprocess
import sys
import tempfile

import shared_lists as sl


def limited(kb):
    def set_limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (kb * 1024, kb * 1024))
    return set_limit


def tee_past_the_limit(kesh, tmp, env):
    lines = ["line %05d %s" % (i, "y" * 40) for i in range(4000)]
    with open(os.path.join(tmp, "input.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(tmp, "input.txt"), "rb") as stdin:
        done = subprocess.run([kesh, "/c", "tee big.txt & echo after %_?"], cwd=tmp, env=env, stdin=stdin,
                              capture_output=True, timeout=60, preexec_fn=limited(64))
    sl.check("tee: killed by", -done.returncode if done.returncode < 0 else 0, 0)
    out = done.stdout.decode().splitlines()
    sl.check("tee: every line on standard output", out[:-1], lines)
    sl.check("tee: the result after the failure", out[-1], "after 2")
    sl.check("tee: one report", done.stderr.decode().count("big.txt"), 1)
    sl.check_in("tee: the disk-full text", b"SYS0112", done.stderr)
    sl.check("tee: the file holds what fitted", os.path.getsize(os.path.join(tmp, "big.txt")), 64 * 1024)


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("nav")
    with tempfile.TemporaryDirectory(prefix="kesh-nav-") as tmp:
        env = sl.environment(namespace, tmp)
        tee_past_the_limit(kesh, tmp, env)
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
