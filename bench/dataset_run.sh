#!/usr/bin/env bash
# Whole data-set runs side by side: the README's training-data command
# (a designed seal from a corpus of names, medium realism, PaddleOCR
# detection and recognition labels, COCO and ICDAR 2023 documents) with
# each image setting in turn, in alternating rounds, each round's images a
# second and peak memory (GNU time's maximum resident set size), and the
# load average beside them. Needs GNU time and fonts-noto-cjk.
#
#   bench/dataset_run.sh [ZOLVO] [COUNT] [JOBS] [ROUNDS] [OPTION...]
#
# OPTIONs go to every run (--pixels 768, say, for the classic seal's size).
# SETTINGS picks the image settings compared (default "jpeg png-fast
# png-default"); ZOLVO_BEFORE, a second program, is run beside ZOLVO in
# each round with the same settings (the program before a change).
#
# Speed depends on the machine and on what else runs on it: read the
# ratios between the settings of one round, not the figures alone.
set -euo pipefail
zolvo=${1:-build/bin/zolvo}
count=${2:-300}
jobs=${3:-15}
rounds=${4:-3}
shift $(($# < 4 ? $# : 4))
extra=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A corpus of company names, made here.
for city in 北京 上海 深圳 广州 杭州; do
  for name in 华东 长江 金城 天成 宏达 新源 恒通 中联; do
    for trade in 科技 贸易 实业 物流 电子 机械; do
      echo "$city$name$trade有限公司"
    done
  done
done >"$work/names.txt"
declare -A named=([jpeg]="--dataset-image jpeg" [png-fast]="--dataset-image png --png-compression fast"
                  [png-default]="--dataset-image png --png-compression default")
settings=()
for name in ${SETTINGS:-jpeg png-fast png-default}; do
  settings+=("${named[$name]:?unknown setting $name: jpeg, png-fast or png-default}")
done
programs=("$zolvo")
[ -n "${ZOLVO_BEFORE:-}" ] && programs+=("$ZOLVO_BEFORE")
for ((round = 1; round <= rounds; ++round)); do
  echo "round $round: $(uptime | sed 's/.*load/load/')"
  for setting in "${settings[@]}"; do
    for program in "${programs[@]}"; do
      rm -rf "$work/ds"
      # shellcheck disable=SC2086 # the setting is several words
      /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$program" --preset cn-company --corpus "$work/names.txt" \
        --realism medium --dataset "$work/ds" --format paddleocr-det --format paddleocr-rec --format coco \
        --format icdar2023 --count "$count" --split 0.9 --seed 1 --jobs "$jobs" --quiet $setting "${extra[@]}"
      read -r seconds kilobytes user system <"$work/time"
      bytes=$(du -sb "$work/ds/images" | cut -f1)
      what="$setting${ZOLVO_BEFORE:+ ($program)}"
      awk -v s="$seconds" -v k="$kilobytes" -v n="$count" -v b="$bytes" -v u="$user" -v y="$system" \
        -v what="$what" 'BEGIN { printf "  %-45s %7.1f images/s  %6.0f MB peak  %5.0f kB an image  %5.1f ms CPU an image\n",
          what, n / s, k / 1024, b / n / 1000, (u + y) * 1000 / n }'
    done
  done
done
