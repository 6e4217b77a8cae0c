#!/usr/bin/env python3
"""Expansion of a line with 20 variable references against 500 variables:
kesh's ExpandVariables (bench/expand_bench) beside bash expanding the same
20 $VAR references in a loop. Prints the time per expansion and the ratio.

usage: expand_vs_bash.py <build-dir or its kesh>
"""
import json
import os
import subprocess
import sys
import tempfile

from shared_objects import remove_namespace

BASH_LOOP = r'''
for i in $(seq -w 0 499); do export BENCHVAR$i="value of variable $((10#$i))"; done
N=$1
start=$(date +%s%N)
for ((n=0; n<N; n++)); do x="echo REFS"; done
mid=$(date +%s%N)
for ((n=0; n<N; n++)); do x="echo"; done
end=$(date +%s%N)
echo $(( (mid-start) - (end-mid) ))
'''


def bash_ns_per_expansion(iterations=100000):
    refs = " ".join("$BENCHVAR%03d" % (r * 25 + 7) for r in range(20))
    script = BASH_LOOP.replace("REFS", refs)
    out = subprocess.run(["bash", "-c", script, "bash", str(iterations)],
                         capture_output=True, text=True, check=True).stdout
    return int(out.split()[-1]) / iterations


def kesh_ns_per_expansion(build):
    binary = os.path.join(build, "bench", "expand_bench")
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, KESH_NAMESPACE="bench%d" % os.getpid(), HOME=tmp,
                   KESH_CLOCK="private", KESH_REBOOT="record:/dev/null")
        out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.5",
                              "--benchmark_filter=BM_Expand20Of500"],
                             capture_output=True, text=True, check=True, env=env).stdout
    result = json.loads(out)["benchmarks"][0]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6}[result["time_unit"]]
    return result["real_time"] * scale


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    if os.path.isfile(build):   # the kesh binary given: its build directory
        build = os.path.dirname(os.path.abspath(build))
    kesh = kesh_ns_per_expansion(build)
    bash = bash_ns_per_expansion()
    print("expand 20 references of 500 variables: kesh %.0f ns, bash %.0f ns, kesh/bash %.2f"
          % (kesh, bash, kesh / bash))


if __name__ == "__main__":
    try:
        main()
    finally:
        remove_namespace(f"bench{os.getpid()}")
