#!/usr/bin/env python3
"""Writes the seed corpus of the PNG picture reader (fuzz/corpus/png/) from
nothing: small PNG files of every colour type and depth, written chunk by
chunk, and the hostile ones a picture reader must refuse cheaply (a header
of 16384 x 16384 pixels with no pixels, a small file that decodes to that
many, data cut short, a wrong checksum).

    fuzz/make_png_corpus.py fuzz/corpus/png
"""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, extra=b"", interlace=0, compress=True):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra
    if rows is not None:
        raw = b"".join(b"\0" + row for row in rows)
        out += chunk(b"IDAT", zlib.compress(raw, 9) if compress else raw)
    return out + chunk(b"IEND", b"")


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        "grey1-8x8.png": png(8, 8, 1, 0, [bytes([0x55 if y % 2 else 0xAA]) for y in range(8)]),
        "grey8-4x4-srgb.png": png(4, 4, 8, 0, [bytes([0, 96, 153, 255])] * 4, chunk(b"sRGB", b"\0")),
        "grey16-4x1-no-gama.png": png(4, 1, 16, 0, [struct.pack(">4H", 0, 96 * 257, 153 * 257, 65535)]),
        "grey16-4x1-linear.png": png(4, 1, 16, 0, [struct.pack(">4H", 0, 24672, 39321, 65535)],
                                     chunk(b"gAMA", struct.pack(">I", 100000))),
        "grey-alpha8-2x2.png": png(2, 2, 8, 4, [bytes([0, 255, 0, 127])] * 2),
        "rgb16-2x1.png": png(2, 1, 16, 2, [struct.pack(">6H", 0, 0, 0, 65535, 65535, 65535)]),
        "rgba8-3x3.png": png(3, 3, 8, 6, [bytes([0, 0, 0, 255, 200, 0, 0, 255, 255, 255, 255, 0])] * 3),
        "palette2-4x2.png": png(4, 2, 2, 3, [bytes([0x1B]), bytes([0xE4])],
                                chunk(b"PLTE", bytes([0, 0, 0, 255, 255, 255, 128, 128, 128, 255, 0, 0])) +
                                chunk(b"tRNS", bytes([255, 0]))),
        "interlaced-9x9.png": png(9, 9, 8, 0, None, b"", 1) ,
        "header-only-16384.png": png(16384, 16384, 8, 0, None, chunk(b"IDAT", b"")),
        "flat-16384.png": png(16384, 16384, 1, 0, [b"\xff" * 2048] * 16384),
        "wide-100000x200.png": png(100000, 200, 1, 0, [b"\0" * 12500] * 200),
        "cut-idat.png": png(64, 64, 8, 0, [bytes(range(64))] * 64)[:90],
        "bad-crc.png": png(4, 4, 8, 0, [b"\0" * 4] * 4).replace(b"IEND\xaeB`\x82", b"IEND\0\0\0\0"),
        "no-idat.png": png(4, 4, 8, 0, None),
        "zero-width.png": png(0, 4, 8, 0, [b""] * 4),
    }
    # An interlaced picture with its seven passes of one grey.
    passes = b""
    for (x0, y0, dx, dy) in [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
                             (0, 1, 1, 2)]:
        w, h = (9 - x0 + dx - 1) // dx, (9 - y0 + dy - 1) // dy
        if w and h:
            passes += (b"\0" + b"\x40" * w) * h
    ihdr = struct.pack(">IIBBBBB", 9, 9, 8, 0, 0, 0, 1)
    files["interlaced-9x9.png"] = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                                   chunk(b"IDAT", zlib.compress(passes, 9)) + chunk(b"IEND", b""))
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "png"))
