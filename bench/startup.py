#!/usr/bin/env python3
"""Start-up cost: `kesh /c exit` against `bash -c exit` and `dash -c exit`,
run side by side (interleaved rounds), with the ratios printed.

    python3 bench/startup.py build/kesh [rounds] [other-kesh ...]

Further kesh builds (an older one, say) run in the same rounds, so a change
is measured against its base under the same load.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from shared_objects import remove_namespace


def time_once(argv, env, cwd):
    start = time.perf_counter()
    subprocess.run(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    kesh = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/kesh")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    with tempfile.TemporaryDirectory(prefix="kesh-bench-") as tmp:
        env = {"PATH": "/usr/bin:/bin", "HOME": tmp, "LC_ALL": "C", "TERM": "dumb",
               "KESH_NAMESPACE": "bench" + str(os.getpid()), "KESH_DRIVES": f"C={tmp}",
               "KESH_CLOCK": "private", "KESH_REBOOT": "record:/dev/null"}
        peers = {"kesh /c exit": [kesh, "/c", "exit"]}
        for other in sys.argv[3:]:
            peers[f"{os.path.basename(other)} /c exit"] = [os.path.abspath(other), "/c", "exit"]
        for shell in ("bash", "dash"):
            path = shutil.which(shell)
            if path:
                peers[f"{shell} -c exit"] = [path, "-c", "exit"]
        samples = {name: [] for name in peers}
        for argv in peers.values():   # warm the caches
            time_once(argv, env, tmp)
        for _ in range(rounds):
            for name, argv in peers.items():
                samples[name].append(time_once(argv, env, tmp))
    medians = {name: statistics.median(s) * 1000 for name, s in samples.items()}
    base = medians["kesh /c exit"]
    print(f"start-up and exit, median of {rounds} interleaved runs:")
    width = max(len(name) for name in medians)
    for name, ms in medians.items():
        print(f"  {name:{width}s} {ms:7.3f} ms")
    for name, ms in medians.items():
        if name != "kesh /c exit":
            print(f"  ratio kesh / {name.split()[0]}: {base / ms:.2f}")


if __name__ == "__main__":
    try:
        main()
    finally:
        remove_namespace(f"bench{os.getpid()}")
