#!/usr/bin/env python3
"""Keystroke-to-screen work of the line editor beside bash's readline, both in
the same kind of pty (80 by 25): bytes written to the terminal and time per
key for typing 1000 characters at the end of a line, and for Up-recall
through a full 8192-byte history. Prints both and the ratios (kesh / bash).

usage: editor_keys.py <build-dir or its kesh>
"""
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import termios
import time
import uuid

TYPED = 1000
# Neighbouring entries differ from their first character on (as different
# commands do), so each recalled entry is drawn whole and shows its number.
WORDS = ("echo", "rem", "dir", "type")
ENTRY = "%s entry%04d " + "p" * 24


def spawn(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_until(fd, marker, timeout=10.0):
    """Reads the pty until marker (bytes) arrived; returns everything read."""
    data = b""
    deadline = time.monotonic() + timeout
    while marker not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise RuntimeError(f"never saw {marker!r}; got {data[-200:]!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            data += os.read(fd, 65536)
    return data


def drain(fd, quiet=0.2):
    while select.select([fd], [], [], quiet)[0]:
        os.read(fd, 65536)


def measure(fd, keys_and_markers):
    """Sends each key, waits for its marker; (bytes per key, microseconds per key)."""
    total = 0
    start = time.perf_counter()
    for key, marker in keys_and_markers:
        os.write(fd, key)
        total += len(read_until(fd, marker))
    elapsed = time.perf_counter() - start
    return total / len(keys_and_markers), elapsed * 1e6 / len(keys_and_markers)


def typing_keys():
    # Each key's own character comes back; digits cycle so every echo differs
    # from the one before only by that character.
    return [(b"x", b"x") for _ in range(TYPED)]


def recall_keys(count):
    # Up from the newest entry to the oldest: each shows its own number.
    return [(b"\x1b[A", b"entry%04d" % n) for n in range(count - 1, -1, -1)]


def history_lines():
    lines, size = [], 0
    # Room for the HISTORY /R line that loads them.
    while size + len(ENTRY % ("echo", 0)) + 1 + 2 + 24 < 8192:
        lines.append(ENTRY % (WORDS[len(lines) % 4], len(lines)))
        size += len(lines[-1]) + 1
    return lines


def run_kesh(kesh, tmp, lines):
    hist = os.path.join(tmp, "hist.txt")
    with open(hist, "w") as f:
        f.write("\n".join(lines) + "\n")
    env = {"HOME": tmp, "TERM": "xterm-256color", "KESH_NAMESPACE": "bench" + uuid.uuid4().hex[:8],
           "KESH_DRIVES": f"C={tmp}", "KESH_CLOCK": "private", "KESH_REBOOT": "record:/dev/null",
           "LC_ALL": "C", "PATH": "/usr/bin:/bin"}
    pid, fd = spawn([kesh, "//History=8192", "//LocalHistory=Yes"], env)
    try:
        # Its first prompt asks the terminal which keyboard protocol it
        # speaks; answer as a terminal that has none.
        read_until(fd, b"\x1b[c")
        os.write(fd, b"\x1b[?62c")
        drain(fd)
        typing = measure(fd, typing_keys())
        os.write(fd, b"\x1b")            # Esc erases the line
        drain(fd)
        os.write(fd, b"history /r C:\\hist.txt\r")
        read_until(fd, b"]")
        drain(fd)
        recall = measure(fd, recall_keys(len(lines)))
        os.write(fd, b"\x1b")
        drain(fd)
        os.write(fd, b"exit\r")
        return typing, recall
    finally:
        os.close(fd)
        os.waitpid(pid, 0)


def run_bash(tmp, lines):
    hist = os.path.join(tmp, "bash_hist.txt")
    with open(hist, "w") as f:
        f.write("\n".join(lines) + "\n")
    env = {"HOME": tmp, "TERM": "xterm-256color", "PS1": "$ ", "HISTFILE": hist, "HISTSIZE": "100000",
           "LC_ALL": "C", "PATH": "/usr/bin:/bin", "INPUTRC": "/dev/null"}
    pid, fd = spawn([shutil.which("bash"), "--norc", "--noprofile", "-i"], env)
    try:
        read_until(fd, b"$ ")
        drain(fd)
        os.write(fd, b"bind 'set enable-bracketed-paste off'; history -c; history -r\r")
        read_until(fd, b"$ ")
        drain(fd)
        typing = measure(fd, typing_keys())
        os.write(fd, b"\x15")            # Ctrl+U erases the line
        drain(fd)
        recall = measure(fd, recall_keys(len(lines)) )
        os.write(fd, b"\x15exit\r")
        return typing, recall
    finally:
        os.close(fd)
        os.waitpid(pid, 0)


def median(values):
    return sorted(values)[len(values) // 2]


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "build"
    kesh = target if os.path.isfile(target) else os.path.join(target, "kesh")
    lines = history_lines()
    runs = {"kesh": [], "bash": []}
    # Alternating runs, the median of each: the machine's load shifts both alike.
    for _ in range(3):
        with tempfile.TemporaryDirectory() as tmp:
            runs["kesh"].append(run_kesh(os.path.abspath(kesh), tmp, lines))
        with tempfile.TemporaryDirectory() as tmp:
            runs["bash"].append(run_bash(tmp, lines))
    for index, what in ((0, f"typing {TYPED} characters at the end of the line"),
                        (1, f"Up through a full 8192-byte history of {len(lines)} entries")):
        k = [run[index] for run in runs["kesh"]]
        b = [run[index] for run in runs["bash"]]
        kb, kt = median([x[0] for x in k]), median([x[1] for x in k])
        bb, bt = median([x[0] for x in b]), median([x[1] for x in b])
        print(f"line editor, {what} (bytes/key, us/key, median of 3):")
        print(f"  kesh {kb:8.1f} {kt:9.1f}   bash {bb:8.1f} {bt:9.1f}   ratio bytes {kb / bb:.2f} time {kt / bt:.2f}")


if __name__ == "__main__":
    main()
