#!/usr/bin/env python3
"""Output into a pipe whose reader has gone ends what writes there, quietly,
as SIGPIPE ends a program: the shell itself when its own standard output is
the pipe, else the command (and the batch files it runs) whose output the
pipe took, after which the line goes on.
python3 test_closed_pipe.py <kesh> <build-dir>"""
import os
import signal
import subprocess
import sys
import tempfile

import shared_lists as sl

ENDLESS = "@echo off\r\ndo forever\r\necho line\r\nenddo\r\n"
OUTER = "@echo off\r\ncall endless.btm | head -n 1\r\necho outer %?\r\n"


def own_output_closed(kesh, tmp, env):
    """kesh /c endless.btm | head -n 1: the shell ends by SIGPIPE, saying nothing."""
    first, err, status = sl.first_line_then_close([kesh, "/c", "endless.btm"], tmp, env)
    sl.check("own output: first line", first.rstrip(b"\r\n"), b"line")
    sl.check("own output: ended by", status, -signal.SIGPIPE)
    sl.check("own output: standard error", err, b"")


def lines(result):
    return result.stdout.decode(errors="replace").splitlines()


def main():
    kesh = os.path.abspath(sys.argv[1])
    namespace = sl.fresh_namespace("cpipe")
    with tempfile.TemporaryDirectory(prefix="kesh-cpipe-") as tmp:
        env = sl.environment(namespace, tmp)
        for name, text in (("endless.btm", ENDLESS), ("outer.btm", OUTER)):
            with open(os.path.join(tmp, name), "w", newline="") as f:
                f.write(text)
        own_output_closed(kesh, tmp, env)
        # The pipe inside the shell: the batch file ends, the rest of the line
        # runs, ErrorLevel is the receiving program's.
        inner = sl.run([kesh, "/c", "endless.btm | head -n 1 & echo after %?"], env, cwd=tmp)
        sl.check("inner pipe: output", lines(inner), ["line", "after 0"])
        sl.check("inner pipe: standard error", inner.stderr, b"")
        # A called batch file ends with its pipe; the one that called it goes on.
        nested = sl.run([kesh, "/c", "outer.btm"], env, cwd=tmp)
        sl.check("called batch file: output", lines(nested), ["line", "outer 0"])
        # An internal command writing into a FIFO whose reader left ends with
        # the status of a SIGPIPE death.
        fifo = os.path.join(tmp, "fifo")
        os.mkfifo(fifo)
        reader = subprocess.Popen(["head", "-c", "1", fifo], stdout=subprocess.DEVNULL)
        fifo_run = sl.run([kesh, "/c", "endless.btm > fifo & echo status %?"], env, cwd=tmp)
        reader.wait(timeout=30)
        sl.check("fifo: output", lines(fifo_run), ["status 141"])
    sl.remove_namespace(namespace)
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
