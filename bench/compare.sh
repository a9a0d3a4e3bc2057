#!/usr/bin/env bash
# Times whole runs of zolvo side by side with the floor, the time it takes a
# new process to write as many bytes as one seal holds:
#     head -c 590902 /dev/zero > f
# and prints each run's median against the floor's as a ratio, next to the
# ratio it should stay within, and the peak memory of each run.
#
# Usage: bench/compare.sh [ZOLVO] [RUNS]
#   ZOLVO  the program (default: build/bin/zolvo beside this script's folder)
#   RUNS   timed runs of each command (default 30), after 3 warm-up runs
# Needs hyperfine (Debian package hyperfine) and GNU time (/usr/bin/time).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
zolvo=$(realpath "${1:-$here/../build/bin/zolvo}")
runs=${2:-30}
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

median() { # the median of a hyperfine JSON export's result $2, in ms
  jq -r ".results[$2].median * 1000" "$1"
}

printf '%-16s %10s %10s %8s %6s %10s\n' run "zolvo ms" "floor ms" ratio goal "peak RSS"
for c in "${cases[@]}"; do
  IFS='|' read -r name goal args keys <<<"$c"
  cmd="exec $zolvo $args < $keys > out.txt 2>&1"
  # Both commands start a shell, so both pay for one more process alike.
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$name.json" \
    "sh -c '$floor'" "sh -c '$cmd'" >/dev/null 2>hyperfine.log ||
    { cat hyperfine.log >&2; exit 70; }
  f=$(median "$name.json" 0)
  z=$(median "$name.json" 1)
  rss=$(sh -c "/usr/bin/time -f %M $zolvo $args < $keys 2>&1 >/dev/null | tail -n 1")
  awk -v n="$name" -v z="$z" -v f="$f" -v g="$goal" -v m="$rss" \
    'BEGIN { printf "%-16s %10.2f %10.2f %8.2f %6s %7.1f MB\n", n, z, f, z / f, g, m / 1024 }'
done
