#!/usr/bin/env bash
# Times whole runs of zolvo side by side with the floor, the time it takes a
# new process to write as many bytes as one seal holds:
#     head -c 590902 /dev/zero > f
# and prints each run's median against the floor's as a ratio, next to the
# ratio it should stay within, and the peak memory of each run.
#
# Usage: bench/compare.sh [ZOLVO] [ROUNDS] [RUNS]
#   ZOLVO   the program (default: build/bin/zolvo beside this script's folder)
#   ROUNDS  rounds of the two commands side by side (default 7)
#   RUNS    timed runs of each command a round (default 10), after 2 warm-up
#           runs; the figures are the medians over the rounds of each
#           round's median, the ratio's range that of the rounds
# Needs hyperfine (Debian package hyperfine) and GNU time (/usr/bin/time).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
zolvo=$(realpath "${1:-$here/../build/bin/zolvo}")
rounds=${2:-7}
runs=${3:-10}
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing (apt-get install hyperfine time)" >&2; exit 69; }
done
[ -x "$zolvo" ] || { echo "compare.sh: $zolvo is not a program; build first or name it" >&2; exit 66; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
font=$(dirname "$zolvo")/../share/zolvo/script
[ -f "$font" ] && cp "$font" script

# Input files in code page 866: the heaviest seal has five lines of 255
# capitals (А..Я in turn) in each of the three groups.
line=$(for i in $(seq 0 254); do printf "\\$(printf '%03o' $((0200 + i % 32)))"; done)
group() { printf '5\r\n'; for _ in 1 2 3 4 5; do printf '%s\r\n' "$line"; done; }
{ group; group; group; } > heavy.txt
# Two clockwise lines, the emblem in the centre: "ПЕРВАЯ СТРОКА ПЕЧАТИ * ООО", "ВТОРАЯ".
printf '2\r\n\217\205\220\202\200\237 \221\222\220\216\212\200 \217\205\227\200\222\210 * \216\216\216\r\n\202\222\216\220\200\237\r\n' > typical.txt
# Key scripts: no preview, one effect run of 65,535 lines in pattern 9
# (smear with a tolerance of 2, or knock-out), no preview, no second run.
printf 'N Y 1 65535\n2\n9\nN N\n' > smear.keys
printf 'N Y 2 65535\n9\nN N\n' > knock.keys
: > none.keys

floor="head -c 590902 /dev/zero > f"
# name | goal (at most this many times the floor) | arguments | standard input
cases=(
  "heaviest|3|/fheavy.txt /u /t /l|none.keys"
  "typical|1.5|/ftypical.txt|none.keys"
  "smear-65535|30|/ftypical.txt|smear.keys"
  "knockout-65535|30|/ftypical.txt|knock.keys"
)

median() { # the median of the numbers on standard input
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-16s %9s %9s %7s %13s %5s %9s\n' run "zolvo ms" "floor ms" ratio "(range)" goal "peak RSS"
for c in "${cases[@]}"; do
  IFS='|' read -r name goal args keys <<<"$c"
  cmd="exec $zolvo $args < $keys > /dev/null 2>&1"
  # Rounds of the two side by side; the ratio of each round's medians, so
  # that a machine whose speed drifts between rounds moves both alike. Both
  # commands start a shell, so both pay for one more process.
  : > "$name.rounds"
  for round in $(seq "$rounds"); do
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$name.json" \
      "sh -c '$floor'" "sh -c '$cmd'" >/dev/null 2>hyperfine.log ||
      { cat hyperfine.log >&2; exit 70; }
    jq -r '"\(.results[0].median * 1000) \(.results[1].median * 1000)"' "$name.json" >> "$name.rounds"
  done
  f=$(awk '{ print $1 }' "$name.rounds" | median)
  z=$(awk '{ print $2 }' "$name.rounds" | median)
  ratios=$(awk '{ print $2 / $1 }' "$name.rounds" | sort -g)
  r=$(median <<<"$ratios")
  low=$(head -n 1 <<<"$ratios")
  high=$(tail -n 1 <<<"$ratios")
  rss=$(sh -c "/usr/bin/time -f %M $zolvo $args < $keys 2>&1 >/dev/null | tail -n 1")
  awk -v n="$name" -v z="$z" -v f="$f" -v r="$r" -v lo="$low" -v hi="$high" -v g="$goal" -v m="$rss" \
    'BEGIN { printf "%-16s %9.2f %9.2f %7.2f %13s %5s %6.1f MB\n", n, z, f, r, sprintf("(%.2f-%.2f)", lo, hi), g, m / 1024 }'
done
