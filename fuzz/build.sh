#!/bin/sh
# Builds the picture reader's fuzz target with libFuzzer and AddressSanitizer
# (clang and its fuzzer runtime, e.g. Debian's clang-14 and libclang-rt-14-dev).
#
#   fuzz/build.sh [OUT_DIR]         default: build-fuzz in the source tree
#   OUT_DIR/fuzz_picture -max_total_time=600 -max_len=70000 OUT_DIR/corpus fuzz/corpus
#   OUT_DIR/fuzz_font -max_total_time=600 -max_len=4096 OUT_DIR/corpus-font fuzz/corpus/font
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${1:-$root/build-fuzz}
mkdir -p "$out/corpus" "$out/generated"
# The emblem table, as the main build makes it (the centre scale lives beside it).
${CXX:-clang++} -std=c++20 -O1 -o "$out/zolvo_emblem_table" "$root/tools/emblem/pbm_to_table.cpp"
"$out/zolvo_emblem_table" "$root/data/emblem.pbm" "$out/generated/emblem_bitmap.cpp"
${CXX:-clang++} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -Wall -Wextra -I"$root/src" \
  "$here/fuzz_picture.cpp" \
  "$root/src/layout/picture.cpp" "$root/src/layout/emblem.cpp" \
  "$root/src/canvas/canvas.cpp" "$root/src/canvas/primitives.cpp" \
  "$out/generated/emblem_bitmap.cpp" \
  -o "$out/fuzz_picture"
# The outline-font loader (FreeType from the system).
${CXX:-clang++} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -Wall -Wextra -I"$root/src" $(pkg-config --cflags freetype2) \
  "$here/fuzz_font.cpp" "$root/src/lettering/outline_font.cpp" \
  $(pkg-config --libs freetype2) -o "$out/fuzz_font"
echo "$out/fuzz_picture"
echo "$out/fuzz_font"
