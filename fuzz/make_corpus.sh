#!/bin/sh
# Makes the picture reader's seed corpus (fuzz/corpus/picture) and the test pictures
# (tests/data) with ImageMagick. Remapping to a palette of 256 greys makes the
# palette index of every pixel its grey level, so black is index 0 (even,
# ink) and white index 255 (odd, paper).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$root/fuzz/corpus/picture
data=$root/tests/data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$corpus" "$data"
convert -size 1x256 gradient:black-white "$tmp/greys.png"
grey8() { # grey8 SIZE OUT [DRAWING...]: 8 bits per pixel, uncompressed, index = grey level
  size=$1 out=$2
  shift 2
  convert -size "$size" xc:white "$@" +dither -remap "$tmp/greys.png" -type Palette -compress None "BMP3:$out"
}
grey8 125x125 "$data/black-125.bmp" -fill black -draw "rectangle 0,0,124,124"
grey8 50x50 "$data/black-50.bmp" -fill black -draw "rectangle 0,0,49,49"
grey8 9x9 "$data/black-9.bmp" -fill black -draw "rectangle 0,0,8,8"
grey8 8x8 "$data/black-8.bmp" -fill black -draw "rectangle 0,0,7,7"
grey8 125x125 "$data/white-125.bmp"
# Left half black (index 0), right half white (index 255).
grey8 126x126 "$data/halves-126.bmp" -fill black -draw "rectangle 0,0,62,125"
# 24 bits per pixel: drawn as if its bytes were palette indices.
convert -size 60x40 xc:black -fill white -draw "circle 30,20 30,5" -type TrueColor "BMP3:$data/rgb-60x40.bmp"

cp "$data"/*.bmp "$corpus/"
convert rose: +dither -remap "$tmp/greys.png" -type Palette -compress None "BMP3:$corpus/rose-grey.bmp"
convert rose: -colors 200 -type Palette -compress None "BMP3:$corpus/rose-palette.bmp"
convert rose: -colors 200 -type Palette "BMP3:$corpus/rose-rle8.bmp"
convert rose: -colors 12 -type Palette "BMP3:$corpus/rose-4bit.bmp"
convert rose: -monochrome "BMP3:$corpus/rose-1bit.bmp"
convert rose: -colors 200 -type Palette -compress None "BMP:$corpus/rose-v5.bmp"
convert -size 1001x3 gradient: +dither -remap "$tmp/greys.png" -type Palette -compress None "BMP3:$corpus/wide-1001x3.bmp"

# Hand-built files whose headers lie.
python3 - "$corpus" <<'PY'
import struct, sys
out = sys.argv[1]
def bmp(width, height, offset=54, pixels=b"", bpp=8, magic=b"BM"):
    head = magic + struct.pack("<IHHI", 54 + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(pixels), 0, 0, 0, 0)
    return head + info + pixels
files = {
    "hand-negative-width.bmp": bmp(-5, 4, pixels=bytes(32)),
    "hand-height-2g.bmp": bmp(3, 2**31 - 1, pixels=bytes(8)),
    "hand-width-2g.bmp": bmp(2**31 - 1, 3, pixels=bytes(8)),
    "hand-offset-past-end.bmp": bmp(4, 4, offset=0xFFFFFFF0, pixels=bytes(16)),
    "hand-short-rows.bmp": bmp(100, 100, pixels=bytes(range(256)) * 3),
    "hand-wide-20000.bmp": bmp(20000, 2, pixels=bytes([0, 1, 2, 3] * 10000)),
    "hand-zero-height.bmp": bmp(10, 0, pixels=bytes(10)),
    "hand-top-down.bmp": bmp(4, -4, pixels=bytes(16)),
    "hand-headers-only.bmp": bmp(8, 8),
    "hand-cut-info.bmp": bmp(8, 8)[:30],
    "hand-14-bytes.bmp": bmp(8, 8)[:14],
}
for name, data in files.items():
    open(f"{out}/{name}", "wb").write(data)
PY
