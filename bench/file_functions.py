#!/usr/bin/env python3
"""The file functions in batch loops against bash doing the same:

- @filesize and @fileage of 10000 files in a DO loop, against a bash loop that
  asks stat for the size and the modification time of each file (and, as a
  floor no loop reaches, one stat over all the files summed by awk);
- @line for the last 10 lines of a 100000-line file (each call on its own),
  against sed printing that line and quitting;
- @line for every line of a 20000-line file in a DO loop, against bash reading
  the file with a while-read loop (the line index makes each call cheap).

Prints the best of three runs of each (one of the bash stat loop, which starts
20000 processes) and the ratios kesh / bash.

    python3 bench/file_functions.py <path-to-kesh>
"""
import os
import subprocess
import sys
import tempfile
import time

from shared_objects import remove_namespace

FILES = 10000
BIG_LINES = 100000
ALL_LINES = 20000

SIZES_KESH = """@echo off
set total=0
do i = 1 to {n}
  set total=%@eval[%total + %@filesize[f%i.txt]]
  set age=%@fileage[f%i.txt]
enddo
echo %total
"""
SIZES_BASH = ('total=0; for ((i=1; i<={n}; i++)); do read size age < <(stat -c "%s %Y" f$i.txt); '
              'total=$((total + size)); done; echo $total')

SIZES_ONE_STAT = "stat -c '%s %Y' f*.txt | awk '{ total += $1 } END { print total }'"

NEAR_END_KESH = """@echo off
do i = {first} to {last}
  echo %@line[big.txt,%i]
enddo
"""
NEAR_END_BASH = 'for ((i={first}; i<={last}; i++)); do sed -n "$((i + 1)){{p;q}}" big.txt; done'

ALL_KESH = """@echo off
set n=0
do i = 0 to {last}
  set x=%@line[all.txt,%i]
  set n=%@inc[%n]
enddo
echo %n
"""
ALL_BASH = 'n=0; while IFS= read -r x; do n=$((n + 1)); done < all.txt; echo $n'


def timed(argv, cwd, env, expect, rounds=3):
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        out = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, stdin=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if out.stdout.replace(b"\r\n", b"\n").strip() != expect.encode():
            raise SystemExit(f"{argv}: unexpected output {out.stdout[:80]!r} {out.stderr[:200]!r}")
        best = elapsed if best is None else min(best, elapsed)
    return best


def write_batch(tmp, name, text):
    with open(os.path.join(tmp, name), "w", newline="\r\n") as f:
        f.write(text)


def main():
    kesh = os.path.abspath(sys.argv[1])
    tmp = tempfile.mkdtemp(prefix="kesh-bench-")
    namespace = f"bench{os.getpid()}"
    try:
        total = 0
        for i in range(1, FILES + 1):
            with open(os.path.join(tmp, f"f{i}.txt"), "w") as f:
                f.write("x" * (i % 100))
            total += i % 100
        with open(os.path.join(tmp, "big.txt"), "w") as f:
            f.writelines(f"line {i} of the big file\n" for i in range(BIG_LINES))
        with open(os.path.join(tmp, "all.txt"), "w") as f:
            f.writelines(f"line {i}\n" for i in range(ALL_LINES))
        # A file changed within the last second is read from its start each
        # time (its times cannot yet tell a later change); these are older.
        time.sleep(1.1)
        first, last = BIG_LINES - 10, BIG_LINES - 1
        write_batch(tmp, "sizes.btm", SIZES_KESH.format(n=FILES))
        write_batch(tmp, "near_end.btm", NEAR_END_KESH.format(first=first, last=last))
        write_batch(tmp, "all_lines.btm", ALL_KESH.format(last=ALL_LINES - 1))
        env = {"HOME": tmp, "PATH": "/usr/bin:/bin", "LC_ALL": "C", "TERM": "dumb",
               "KESH_DRIVES": f"C={tmp}", "KESH_NAMESPACE": namespace,
               "KESH_CLOCK": "private", "KESH_REBOOT": f"record:{tmp}/reboot.log"}
        near_end = "\n".join(f"line {i} of the big file" for i in range(first, last + 1))
        rows = [
            ("@filesize+@fileage, 10000 files", [kesh, "/c", "sizes.btm"],
             ["bash", "-c", SIZES_BASH.format(n=FILES)], str(total), 1),
            ("  the same, one stat for all files", [kesh, "/c", "sizes.btm"],
             ["bash", "-c", SIZES_ONE_STAT], str(total), 3),
            ("@line, last 10 of 100000 lines", [kesh, "/c", "near_end.btm"],
             ["bash", "-c", NEAR_END_BASH.format(first=first, last=last)], near_end, 3),
            ("@line, all of 20000 lines", [kesh, "/c", "all_lines.btm"],
             ["bash", "-c", ALL_BASH], str(ALL_LINES), 3),
        ]
        for name, kesh_argv, bash_argv, expect, bash_rounds in rows:
            k = timed(kesh_argv, tmp, env, expect)
            b = timed(bash_argv, tmp, env, expect, bash_rounds)
            print(f"{name:34s} kesh {k:7.3f} s  bash {b:7.3f} s  kesh/bash {k / b:.2f}")
    finally:
        subprocess.run(["rm", "-rf", tmp])
        remove_namespace(namespace)


if __name__ == "__main__":
    main()
