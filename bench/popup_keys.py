#!/usr/bin/env python3
"""Terminal output of the popup list window over 10000 file names (80 by 25
pty): bytes written to open it and per key (Down inside the view, Down that
scrolls, PgDn, Right), beside the bytes of one full-screen redraw (TYPE of a
file that fills the screen). Prints the figures and the ratios.

usage: popup_keys.py <build-dir or its kesh>
"""
import os
import select
import signal
import sys
import tempfile
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_keys import spawn, read_until  # noqa: E402


def quiet_read(fd, quiet=0.15):
    data = b""
    while select.select([fd], [], [], quiet)[0]:
        data += os.read(fd, 65536)
    return data


def main():
    kesh = sys.argv[1] if len(sys.argv) > 1 else "build"
    if os.path.isdir(kesh):
        kesh = os.path.join(kesh, "kesh")
    kesh = os.path.abspath(kesh)
    tmp = tempfile.mkdtemp(prefix="kesh-popup-bench-")
    os.makedirs(os.path.join(tmp, "many"))
    for i in range(10000):
        open(os.path.join(tmp, "many", f"f{i:05d}.txt"), "w").close()
    with open(os.path.join(tmp, "screen.txt"), "w") as f:
        for i in range(24):
            f.write(("%02d" % i) * 40 + "\n")
    env = {"HOME": tmp, "KESH_NAMESPACE": "bench" + uuid.uuid4().hex[:10], "TERM": "xterm-256color",
           "KESH_DRIVES": f"C={tmp};D=/", "PATH": "/usr/bin:/bin", "LC_ALL": "C"}
    os.chdir(tmp)
    pid, fd = spawn([kesh], env)
    read_until(fd, b"]")
    quiet_read(fd)
    os.write(fd, b"type screen.txt\r")
    full = len(read_until(fd, b"2323"))
    quiet_read(fd)
    os.write(fd, b"echo many\\")
    quiet_read(fd)
    os.write(fd, b"\x1b[18~")  # F7
    opened = read_until(fd, b"Filenames") + quiet_read(fd)
    figures = {"open": len(opened)}
    for name, key, count in (("Down in view", b"\x1b[B", 10), ("Down scrolling", b"\x1b[B", 20),
                             ("PgDn", b"\x1b[6~", 10), ("Right", b"\x1b[C", 5)):
        total = 0
        for _ in range(count):
            os.write(fd, key)
            total += len(quiet_read(fd, 0.05))
        figures[name] = total / count
    os.write(fd, b"\x1b\x1b")
    quiet_read(fd)
    os.kill(pid, signal.SIGKILL)  # the shell this benchmark started
    os.waitpid(pid, 0)
    print(f"popup_keys: full-screen redraw {full} bytes")
    for name, value in figures.items():
        print(f"popup_keys: {name}: {value:.0f} bytes ({value / full:.2f} of a full redraw)")


if __name__ == "__main__":
    main()
