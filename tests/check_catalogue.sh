#!/usr/bin/env bash
# Every message of the modern front-end has its Russian translation in
# po/ru.po, and the catalogue compiles with its formats checked.
# Usage: check_catalogue.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
xgettext --from-code=UTF-8 -k -kTr -kTrN:1,2 -kN_ -c++ -o "$tmp/zolvo.pot" $(find "$src/src" -name '*.cpp' -o -name '*.h' | sort)
msgcmp "$src/po/ru.po" "$tmp/zolvo.pot"
msgfmt --check -o /dev/null "$src/po/ru.po"
