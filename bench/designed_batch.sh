#!/usr/bin/env bash
# A batch of designed seals at 768 pixels (`--preset ru-company`, each
# record its own legal name round the ring and its own short name in the
# centre, a PNG each), made with every core and with one. Prints seals per
# second of each, the ratio between them, and the peak memory of each run.
#
# Usage: bench/designed_batch.sh [ZOLVO] [SEALS]
#   ZOLVO   the program (default: build/bin/zolvo beside this script's folder)
#   SEALS   how many seals (default 3000)
# The files are written under $BENCH_DIR (default $TMPDIR or /tmp); try
# BENCH_DIR=/dev/shm for a memory file system. Needs farm-bench (the
# workplace's whole-process timer) and GNU time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
zolvo=$(realpath "${1:-$here/../build/bin/zolvo}")
seals=${2:-3000}
command -v farm-bench >/dev/null || { echo "designed_batch.sh: farm-bench is missing" >&2; exit 69; }
[ -x /usr/bin/time ] || { echo "designed_batch.sh: GNU time (/usr/bin/time) is missing" >&2; exit 69; }
[ -x "$zolvo" ] || { echo "designed_batch.sh: $zolvo is not a program; build first or name it" >&2; exit 66; }

work=$(mktemp -d -p "${BENCH_DIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out
names=(ВЕКТОР СЕВЕР АЛЬФА ЗАРЯ ОРБИТА ВОЛНА РАДУГА ИСКРА)
cities=(МОСКВА ТВЕРЬ КАЗАНЬ ОМСК ПЕРМЬ САМАРА ТУЛА УФА)
: > seals.jsonl
for i in $(seq 1 "$seals"); do
  name=${names[$((i % ${#names[@]}))]}
  city=${cities[$((i / ${#names[@]} % ${#cities[@]}))]}
  printf '{"line": ["ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ * Г. %s *", "ОГРН %013d * ИНН %010d *"], "centre_line": ["«%s»"], "output": "out/%d.png"}\n' \
    "$city" "$((1234567000000 + i))" "$((7701230000 + i))" "$name" "$i" >> seals.jsonl
done

run=("$zolvo" --preset ru-company --pixels 768 --batch seals.jsonl -q)
# Every record must make its seal, or the figures would time failures.
"${run[@]}" >/dev/null 2>&1 || { echo "designed_batch.sh: the batch failed:" >&2; "${run[@]}" 2>&1 | head -3 >&2; exit 70; }
[ "$(find out -name '*.png' | wc -l)" -eq "$seals" ] || { echo "designed_batch.sh: not every seal was made" >&2; exit 70; }
median_wall() { awk '/^A wall s/ {print $5; exit}'; }
time_of() { farm-bench -n "$1" --warmup 1 --timeout 600 -- "${@:2}" | tee -a report.txt | median_wall; }
peak_of() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

all=$(time_of 5 "${run[@]}")
one=$(time_of 3 "${run[@]}" --jobs 1)
all_kb=$(peak_of "${run[@]}")
one_kb=$(peak_of "${run[@]}" --jobs 1)
awk -v n="$seals" -v a="$all" -v o="$one" -v c="$(nproc)" -v ak="$all_kb" -v ok="$one_kb" \
  -v d="$(df --output=fstype "$work" | tail -1) $(dirname "$work")" -v l="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  printf "%d designed seals at 768 px, %d cores, files in %s, load average %s (median wall seconds)\n", n, c, d, l
  printf "  all cores: %8.3f s  %6.0f seals/s  peak %.0f MB\n", a, n / a, ak / 1024
  printf "  --jobs 1:  %8.3f s  %6.0f seals/s  %.2f ms a seal  peak %.0f MB\n", o, n / o, o / n * 1000, ok / 1024
  printf "  all cores / one job: %.1f\n", o / a
}'
