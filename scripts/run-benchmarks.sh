#!/bin/sh
# Runs every benchmark program of a build; each prints its BENCH lines.
set -e
build="${1:-build}"
mkdir -p "$build/bench-data"
export ORVEX_BENCH_DIR="${ORVEX_BENCH_DIR:-$(cd "$build" && pwd)/bench-data}"
status=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
