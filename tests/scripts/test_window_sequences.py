#!/usr/bin/env python3
"""WINDOW on a terminal that is a window (a pty with TERM=xterm, outside tmux)
writes the xterm window operations, byte for byte and in order; on a Linux
console (TERM=linux) and without a terminal it reports "Not a windowed
session" and writes none of them.
python3 test_window_sequences.py <kesh> <build-dir>"""
import os
import pty
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shared_lists as sl  # noqa: E402

LINE = 'window min & window max & window restore & window pos=10,20,640,480 & window "Build 7" & echo end'
EXPECTED = [
    b"\x1b[2t",                                                   # MIN: iconify
    b"\x1b[9;1t",                                                 # MAX: maximize
    b"\x1b[9;0t\x1b[1t",                                          # RESTORE: unmaximize, de-iconify
    b"\x1b[9;0t\x1b[1t\x1b[3;10;20t\x1b[4;480;640t\x1b[5t",       # POS: restore, move, size, raise
    b"\x1b]2;Build 7\x07",                                        # a quoted title: OSC 2
]


def run_on_pty(kesh, env, line):
    """Runs kesh /c line with a pty as its controlling terminal; everything it
    wrote there and its exit status."""
    pid, master = pty.fork()
    if pid == 0:
        os.execve(kesh, [kesh, "/c", line], env)
    data = sl.read_pty(master)
    os.close(master)
    _, status = os.waitpid(pid, 0)
    return data, os.waitstatus_to_exitcode(status)


def in_order(data, pieces):
    at = 0
    for piece in pieces:
        found = data.find(piece, at)
        if found < 0:
            return piece
        at = found + len(piece)
    return None


def main():
    kesh = os.path.abspath(sys.argv[1])
    home = sl.scratch_home("kesh-window-")
    env = sl.environment(sl.fresh_namespace("window"), home)
    env["TERM"] = "xterm"
    data, status = run_on_pty(kesh, env, LINE)
    sl.check("exit status on xterm", status, 0)
    sl.check("sequence missing or out of order (output %r)" % data, in_order(data, EXPECTED), None)
    sl.check_in("the line went on", b"end", data)

    data, status = run_on_pty(kesh, env, "window pos=1,2,3")
    sl.check("three numbers for POS", (status, b"Usage : WINDOW MIN" in data, b"\x1b[3;" in data), (1, True, False))

    env["TERM"] = "linux"
    data, status = run_on_pty(kesh, env, "window max & echo end")
    sl.check_in("Linux console", b"Not a windowed session", data)
    sl.check("no window operation on the console", b"\x1b[9;1t" in data, False)

    env["TERM"] = "xterm"
    r = subprocess.run([kesh, "/c", "window min"], env=env, cwd=home, capture_output=True, timeout=60,
                       start_new_session=True, stdin=subprocess.DEVNULL)
    sl.check("without a terminal", (r.returncode, r.stdout, r.stderr.replace(b"\r", b"")),
             (2, b"", b"Not a windowed session\n"))
    return sl.report()


if __name__ == "__main__":
    sys.exit(main())
