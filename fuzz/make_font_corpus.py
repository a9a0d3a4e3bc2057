#!/usr/bin/env python3
"""Writes the seed corpus of the font loader's fuzz target into fuzz/corpus/font/.

The fonts are built here from nothing, small enough to mutate quickly: a
TrueType font of a few glyphs (straight and curved contours, a Unicode
character map of format 12), a collection of two such faces, and broken
copies of them (cut short, a table past the end, a glyph index past the
location table, an empty character map), a bitmap-only BDF font, and files
that are no font at all. The output is the same on every run.

    python3 fuzz/make_font_corpus.py [OUT_DIR]
"""
import os
import struct
import sys

UNITS = 1000


def rect(x0, y0, x1, y1):
    return [[(x0, y0, True), (x0, y1, True), (x1, y1, True), (x1, y0, True)]]


def ring(cx, cy, r, inner):
    # A circle of four quadratic arcs (off-curve corners); the hole runs the other way.
    def circle(radius, reverse):
        pts = [(cx + radius, cy, True), (cx + radius, cy + radius, False), (cx, cy + radius, True),
               (cx - radius, cy + radius, False), (cx - radius, cy, True), (cx - radius, cy - radius, False),
               (cx, cy - radius, True), (cx + radius, cy - radius, False)]
        return list(reversed(pts)) if reverse else pts
    return [circle(r, True), circle(inner, False)]


def glyph_bytes(contours):
    if not contours:
        return b""
    pts = [p for c in contours for p in c]
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes(1 if p[2] else 0 for p in pts)
    x = y = 0
    dx = b""
    dy = b""
    for p in pts:
        dx += struct.pack(">h", p[0] - x)
        dy += struct.pack(">h", p[1] - y)
        x, y = p[0], p[1]
    out += dx + dy
    if len(out) % 2:
        out += b"\0"
    return out


def name_table(family):
    records = [(1, family), (2, "Regular"), (4, family + " Regular")]
    strings = b""
    entries = b""
    for name_id, text in records:
        data = text.encode("utf-16-be")
        entries += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(data), len(strings))
        strings += data
    return struct.pack(">HHH", 0, len(records), 6 + 12 * len(records)) + entries + strings


def font_tables(glyphs, cmap, family="Zolvo Test"):
    """glyphs: list of (advance, contours); cmap: {code point: glyph index}."""
    glyf = b""
    loca = []
    for _, contours in glyphs:
        loca.append(len(glyf))
        glyf += glyph_bytes(contours)
    loca.append(len(glyf))
    pts = [p for _, cs in glyphs for c in cs for p in c]
    bbox = (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS, 0, 0,
                       *bbox, 0, 8, 2, 0, 0)
    hhea = struct.pack(">Ihhh", 0x00010000, 800, -200, 0) + struct.pack(
        ">H11hH", max(a for a, _ in glyphs), 0, 0, bbox[2], 1, 0, 0, 0, 0, 0, 0, 0, len(glyphs))
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 64, 8, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", a, 0) for a, _ in glyphs)
    groups = sorted(cmap.items())
    sub = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
    sub += b"".join(struct.pack(">III", cp, cp, g) for cp, g in groups)
    cmap_table = struct.pack(">HHHHI", 0, 1, 3, 10, 12) + sub
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    loca_table = b"".join(struct.pack(">H", o // 2) for o in loca)
    return {b"cmap": cmap_table, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
            b"loca": loca_table, b"maxp": maxp, b"name": name_table(family), b"post": post}


def sfnt(tables, base=0):
    """The font as bytes, its tables placed as if the font began at byte `base`."""
    tags = sorted(tables)
    n = len(tags)
    offset = 12 + 16 * n
    directory = struct.pack(">IHHHH", 0x00010000, n, 64, 2, n * 16 - 64)
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, 0, base + offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return directory + body


def collection(fonts_tables):
    header_size = 12 + 4 * len(fonts_tables)
    out = b""
    offsets = []
    for tables in fonts_tables:
        offsets.append(header_size + len(out))
        out += sfnt(tables, header_size + len(out))
    return struct.pack(">4sHHI", b"ttcf", 1, 0, len(fonts_tables)) + b"".join(
        struct.pack(">I", o) for o in offsets) + out


def sample_font(family="Zolvo Test"):
    glyphs = [
        (600, rect(50, 0, 550, 700)),                       # .notdef
        (600, rect(100, 0, 500, 700)),                      # A, H: a capital block
        (700, ring(350, 350, 340, 200)),                    # O: curves
        (600, rect(100, -200, 500, 500)),                   # p: a descender
        (1000, rect(0, -120, 1000, 880)),                   # 中: a full em square
        (300, []),                                          # space: no contours
    ]
    cmap = {0x41: 1, 0x48: 1, 0x4F: 2, 0x70: 3, 0x4E2D: 4, 0x20: 5, 0x3A9: 2, 0x416: 1}
    return font_tables(glyphs, cmap, family)


BDF = """STARTFONT 2.1
FONT -zolvo-test-medium-r-normal--8-80-75-75-c-80-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 0
STARTPROPERTIES 2
FONT_ASCENT 8
FONT_DESCENT 0
ENDPROPERTIES
CHARS 1
STARTCHAR A
ENCODING 65
SWIDTH 500 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
18
24
42
42
7E
42
42
00
ENDCHAR
ENDFONT
"""


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                               "corpus", "font")
    os.makedirs(out, exist_ok=True)
    good = sfnt(sample_font())
    files = {
        "sample.ttf": good,
        "sample.ttc": collection([sample_font("Zolvo Test A"), sample_font("Zolvo Test B")]),
        "cut-half.ttf": good[: len(good) // 2],
        "cut-directory.ttf": good[:40],
        "bitmap-only.bdf": BDF.encode(),
        "not-a-font.txt": b"This is not a font, only a few words of text.\n",
        "empty.bin": b"",
    }
    # A table listed past the end of the file.
    broken = bytearray(good)
    struct.pack_into(">I", broken, 12 + 8, len(good) + 4096)
    files["table-past-end.ttf"] = bytes(broken)
    # The glyph of "A" pointing past its table.
    tables = sample_font()
    loca = bytearray(tables[b"loca"])
    struct.pack_into(">H", loca, 4, 0x7FFF)
    tables[b"loca"] = bytes(loca)
    files["loca-past-glyf.ttf"] = sfnt(tables)
    # A character map with no characters.
    tables = sample_font()
    tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 10, 12) + struct.pack(">HHIII", 12, 0, 16, 0, 0)
    files["empty-cmap.ttf"] = sfnt(tables)
    # A family name of terminal controls and a NUL, which a message quotes.
    files["name-escapes.ttf"] = sfnt(sample_font("\x1b]0;PWNED\x07\x1b[2J\x00 Zolvo"))
    # A family name of 10000 letters.
    files["name-long.ttf"] = sfnt(sample_font("Z" * 10000))
    # A glyph count far past the glyphs the file holds.
    tables = sample_font()
    maxp = bytearray(tables[b"maxp"])
    struct.pack_into(">H", maxp, 4, 0xFFFF)
    tables[b"maxp"] = bytes(maxp)
    files["maxp-many-glyphs.ttf"] = sfnt(tables)
    for name, data in sorted(files.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
