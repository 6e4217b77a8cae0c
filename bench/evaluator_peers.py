#!/usr/bin/env python3
"""Times 100000 evaluations of the same 10-operator expressions in kesh's
evaluator (bench/evaluator_bench), in bash's $(( )) and in one bc process, and
prints the time per evaluation and the ratios.

usage: evaluator_peers.py [build-dir]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

COUNT = 100000
# Keep in step with bench/evaluator_bench.cpp.
INTEGER = "12345+678*9-4321*3+88%7-999+4567*2-31"
DECIMAL = "12345.67+678.9*9.5-4321.25*3.75+88.5/7.25-999.125+4567.5*2.5-31.75"


def kesh_times(build):
    program = os.path.join(build, "bench", "evaluator_bench")
    out = subprocess.run([program, "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    times = {}
    for bench in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[bench["time_unit"]]
        times[bench["name"].split("/")[0]] = bench["real_time"] * scale
    return times["BM_IntegerExpression"], times["BM_DecimalExpression"]


def bash_time():
    script = f"for ((i=0;i<{COUNT};i++)); do x=$(( {INTEGER} )); done"
    start = time.perf_counter()
    subprocess.run(["bash", "-c", script], check=True)
    return (time.perf_counter() - start) / COUNT


def bc_time():
    with tempfile.NamedTemporaryFile("w", suffix=".bc", delete=False) as f:
        f.write("scale=8\n")
        f.write((DECIMAL + "\n") * COUNT)
        name = f.name
    try:
        with open(name) as source:
            start = time.perf_counter()
            subprocess.run(["bc", "-q"], stdin=source, stdout=subprocess.DEVNULL, check=True)
            return (time.perf_counter() - start) / COUNT
    finally:
        os.unlink(name)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    if os.path.isfile(build):   # the kesh binary given: its build directory
        build = os.path.dirname(os.path.abspath(build))
    kesh_int, kesh_dec = kesh_times(build)
    bash = bash_time()
    bc = bc_time()
    print(f"integer {INTEGER}")
    print(f"  kesh  {kesh_int * 1e6:8.3f} us per evaluation")
    print(f"  bash  {bash * 1e6:8.3f} us per evaluation   kesh/bash = {kesh_int / bash:.2f} (goal <= 2)")
    print(f"decimal {DECIMAL}")
    print(f"  kesh  {kesh_dec * 1e6:8.3f} us per evaluation")
    print(f"  bc    {bc * 1e6:8.3f} us per evaluation   kesh/bc = {kesh_dec / bc:.2f} (goal < 1)")


if __name__ == "__main__":
    main()
