#!/usr/bin/env bash
# 1,000 typical seals (two lines round the circle, the emblem, PNG with its
# JSON ground truth) made from one batch file, against the same 1,000 seals
# made by 1,000 separate zolvo runs one after another; the batch once with
# every core and once with one. Prints seals per second of each and the
# ratio of the batch with every core to the separate runs.
#
# Usage: bench/batch_vs_runs.sh [ZOLVO] [SEALS]
#   ZOLVO   the program (default: build/bin/zolvo beside this script's folder)
#   SEALS   how many seals (default 1000)
# The files are written under $BENCH_DIR (default $TMPDIR or /tmp): the
# file system matters, as every seal is two files created and renamed into
# place (try BENCH_DIR=/dev/shm for a memory file system).
# Needs farm-bench (the workplace's whole-process timer).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
zolvo=$(realpath "${1:-$here/../build/bin/zolvo}")
seals=${2:-1000}
command -v farm-bench >/dev/null || { echo "batch_vs_runs.sh: farm-bench is missing" >&2; exit 69; }
[ -x "$zolvo" ] || { echo "batch_vs_runs.sh: $zolvo is not a program; build first or name it" >&2; exit 66; }

work=$(mktemp -d -p "${BENCH_DIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out
# The same seals both ways: record i is the single run with --seed 1000 + i.
: > seals.jsonl
: > runs.sh
for i in $(seq 1 "$seals"); do
  printf '{"line": ["ACME TRADING COMPANY %d * LIMITED", "LONDON"], "output": "out/%d.png", "json_out": "out/%d.json"}\n' \
    "$i" "$i" "$i" >> seals.jsonl
  printf "%q --line 'ACME TRADING COMPANY %d * LIMITED' --line LONDON --seed %d -o out/%d.png --json-out out/%d.json\n" \
    "$zolvo" "$i" $((1000 + i)) "$i" "$i" >> runs.sh
done

median_wall() { awk '/^A wall s/ {print $5; exit}'; }
time_of() { farm-bench -n "$1" --warmup 1 --timeout 600 -- "${@:2}" | tee -a report.txt | median_wall; }

batch_all=$(time_of 5 "$zolvo" --batch seals.jsonl --seed 1000 -q)
batch_one=$(time_of 3 "$zolvo" --batch seals.jsonl --seed 1000 -q --jobs 1)
runs=$(time_of 3 sh runs.sh)
cores=$(nproc)
awk -v d="$(df --output=fstype "$work" | tail -1) $(dirname "$work")" -v n="$seals" -v a="$batch_all" -v o="$batch_one" -v r="$runs" -v c="$cores" 'BEGIN {
  printf "%d seals, %d cores, files in %s (median wall seconds of whole runs)\n", n, c, d
  printf "  one batch, all cores:  %8.3f s  %8.0f seals/s\n", a, n / a
  printf "  one batch, --jobs 1:   %8.3f s  %8.0f seals/s\n", o, n / o
  printf "  %d separate runs:    %8.3f s  %8.0f seals/s\n", n, r, n / r
  printf "  batch (all cores) / separate runs: %.1f x the throughput\n", r / a
}'
