#!/usr/bin/env python3
"""The file commands against the system's tools, run side by side
(interleaved rounds, each on fresh files that are made outside the timing):

  COPY of a 1 GiB file        against  cp
  COPY /S of 10000 files      against  cp -r
  MOVE of 10000 files         against  mv   (one file system)
  DEL /S /X of 10000 files    against  rm -r

    python3 bench/file_commands.py build/kesh [rounds] [directory] [older-kesh]

With an older build named too, it runs in the same rounds and is shown
beside the new one (old/new), so both meet the same load.

The work happens in a fresh directory under the given one (default: the
system's temporary directory), on one file system. The ratio printed is the
peer's median time over kesh's: 1.00 means as fast, above 1 faster.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from shared_objects import remove_namespace

GIB = 1024 * 1024 * 1024
FILES = 10000


def timed(argv, env, cwd):
    start = time.perf_counter()
    proc = subprocess.run(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=False)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (argv, proc.returncode, proc.stderr[:300]))
    return elapsed


def small_tree(root, flat=False):
    os.makedirs(root)
    for i in range(FILES):
        directory = root if flat else os.path.join(root, "d%02d" % (i % 100))
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, "file %05d.txt" % i), "wb") as f:
            f.write(b"x" * (i * 37 % 4000))


def clear(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.unlink(path)


def main():
    kesh = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/kesh")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    base = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] else None
    older = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    builds = {"kesh": kesh, "old": older}
    namespace = "bench" + str(os.getpid())
    results = {}
    with tempfile.TemporaryDirectory(prefix="kesh-bench-files-", dir=base) as tmp:
        env = {"PATH": "/usr/bin:/bin", "HOME": tmp, "LC_ALL": "C", "TERM": "dumb", "KESH_NAMESPACE": namespace,
               "KESH_DRIVES": "C=%s" % tmp, "KESH_CLOCK": "private", "KESH_REBOOT": "record:/dev/null"}
        big = os.path.join(tmp, "big.bin")
        with open(big, "wb") as f:
            block = os.urandom(1024 * 1024)
            for _ in range(GIB // len(block)):
                f.write(block)
        small_tree(os.path.join(tmp, "tree"))

        def copy_big(which):
            clear(os.path.join(tmp, "big.copy"))
            argv = [builds[which], "/c", "copy /q big.bin big.copy"] if which != "peer" else ["cp", "big.bin", "big.copy"]
            return timed(argv, env, tmp)

        def copy_tree(which):
            clear(os.path.join(tmp, "tree.copy"))
            argv = [builds[which], "/c", "copy /s /q tree tree.copy"] if which != "peer" else ["cp", "-r", "tree", "tree.copy"]
            return timed(argv, env, tmp)

        def move_files(which):
            for name in ("flat", "moved"):
                clear(os.path.join(tmp, name))
            small_tree(os.path.join(tmp, "flat"), flat=True)
            os.makedirs(os.path.join(tmp, "moved"))
            argv = ([builds[which], "/c", "move /q flat\\*.* moved"] if which != "peer"
                    else ["sh", "-c", "mv flat/* moved/"])
            return timed(argv, env, tmp)

        def delete_tree(which):
            clear(os.path.join(tmp, "doomed"))
            small_tree(os.path.join(tmp, "doomed"))
            argv = [builds[which], "/c", "del /s /x /q /y doomed"] if which != "peer" else ["rm", "-r", "doomed"]
            return timed(argv, env, tmp)

        tasks = {"COPY 1 GiB vs cp": copy_big, "COPY /S 10000 files vs cp -r": copy_tree,
                 "MOVE 10000 files vs mv": move_files, "DEL /S 10000 files vs rm -r": delete_tree}
        for name, task in tasks.items():
            task("kesh")   # warm the caches once
            task("peer")
            runs = ("kesh", "peer", "old") if older else ("kesh", "peer")
            samples = {which: [] for which in runs}
            for _ in range(rounds):
                for which in runs:
                    samples[which].append(task(which))
            results[name] = [statistics.median(samples[which]) for which in runs]
    remove_namespace(namespace)
    print("file commands, median of %d interleaved rounds:" % rounds)
    width = max(len(n) for n in results)
    for name, times in results.items():
        k, p = times[0], times[1]
        line = "  %-*s kesh %8.3f s  peer %8.3f s  ratio peer/kesh %.2f" % (width, name, k, p, p / k)
        if len(times) > 2:
            line += "   older build %8.3f s (ratio %.2f, old/new %.2f)" % (times[2], p / times[2], times[2] / k)
        print(line)


if __name__ == "__main__":
    main()
