#!/usr/bin/env python3
"""Times FFIND and CD against their peers, side by side in one run:
- FFIND /T over 200 MB of text against grep -c (case-sensitive /C and folded);
- FFIND /S of a name pattern over a tree of 50000 files against find -name;
- CD in a 10000-pass loop against bash cd (the loop's own cost shown apart).
Prints each time (best of the runs, commands alternating) and the ratios.

    python3 bench/navigation.py <path-to-kesh> [megabytes]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from shared_objects import remove_namespace

RUNS = 5


def best_times(commands, cwd, env):
    """Runs the commands in turn RUNS times; the best time of each."""
    best = {name: None for name in commands}
    for _ in range(RUNS):
        for name, (argv, check) in commands.items():
            start = time.perf_counter()
            out = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL)
            elapsed = time.perf_counter() - start
            if check and not check(out.stdout):
                raise SystemExit(f"{name}: unexpected output {out.stdout[-200:]!r} {out.stderr[:200]!r}")
            best[name] = elapsed if best[name] is None else min(best[name], elapsed)
    return best


def make_text(path, megabytes):
    rng = random.Random(16)
    words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet",
             "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo", "sierra", "tango"]
    lines = []
    for i in range(20000):
        line = " ".join(rng.choice(words) for _ in range(rng.randint(4, 14)))
        if i % 700 == 0:
            line += " Quokka" if i % 1400 == 0 else " quokka"
        lines.append(line)
    block = ("\n".join(lines) + "\n").encode()
    with open(path, "wb") as f:
        written = 0
        while written < megabytes << 20:
            f.write(block)
            written += len(block)
    with open(path, "rb") as f:
        data = f.read()
    return sum(1 for line in data.split(b"\n") if b"quokka" in line), \
        sum(1 for line in data.split(b"\n") if b"quokka" in line.lower())


def make_tree(root):
    for a in range(50):
        for b in range(10):
            d = os.path.join(root, "d%02d" % a, "s%d" % b)
            os.makedirs(d)
            for c in range(100):
                open(os.path.join(d, "f%03d.%s" % (c, "c" if c % 2 else "h")), "w").close()


def summary_lines(expect):
    return lambda out: (b"  %d lines in" % expect) in out.replace(b",", b"")


def main():
    kesh = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    tmp = tempfile.mkdtemp(prefix="kesh-bench-nav-")
    namespace = f"benchnav{os.getpid()}"
    try:
        env = {"HOME": tmp, "PATH": "/usr/bin:/bin", "LC_ALL": "C", "TERM": "dumb",
               "KESH_DRIVES": f"C={tmp}", "KESH_NAMESPACE": namespace,
               "KESH_CLOCK": "private", "KESH_REBOOT": f"record:{tmp}/reboot.log"}
        exact, folded = make_text(os.path.join(tmp, "big.txt"), megabytes)
        text = best_times({
            "kesh FFIND /C /V /T": ([kesh, "/c", 'ffind /c /v /k /t"quokka" big.txt'], summary_lines(exact)),
            "grep -c": (["grep", "-c", "quokka", "big.txt"], lambda out: out.strip() == str(exact).encode()),
            "kesh FFIND /V /T": ([kesh, "/c", 'ffind /v /k /t"quokka" big.txt'], summary_lines(folded)),
            "grep -ci": (["grep", "-ci", "quokka", "big.txt"], lambda out: out.strip() == str(folded).encode()),
        }, tmp, env)
        os.remove(os.path.join(tmp, "big.txt"))

        make_tree(os.path.join(tmp, "tree"))
        names = best_times({
            "kesh FFIND /S /B": ([kesh, "/c", "ffind /s /b \\tree\\f*7.c"], lambda out: out.count(b"\n") == 5000),
            "find -name": (["find", "tree", "-name", "f*7.c"], lambda out: out.count(b"\n") == 5000),
        }, tmp, env)

        os.makedirs(os.path.join(tmp, "sub"))
        with open(os.path.join(tmp, "cdloop.btm"), "w", newline="\r\n") as f:
            f.write("@echo off\ndo i = 1 to 10000\n  cd sub\n  cd ..\nenddo\ncd\n")
        with open(os.path.join(tmp, "emptyloop.btm"), "w", newline="\r\n") as f:
            f.write("@echo off\ndo i = 1 to 10000\n  rem\n  rem\nenddo\ncd\n")
        loops = best_times({
            "kesh CD loop": ([kesh, "/c", "cdloop.btm"], lambda out: out.strip() == b"C:\\"),
            "kesh empty loop": ([kesh, "/c", "emptyloop.btm"], lambda out: out.strip() == b"C:\\"),
            "bash cd loop": (["bash", "-c", "for ((i=0;i<10000;i++)); do cd sub; cd ..; done; pwd"], None),
            "bash empty loop": (["bash", "-c", "for ((i=0;i<10000;i++)); do :; :; done; pwd"], None),
        }, tmp, env)

        for name, seconds in {**text, **names, **loops}.items():
            print(f"{name:22s} {seconds:8.3f} s")
        print(f"FFIND /C /V /T / grep -c: {text['kesh FFIND /C /V /T'] / text['grep -c']:.2f}")
        print(f"FFIND /V /T / grep -ci: {text['kesh FFIND /V /T'] / text['grep -ci']:.2f}")
        print(f"FFIND /S /B / find -name: {names['kesh FFIND /S /B'] / names['find -name']:.2f}")
        print(f"CD loop / bash cd loop: {loops['kesh CD loop'] / loops['bash cd loop']:.2f}")
        kesh_cd = max(loops["kesh CD loop"] - loops["kesh empty loop"], 1e-9)
        bash_cd = max(loops["bash cd loop"] - loops["bash empty loop"], 1e-9)
        print(f"CD alone (loop cost taken off) / bash cd alone: {kesh_cd / bash_cd:.2f}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
        remove_namespace(namespace)
    return 0


if __name__ == "__main__":
    sys.exit(main())
