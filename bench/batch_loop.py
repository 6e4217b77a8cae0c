#!/usr/bin/env python3
"""Times a 100000-pass batch loop (DO and IFF/GOTO forms) against bash and dash
running the equivalent loop, and prints the ratios.

    python3 bench/batch_loop.py <path-to-kesh> [passes]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from shared_objects import remove_namespace

DO_LOOP = """@echo off
set x=0
do i = 1 to {n}
  set x=%@eval[%x + 1]
enddo
echo %x
"""

GOTO_LOOP = """@echo off
set x=0
set i=0
:top
iff %i lt {n} then
  set i=%@eval[%i + 1]
  set x=%@eval[%x + 1]
  goto top
endiff
echo %x
"""

BASH_FOR = "x=0; for ((i=1; i<={n}; i++)); do x=$((x + 1)); done; echo $x"
SH_WHILE = "x=0; i=0; while [ $i -lt {n} ]; do i=$((i + 1)); x=$((x + 1)); done; echo $x"


def timed(argv, cwd, env, expect):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        out = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, stdin=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if out.stdout.strip() != expect.encode():
            raise SystemExit(f"{argv}: unexpected output {out.stdout[:80]!r} {out.stderr[:200]!r}")
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    kesh = os.path.abspath(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    tmp = tempfile.mkdtemp(prefix="kesh-bench-")
    try:
        with open(os.path.join(tmp, "doloop.btm"), "w", newline="\r\n") as f:
            f.write(DO_LOOP.format(n=n))
        with open(os.path.join(tmp, "gotoloop.btm"), "w", newline="\r\n") as f:
            f.write(GOTO_LOOP.format(n=n))
        env = {"HOME": tmp, "PATH": "/usr/bin:/bin", "LC_ALL": "C", "TERM": "dumb",
               "KESH_DRIVES": f"C={tmp}", "KESH_NAMESPACE": f"bench{os.getpid()}",
               "KESH_CLOCK": "private", "KESH_REBOOT": f"record:{tmp}/reboot.log"}
        expect = str(n)
        results = {
            "kesh DO loop": timed([kesh, "/c", "doloop.btm"], tmp, env, expect),
            "kesh IFF/GOTO loop": timed([kesh, "/c", "gotoloop.btm"], tmp, env, expect),
            "bash for loop": timed(["bash", "-c", BASH_FOR.format(n=n)], tmp, env, expect),
            "bash while loop": timed(["bash", "-c", SH_WHILE.format(n=n)], tmp, env, expect),
        }
        if shutil.which("dash"):
            results["dash while loop"] = timed(["dash", "-c", SH_WHILE.format(n=n)], tmp, env, expect)
        for name, seconds in results.items():
            print(f"{name:22s} {seconds:8.3f} s")
        bash = results["bash for loop"]
        for name in ("kesh DO loop", "kesh IFF/GOTO loop"):
            print(f"{name} / bash for loop: {results[name] / bash:.2f}")
            print(f"{name} / bash while loop: {results[name] / results['bash while loop']:.2f}")
            if "dash while loop" in results:
                print(f"{name} / dash while loop: {results[name] / results['dash while loop']:.2f}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    finally:
        remove_namespace(f"bench{os.getpid()}")
