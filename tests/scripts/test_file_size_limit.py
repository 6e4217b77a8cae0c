#!/usr/bin/env python3
"""Under a file-size limit (ulimit -f) the shell lives on: it starts even when
its segments pass the limit, a redirection that passes it fails like any other
write, @filewrite and @filewriteb report the error instead of a count, and
programs still meet the limit with the default action.
python3 test_file_size_limit.py <kesh> <build-dir>"""
import os
import resource
import signal
import subprocess
import sys
import tempfile

import shared_lists as sl


def limited(kb):
    def set_limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (kb * 1024, kb * 1024))
    return set_limit


def run(kesh, tmp, env, kb, line):
    return subprocess.run([kesh, "/c", line], cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60, preexec_fn=limited(kb))


HANDLE_WRITES = "\r\n".join([
    "@echo off",
    "set h=%@fileopen[full.txt,append,b]",
    "echo %@filewrite[%h,%@repeat[y,50]]",
    "echo %@filewrite[%h,%@repeat[z,99]]",
    "echo %@filewriteb[%h,1,q]",
    "echo %@fileclose[%h] %@filesize[full.txt]",
    "",
])


def handle_writes(kesh, tmp, env):
    """A write that crosses the limit writes what fits, then reports the error;
    the next one fails at once; the handle still closes."""
    limit = 1024 * 1024  # above the shell's own segments
    with open(os.path.join(tmp, "full.txt"), "wb") as f:
        f.write(b"x" * (limit - 92))
    with open(os.path.join(tmp, "writes.btm"), "w", newline="") as f:
        f.write(HANDLE_WRITES)
    proc = run(kesh, tmp, env, limit // 1024, "writes.btm")
    sl.check("@filewrite: killed by", -proc.returncode if proc.returncode < 0 else 0, 0)
    sl.check("@filewrite: output", proc.stdout, b"51\r\n0 %d\r\n" % limit)
    full = b"SYS0112: There is not enough space on the disk."
    sl.check("@filewrite: errors", proc.stderr,
             b'C:\\writes.btm [4]  %s "%%@filewrite[%%h,%%@repeat[z,99]]"\r\n'
             b'C:\\writes.btm [5]  %s "%%@filewriteb[%%h,1,q]"\r\n' % (full, full))
    sl.check("@filewrite: file size", os.path.getsize(os.path.join(tmp, "full.txt")), limit)


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("fsz")
    with tempfile.TemporaryDirectory(prefix="kesh-fsz-") as tmp:
        env = sl.environment(namespace, tmp)
        with open(os.path.join(tmp, "many.btm"), "w") as f:
            f.write("do i = 1 to 3000\r\necho %i " + "x" * 60 + "\r\nenddo\r\n")

        # The segments are larger than the limit: the shell still starts and runs.
        small = run(kesh, tmp, env, 64, "echo hi")
        sl.check("64 KB limit: killed by", -small.returncode if small.returncode < 0 else 0, 0)
        sl.check_in("64 KB limit: output", b"hi", small.stdout)

        # The redirection fails at the limit; the next command runs.
        big = run(kesh, tmp, env, 100, "many.btm > big.txt & echo after")
        sl.check("100 KB redirection: killed by", -big.returncode if big.returncode < 0 else 0, 0)
        sl.check_in("100 KB redirection: the next command", b"after", big.stdout)
        sl.check("100 KB redirection: file size", os.path.getsize(os.path.join(tmp, "big.txt")), 100 * 1024)

        # A program passing the limit dies of SIGXFSZ, as it would elsewhere.
        program = run(kesh, tmp, env, 100, "head -c 200000 /dev/zero > zero.bin & echo level %?")
        sl.check_in("program: ErrorLevel", ("level %d" % (128 + signal.SIGXFSZ)).encode(), program.stdout)

        handle_writes(kesh, tmp, env)
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
