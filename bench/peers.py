#!/usr/bin/env python3
"""Pipes, start-up, program starts and batch loops, kesh against dash, bash and
zsh in one run: the rounds are interleaved (every row and shell once per round)
so a drift in the machine's speed touches all of them alike, and the ratio
kesh / peer of the median times is printed for each row.

Like is compared with like: a pipe of two internal commands with a pipe of two
builtins, a pipe into a program with a pipe into the same program found along
PATH (a link named "ktrue" to true, so no shell can take it for its builtin).

    python3 bench/peers.py <path-to-kesh> [scale] [rounds] [other-kesh ...]

scale divides the pass counts (10 runs a tenth of each loop), rounds is the
number of interleaved rounds (5 by default; start-up runs 40 times as many).
Further kesh builds (an older one, say) run in the same rounds and get a table
of their own, so a change is measured against its base under the same load.
Missing peers are installed with apt-get when it is allowed, else left out.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from batch_loop import GOTO_LOOP  # the same loop the batch benchmark runs
from shared_objects import remove_namespace

PEERS = ("dash", "bash", "zsh")


def kesh_do(body, n, tail="echo done"):
    return f"@echo off\ndo i = 1 to {n}\n  {body}\nenddo\n{tail}\n"


def sh_while(body, n, tail="echo done"):
    return f"i=0; while [ $i -lt {n} ]; do {body}; i=$((i + 1)); done; {tail}"


def counted_for(body, n, tail):
    return f"for ((i=1; i<={n}; i++)); do {body}; done; {tail}"


def rows(n_pipe, n_loop):
    """(name, kesh batch text or argv tail, {peer: script}, expected output)."""
    count_loop = {
        "dash": "x=0; " + sh_while("x=$((x + 1))", n_loop, "echo $x"),
        "bash": "x=0; " + counted_for("x=$((x + 1))", n_loop, "echo $x"),
        "zsh": "x=0; " + counted_for("x=$((x + 1))", n_loop, "echo $x"),
    }
    substr = {
        "bash": "s=abcdefghij; " + counted_for("y=${s:2:3}; y=${y^^}", n_loop, "echo $y"),
        "zsh": "s=abcdefghij; " + counted_for("y=${(U)s[3,5]}", n_loop, "echo $y"),
    }
    same = lambda script: {peer: script for peer in PEERS}
    return [
        (f"{n_pipe} x echo x | builtin", kesh_do("echo x | rem", n_pipe),
         same(sh_while("echo x | :", n_pipe)), "done"),
        (f"{n_pipe} x echo x | program", kesh_do("echo x | ktrue", n_pipe),
         same(sh_while("echo x | ktrue", n_pipe)), "done"),
        ("start-up, /c exit", None, same("exit"), ""),
        (f"{n_pipe} program starts (PATH)", kesh_do("ktrue", n_pipe),
         same(sh_while("ktrue", n_pipe)), "done"),
        (f"IFF/GOTO loop, {n_loop}", GOTO_LOOP.format(n=n_loop),
         same("x=0; " + sh_while("x=$((x + 1))", n_loop, "echo $x")), str(n_loop)),
        (f"DO + @eval, {n_loop}", "@echo off\nset x=0\n" + kesh_do("set x=%@eval[%x + 1]", n_loop, "echo %x"),
         count_loop, str(n_loop)),
        (f"@substr + @upper, {n_loop}",
         "@echo off\nset s=abcdefghij\n" + kesh_do("set y=%@upper[%@substr[%s,2,3]]", n_loop, "echo %y"),
         substr, "CDE"),
    ]


def ensure_peers():
    missing = [p for p in PEERS if not shutil.which(p)]
    if missing and shutil.which("apt-get") and os.geteuid() == 0:
        subprocess.run(["apt-get", "install", "-y", *missing], stdout=subprocess.DEVNULL, check=False)
    return [p for p in PEERS if shutil.which(p)]


def run_once(argv, cwd, env, expect):
    start = time.perf_counter()
    out = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, stdin=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if out.stdout.strip() != expect.encode():
        raise SystemExit(f"{argv[:2]}: unexpected output {out.stdout[-80:]!r} {out.stderr[:200]!r}")
    return elapsed


def main():
    kesh = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/kesh")
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    keshes = {"kesh": kesh}
    for number, other in enumerate(sys.argv[4:], start=2):
        keshes[f"kesh{number}"] = os.path.abspath(other)
    peers = ensure_peers()
    tmp = tempfile.mkdtemp(prefix="kesh-bench-")
    namespace = f"bench{os.getpid()}"
    try:
        bin_dir = os.path.join(tmp, "bin")
        os.mkdir(bin_dir)
        os.symlink(shutil.which("true"), os.path.join(bin_dir, "ktrue"))
        env = {"HOME": tmp, "PATH": f"{bin_dir}:/usr/bin:/bin", "LC_ALL": "C", "TERM": "dumb",
               "KESH_DRIVES": f"C={tmp};D=/", "KESH_NAMESPACE": namespace,
               "KESH_CLOCK": "private", "KESH_REBOOT": f"record:{tmp}/reboot.log"}
        table = rows(1000 // scale, 100000 // scale)
        jobs = []   # (row index, shell, argv, expect, repeats per round)
        for index, (name, batch, scripts, expect) in enumerate(table):
            repeats = 40 if batch is None else 1
            if batch is not None:
                with open(os.path.join(tmp, f"row{index}.btm"), "w", newline="\r\n") as f:
                    f.write(batch)
            for label, program in keshes.items():
                argv = [program, "/c", "exit" if batch is None else f"row{index}.btm"]
                jobs.append((index, label, argv, expect, repeats))
            for peer in peers:
                if peer in scripts:
                    jobs.append((index, peer, [shutil.which(peer), "-c", scripts[peer]], expect, repeats))
        samples = {(index, shell): [] for index, shell, *_ in jobs}
        for index, shell, argv, expect, _ in jobs:   # warm-up, and the outputs checked
            run_once(argv, tmp, env, expect)
        for _ in range(rounds):
            for index, shell, argv, expect, repeats in jobs:
                for _ in range(repeats):
                    samples[(index, shell)].append(run_once(argv, tmp, env, expect))
        median = {key: statistics.median(values) for key, values in samples.items()}
        for label, program in keshes.items():
            print(f"{program} / peer, median of {rounds} interleaved rounds (times in ms):")
            print(f"  {'work':30s} {'kesh':>9s}" + "".join(f" {p:>9s} {'ratio':>6s}" for p in peers))
            for index, (name, *_rest) in enumerate(table):
                ours = median[(index, label)]
                line = f"  {name:30s} {ours * 1000:9.2f}"
                for peer in peers:
                    theirs = median.get((index, peer))
                    line += f" {theirs * 1000:9.2f} {ours / theirs:6.2f}" if theirs else f" {'-':>9s} {'-':>6s}"
                print(line)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
        remove_namespace(namespace)


if __name__ == "__main__":
    main()
