#!/usr/bin/env bash
# Prints "name bmp-hash transcript-hash exit" for a matrix of classic runs,
# followed by "stderr hash" for a run that writes to standard error;
# tests/reference_runs.txt holds what the program gives. Usage: reference_runs.sh ZOLVO SOURCE_DIR
set -u
Z=$1; SRC=$2
D=$(mktemp -d); cd "$D"
cp "$SRC/data/script" . 2>/dev/null || true
long=$(printf 'ABCDEFGHIJKLMNOPQRSTUVWXYZ%.0s' {1..10} | head -c 255)
mk() { printf "$1" | iconv -f utf-8 -t cp866 > in.txt; }
run() {
  name=$1; shift; rm -f zolvo.bmp
  printf "$KEYS" | LC_ALL=C.UTF-8 ZOLVO_SEED=7 "$Z" "$@" > out.txt 2>err.txt; c=$?
  h=-; [ -f zolvo.bmp ] && h=$(md5sum < zolvo.bmp | cut -c1-12)
  e=; [ -s err.txt ] && e=" stderr $(md5sum < err.txt | cut -c1-12)"
  echo "$name $h $(md5sum < out.txt | cut -c1-12) $c$e"
}
KEYS=''
mk '2\r\nПЕРВАЯ СТРОКА ПЕЧАТИ * ООО\r\nВТОРАЯ\r\n'; run emblem2 /fin.txt; run emblem2-l /fin.txt /l; run emblem2-s /fin.txt /s
for n in 0 1 3 4 5; do mk "$n\r\nAAAA BBBB\r\nCCCC\r\nDDDDDDD\r\nЁЁЁЁ\r\nжжж\r\n"; run emblem$n /fin.txt; done
mk "5\r\n$long\r\n$long\r\n$long\r\n$long\r\n$long\r\n5\r\n$long\r\n$long\r\n$long\r\n$long\r\n$long\r\n3\r\nЦЕНТР\r\nОДИН ДВА\r\n*\r\n"; run heavy /fin.txt /u /t /l
mk '2\r\nABC\r\nDEF\r\n1\r\nGHI\r\n2\r\nQ\r\nWW\r\n'; run ut /fin.txt /u /t; run t /fin.txt /t; run u /fin.txt /u /s
mk '1\r\nPICTURE\r\n'; for p in black-125 black-8 rgb-60x40 halves-126; do cp "$SRC/tests/data/$p.bmp" .; run pic-$p /fin.txt /p$p.bmp; done
run pic-missing /fin.txt /pnothere.bmp; run pic-empty /fin.txt /p
run usage; run nofile /fnothere.txt
mk '7\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n'; run cut /fin.txt
mk '2\r\nПЕРВАЯ СТРОКА ПЕЧАТИ * ООО\r\nВТОРАЯ\r\n'
for p in 0 1 2 3 4 5 6 7 8 9 12; do KEYS="N Y 1 3000\n4\n$p\nN N\n"; run smear$p /fin.txt; KEYS="N Y 2 3000\n$p\nN N\n"; run knock$p /fin.txt; done
KEYS="N Y 1 500\n3\n9\nN Y 2 900\n1\nN U 2\nN Y 2 100\n9\nN N\n"; run undo /fin.txt
KEYS="N Y 1 65535\n2\n9\nN N\n"; run smear65535 /fin.txt
cd /; rm -rf $D
