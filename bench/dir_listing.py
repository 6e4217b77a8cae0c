#!/usr/bin/env python3
"""DIR against the listing tools, run side by side (interleaved rounds):

  DIR of 100000 files        against  ls -l      (goal: at most half its time)
  DIR /B of 100000 files     against  ls -U -1
  DIR /S /B over 50000 files against  find -printf
  DIR /O:N /B                against  ls -1      (sorting; goal: not slower)

    python3 bench/dir_listing.py build/kesh [rounds] [older-kesh]

With an older build named too, each of its DIR rows runs in the same rounds
and is shown beside the new one (old/new), so both meet the same load.

Every command writes to /dev/null; the trees are built once in a temporary
directory (on the file system of $TMPDIR).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from shared_objects import remove_namespace

FILES = 100000
TREE_DIRS, TREE_FILES = 50, 1000


def time_once(argv, env, cwd):
    start = time.perf_counter()
    subprocess.run(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def build(tmp):
    big = os.path.join(tmp, "big")
    os.mkdir(big)
    for i in range(FILES):
        with open(os.path.join(big, "file%06d.dat" % i), "wb") as f:
            f.write(b"x" * (i % 7))
    for d in range(TREE_DIRS):
        path = os.path.join(tmp, "tree", "d%02d" % d)
        os.makedirs(path)
        for i in range(TREE_FILES):
            open(os.path.join(path, "f%04d.txt" % i), "wb").close()


def main():
    kesh = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/kesh")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    older = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    namespace = "bench" + str(os.getpid())
    ls, find = shutil.which("ls"), shutil.which("find")
    pairs = [
        ("DIR", [kesh, "/c", "dir big"], "ls -l", [ls, "-l", "big"]),
        ("DIR /B", [kesh, "/c", "dir /b big"], "ls -U -1", [ls, "-U", "-1", "big"]),
        ("DIR /S /B", [kesh, "/c", "dir /s /b tree"], "find -printf", [find, "tree", "-printf", "%p\\n"]),
        ("DIR /O:N /B", [kesh, "/c", "dir /o:n /b big"], "ls -1", [ls, "-1", "big"]),
    ]
    try:
        with tempfile.TemporaryDirectory(prefix="kesh-bench-dir-") as tmp:
            build(tmp)
            env = {"PATH": "/usr/bin:/bin", "HOME": tmp, "LC_ALL": "C", "TERM": "dumb",
                   "KESH_NAMESPACE": namespace, "KESH_DRIVES": f"C={tmp}",
                   "KESH_CLOCK": "private", "KESH_REBOOT": "record:/dev/null"}
            samples = {}
            for _, a, _, b in pairs:  # warm the caches
                time_once(a, env, tmp)
                time_once(b, env, tmp)
            for _ in range(rounds):
                for name, a, peer, b in pairs:
                    samples.setdefault(name, []).append(time_once(a, env, tmp))
                    samples.setdefault(peer, []).append(time_once(b, env, tmp))
                    if older:
                        samples.setdefault("old " + name, []).append(time_once([older] + a[1:], env, tmp))
    finally:
        remove_namespace(namespace)
    print(f"DIR against the listing tools, median of {rounds} interleaved runs:")
    for name, _, peer, _ in pairs:
        mine, theirs = statistics.median(samples[name]) * 1000, statistics.median(samples[peer]) * 1000
        line = f"  {name:12s} {mine:8.1f} ms   {peer:13s} {theirs:8.1f} ms   ratio {mine / theirs:.2f}"
        if older:
            old = statistics.median(samples["old " + name]) * 1000
            line += f"   older build {old:8.1f} ms (ratio {old / theirs:.2f}, old/new {old / mine:.2f})"
        print(line)


if __name__ == "__main__":
    main()
