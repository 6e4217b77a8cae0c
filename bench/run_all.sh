#!/bin/sh
# Runs every benchmark: the scripts here (side by side with other shells) and
# the Google Benchmark programs built in the build tree.
set -e
build=${1:-build}
here=$(dirname "$0")
for script in "$here"/*.py; do
  [ -e "$script" ] || continue
  python3 "$script" "$build/kesh"
done
for program in "$build"/bench/*_bench; do
  [ -x "$program" ] && "$program"
done
exit 0
