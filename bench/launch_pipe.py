#!/usr/bin/env python3
"""Times starting an external program (true), a two-stage pipe of internal
commands ("echo x | rem") and a pipe into a program ("echo x | true") 1000
times from a batch loop, against bash doing the same with the same kinds of
command (the program true by its path, "echo x | :" with a builtin on both
sides, "echo x | /bin/true"), and prints the ratios. bench/peers.py measures
these against more shells.

    python3 bench/launch_pipe.py <path-to-kesh> [passes]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from shared_objects import remove_namespace

PROGRAM_LOOP = """@echo off
do i = 1 to {n}
  true
enddo
echo done
"""

PIPE_LOOP = """@echo off
do i = 1 to {n}
  echo x | rem
enddo
echo done
"""

PROGRAM_PIPE_LOOP = """@echo off
do i = 1 to {n}
  echo x | true
enddo
echo done
"""

BASH_PROGRAM = "for ((i=1; i<={n}; i++)); do /bin/true; done; echo done"
BASH_PIPE = "for ((i=1; i<={n}; i++)); do echo x | :; done; echo done"
BASH_PROGRAM_PIPE = "for ((i=1; i<={n}; i++)); do echo x | /bin/true; done; echo done"


def timed(argv, cwd, env):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        out = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, stdin=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if out.stdout.strip() != b"done":
            raise SystemExit(f"{argv}: unexpected output {out.stdout[-80:]!r} {out.stderr[:200]!r}")
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    kesh = os.path.abspath(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    tmp = tempfile.mkdtemp(prefix="kesh-bench-")
    try:
        for name, text in (("program.btm", PROGRAM_LOOP), ("pipe.btm", PIPE_LOOP),
                           ("programpipe.btm", PROGRAM_PIPE_LOOP)):
            with open(os.path.join(tmp, name), "w", newline="\r\n") as f:
                f.write(text.format(n=n))
        env = {"HOME": tmp, "PATH": "/usr/bin:/bin", "LC_ALL": "C", "TERM": "dumb",
               "KESH_DRIVES": f"C={tmp};D=/", "KESH_NAMESPACE": f"bench{os.getpid()}",
               "KESH_CLOCK": "private", "KESH_REBOOT": f"record:{tmp}/reboot.log"}
        rows = [
            ("program start", timed([kesh, "/c", "program.btm"], tmp, env),
             timed(["bash", "-c", BASH_PROGRAM.format(n=n)], tmp, env)),
            ("two-stage pipe", timed([kesh, "/c", "pipe.btm"], tmp, env),
             timed(["bash", "-c", BASH_PIPE.format(n=n)], tmp, env)),
            ("program pipe", timed([kesh, "/c", "programpipe.btm"], tmp, env),
             timed(["bash", "-c", BASH_PROGRAM_PIPE.format(n=n)], tmp, env)),
        ]
        for name, kesh_s, bash_s in rows:
            print(f"{name:15s} kesh {kesh_s:7.3f} s  bash {bash_s:7.3f} s  ratio {kesh_s / bash_s:.2f}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    finally:
        remove_namespace(f"bench{os.getpid()}")
