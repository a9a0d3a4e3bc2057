#!/usr/bin/env bash
# The installed library: cmake --install puts libzolvo (shared, with its
# SONAME, and static), its header, the CMake package and zolvo.pc in place;
# the example in examples/cpp builds against the installed package alone
# and writes the PNG the program writes for the same spec; a program built
# through pkg-config links the static library; a bad spec is told with its
# field. Usage: library_package.sh BUILD_DIR SOURCE_DIR ZOLVO CXX
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
zolvo=$3
cxx=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C.UTF-8

cmake --install "$build" --prefix "$tmp/p" >/dev/null
libdir=$(dirname "$(find "$tmp/p" -name libzolvo.so -print -quit)")
for f in "$libdir/libzolvo.a" "$libdir/cmake/zolvo/zolvoConfig.cmake" "$libdir/pkgconfig/zolvo.pc" \
         "$tmp/p/include/zolvo/zolvo.h" "$tmp/p/share/doc/zolvo/LICENSE"; do
  [ -f "$f" ] || { echo "not installed: $f"; exit 1; }
done
soname=$(objdump -p "$libdir/libzolvo.so" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libzolvo.so.1 ] || { echo "SONAME: $soname"; exit 1; }
# Only the library's entry points are exported.
if nm -DC --defined-only "$libdir/libzolvo.so" | awk '$2 == "T"' | grep -vE ' zolvo::(LibraryVersion|Error::Message|ParseSpec|SpecText|Render|ImageFormatNames|IsDesigned)'; then
  echo "exported besides the entry points (above)"
  exit 1
fi

# The example, built against the installed package.
cmake -S "$source/examples/cpp" -B "$tmp/example" -DCMAKE_PREFIX_PATH="$tmp/p" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$tmp/example" >/dev/null
cd "$tmp"
"$zolvo" --print-spec --line 'ACME TRADING LIMITED * LONDON *' --ccw-line 'No 01234567' --centre-line FOR \
  --centre-line DOCUMENTS --pattern 2 --knock-out 400 --seed 7 --diameter 40 > spec.json
"$tmp/example/render_spec" spec.json library.png >/dev/null
"$zolvo" --spec spec.json -o program.png
cmp library.png program.png
# A designed seal, with the outline font the library holds, and one in a
# font file handed over.
"$zolvo" --preset ru-company --realism light --seed 3 --print-spec > designed.json
"$tmp/example/render_spec" designed.json designed-library.png >/dev/null
"$zolvo" --spec designed.json -o designed-program.png
cmp designed-library.png designed-program.png
font=$(find "$tmp/p" -name DejaVuSansCondensed-Bold.ttf -print -quit)
"$zolvo" --preset eu-rect --font "$font" --print-spec > own-font.json
"$tmp/example/render_spec" own-font.json own-font-library.png "$font" >/dev/null
"$zolvo" --spec own-font.json -o own-font-program.png
cmp own-font-library.png own-font-program.png

# Through pkg-config, statically.
PKG_CONFIG_PATH="$libdir/pkgconfig" "$cxx" -std=c++17 -o static_render "$source/examples/cpp/render_spec.cpp" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags zolvo) -Wl,-Bstatic -lzolvo -Wl,-Bdynamic \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --static --libs-only-other --libs-only-L zolvo) \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --static --libs-only-l zolvo | sed 's/-lzolvo//')
./static_render spec.json static.png >/dev/null
cmp static.png program.png

# A bad spec: its field and reason, exit 65, nothing written.
printf '{"version": 1, "line": ["A", 7]}' > bad.json
status=0
"$tmp/example/render_spec" bad.json bad.png 2>err || status=$?
[ "$status" = 65 ] || { echo "bad spec: exit $status"; exit 1; }
grep -q '^render_spec: bad.json: line\[1\]: ' err || { cat err; exit 1; }
[ ! -e bad.png ]
