#!/usr/bin/env python3
"""Times the LIST viewer against a pager and grep, side by side in one run, on
a real terminal (tmux on a private socket):
- open a 10 GB sparse file and go to its end (LIST, End) against `less +G`;
- search 200 MB of text for a word on its last line (LIST, F) against grep -c;
- page down 1000 screens (LIST, PgDn) against less: terminal bytes per screen.
The time is until the screen shows the expected text; best of the runs.

    python3 bench/list_viewer.py <path-to-kesh> [megabytes]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

RUNS = 3


class Pane:
    def __init__(self, command, cwd, env):
        self.socket = "kbench-" + uuid.uuid4().hex[:10]
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", cwd,
                  "env " + " ".join(f"{k}={v}" for k, v in env.items()) + " " + command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "0")

    def wait(self, expected, limit=60.0):
        """True once the screen shows expected; False after limit seconds."""
        deadline = time.perf_counter() + limit
        while expected not in self.text():
            if time.perf_counter() > deadline:
                return False
            time.sleep(0.002)
        return True

    def keys(self, *names):
        self.tmux("send-keys", "-t", "0", *names)

    def close(self):
        self.tmux("kill-server")

    def capture_to(self, path):
        """What the program writes to the terminal from now on goes to path too."""
        self.tmux("pipe-pane", "-o", "-t", "0", "cat >> " + path)

    def stop_capture(self):
        self.tmux("pipe-pane", "-t", "0")


SCREENS = 1000


def bytes_per_screen(pane, capture, expected):
    """Sends SCREENS page-down keys and waits for the screen that shows the
    line expected; the bytes written meanwhile, per screen."""
    pane.capture_to(capture)
    for _ in range(SCREENS // 50):
        pane.keys(*(["PageDown"] * 50))
    if not pane.wait(expected, LIMIT):
        return None
    pane.stop_capture()
    # pipe-pane's cat may still be writing what it read last.
    size, deadline = -1, time.perf_counter() + 5
    while size != os.path.getsize(capture) and time.perf_counter() < deadline:
        size = os.path.getsize(capture)
        time.sleep(0.2)
    return size / SCREENS


LIMIT = 30.0  # a peer slower than this is reported as at least this


def timed(setup, action, expected):
    best = None
    for _ in range(RUNS):
        pane = setup()
        try:
            start = time.perf_counter()
            action(pane)
            if not pane.wait(expected, LIMIT):
                return LIMIT
            elapsed = time.perf_counter() - start
        finally:
            pane.close()
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    kesh = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    tmp = tempfile.mkdtemp(prefix="kesh-list-bench-")
    env = {"HOME": tmp, "KESH_NAMESPACE": "bench" + uuid.uuid4().hex[:8], "KESH_DRIVES": f"C={tmp}",
           "TERM": "xterm-256color", "LC_ALL": "C",
           "KESH_COUNTRY": "country=1;order=mdy;date=-;time=:;decimal=.;thousands=,;clock=12"}
    try:
        sparse = os.path.join(tmp, "sparse.bin")
        with open(sparse, "wb") as f:
            f.truncate(10 << 30)
            f.seek((10 << 30) - 64)
            f.write(b"\nthe very last line of the sparse file\n")
        text = os.path.join(tmp, "text.txt")
        line = b"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima\n"
        with open(text, "wb") as f:
            block = line * 10000
            for _ in range((megabytes << 20) // len(block)):
                f.write(block)
            f.write(b"quokka at the end\n")

        def kesh_pane():
            pane = Pane(kesh, tmp, env)
            pane.wait("[c:\\]")
            return pane

        def list_end(pane):
            pane.keys("list sparse.bin", "Enter")
            pane.wait("Commands:")
            pane.keys("End")

        t_list = timed(kesh_pane, list_end, "the very last line")
        t_less = timed(lambda: Pane("sh", tmp, env),
                       lambda p: p.keys("less +G sparse.bin", "Enter"), "the very last line")
        print(f"open 10 GB sparse + end: LIST {t_list:.3f}s  less +G {t_less:.3f}s  ratio {t_list / t_less:.4f}"
              + (" (less stopped at the limit: the ratio is an upper bound)" if t_less >= LIMIT else ""))

        def list_find(pane):
            pane.keys("list text.txt", "Enter")
            pane.wait("Commands:")
            pane.keys("f")
            pane.wait("Find: ")
            pane.keys("quokka", "Enter")

        t_find = timed(kesh_pane, list_find, "quokka at the end")
        start = time.perf_counter()
        best_grep = None
        for _ in range(RUNS):
            start = time.perf_counter()
            subprocess.run(["grep", "-c", "quokka", text], stdout=subprocess.DEVNULL)
            elapsed = time.perf_counter() - start
            best_grep = elapsed if best_grep is None else min(best_grep, elapsed)
        print(f"search {megabytes} MB: LIST {t_find:.3f}s  grep {best_grep:.3f}s  ratio {t_find / best_grep:.2f}")

        # Paging: lines that start with their number, so the screen after the
        # last key is known; once a repeated sentence (what a log looks like),
        # once words of varied length drawn at random (a fixed seed). LIST moves
        # 23 lines a screen on 25 rows (a status line, 24 text rows, one kept),
        # less 24 (24 text rows and its prompt line). Lines stay below 80
        # characters: less would wrap longer ones.
        words = "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike".split()
        rng = random.Random(7)
        samples = {
            "repeated": lambda n: f"{n:06d} the quick brown fox jumps over the lazy dog {n % 97}",
            "varied": lambda n: f"{n:06d} " + " ".join(rng.choice(words) for _ in range(rng.randrange(0, 10))),
        }
        for kind, make in samples.items():
            pages = os.path.join(tmp, f"pages-{kind}.txt")
            with open(pages, "w") as f:
                for n in range(SCREENS * 30):
                    f.write(make(n) + "\n")
            def paged(pane, command, ready, expected):
                try:
                    pane.keys(command, "Enter")
                    pane.wait(ready)
                    return bytes_per_screen(pane, os.path.join(tmp, f"{command.split()[0]}-{kind}.out"), expected)
                finally:
                    pane.close()

            kesh_bytes = paged(kesh_pane(), f"list pages-{kind}.txt", "Commands:", f"Line {SCREENS * 23:,} ")
            less_bytes = paged(Pane("sh", tmp, env), f"less pages-{kind}.txt", "000001 ", f"{SCREENS * 24:06d}")
            if kesh_bytes is None or less_bytes is None:
                print(f"paging {SCREENS} screens ({kind} lines): did not reach the last screen")
            else:
                print(f"paging {SCREENS} screens ({kind} lines): LIST {kesh_bytes:.0f} bytes/screen  "
                      f"less {less_bytes:.0f} bytes/screen  ratio {kesh_bytes / less_bytes:.2f}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
