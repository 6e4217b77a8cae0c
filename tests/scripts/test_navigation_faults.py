#!/usr/bin/env python3
"""Faults around the file commands that copy and search: TEE meeting a file
size limit reports the file once and keeps copying to standard output; FFIND
finds matches that straddle its read blocks with the right line numbers and
offsets, and lives through a file that shrinks while it reads it.
python3 test_navigation_faults.py <kesh> <build-dir>"""
import os
import resource
import subprocess
import sys
import tempfile
import threading
import time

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


def ffind_across_blocks(kesh, tmp, env):
    # Lines of 100 bytes; the needle sits where the 1 MB read blocks meet.
    block = 1 << 20
    data = bytearray((b"x" * 99 + b"\n") * (3 * block // 100 + 10))
    spots = [block - 3, 2 * block - 1, 2 * block + 500]
    for at in spots:
        data[at:at + 6] = b"NEEDLE"
    with open(os.path.join(tmp, "big.txt"), "wb") as f:
        f.write(data)
    want_lines = ["[%d] %s" % (data.count(b"\n", 0, at) + 1,
                               data[data.rfind(b"\n", 0, at) + 1:data.find(b"\n", at)].decode()) for at in spots]
    done = sl.run([kesh, "/c", "ffind /v /l /k /m /tneedle big.txt"], env, cwd=tmp)
    sl.check("ffind seams: lines", done.stdout.decode().splitlines(), want_lines)
    done = sl.run([kesh, "/c", "ffind /v /k /m /x\"4E 45 45\" big.txt"], env, cwd=tmp)
    sl.check("ffind seams: offsets", done.stdout.decode().splitlines(), ["Offset: {:,}".format(at) for at in spots])


def ffind_shrinking_file(kesh, tmp, env):
    name = os.path.join(tmp, "shrinks.txt")
    with open(name, "wb") as f:
        f.write(b"line\n" * 4_000_000 + b"needle\n")
    stop = threading.Event()

    def shrink():
        size = os.path.getsize(name)
        while not stop.is_set() and size > 0:
            size //= 2
            os.truncate(name, size)
            time.sleep(0.001)

    shrinker = threading.Thread(target=shrink)
    shrinker.start()
    done = sl.run([kesh, "/c", "ffind /v /t\"needle\" shrinks.txt"], env, cwd=tmp)
    stop.set()
    shrinker.join()
    sl.check("ffind shrinking: not killed", done.returncode >= 0, True)
    sl.check("ffind shrinking: result", done.returncode in (0, 2), True)
    sl.check_in("ffind shrinking: summary", b"file", done.stdout)


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("nav")
    with tempfile.TemporaryDirectory(prefix="kesh-nav-") as tmp:
        env = sl.environment(namespace, tmp)
        tee_past_the_limit(kesh, tmp, env)
        ffind_across_blocks(kesh, tmp, env)
        ffind_shrinking_file(kesh, tmp, env)
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
