#!/usr/bin/env python3
"""Makes data/emblem.pbm, the 125 x 125 one-bit built-in emblem, from the line drawing.

    tools/emblem/make_emblem.py SOURCE.svg OUT.pbm [PREVIEW.pgm]

Steps (all deterministic; needs python3 and rsvg-convert from librsvg2-bin):

1. rsvg-convert renders the drawing on white, 1230 pixels high (ten source
   pixels per emblem pixel).
2. The ink's bounding box is mapped so that the tip of the cross lands on
   row 1 and the tip of the tail on row 123, the axis between columns 62 and
   63, keeping the drawing's proportions.
3. A radial squeeze about pixel (63, 63) pulls the parts that stick out of a
   circle (the wing tips and the ribbons) inwards: inside radius SQUEEZE_FROM
   nothing moves; beyond it each direction is compressed linearly just
   enough that its farthest ink ends at radius LIMIT. The amount per
   direction is smoothed over neighbouring angles so that no crease shows.
4. Each emblem pixel gets the mean grey of 10 x 10 samples of the render.
5. Ink is chosen by darkness rank: the darkest pixels inside the allowed
   area (columns 7..118, rows 3..122, within the circle) are taken until the
   image holds exactly 4350 ink pixels, which amounts to a threshold of
   about 188 of 255. Rows 1, 2 and 123 are set by hand: the top of the
   cross (columns 62-63), its cross bar (61-65) and the tip of the tail
   (62-63). Column 7 and column 118 each keep their darkest pixel.
6. The result is checked: count, bounds, telling rows and bytes, and the
   seal drawn with 0..5 clockwise lines (discs as the program draws them):
   x 111..651, y 82..676, no ink pixel beyond 315 pixels of the centre and
   none touching the innermost ring.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZE = 125
INK_TOTAL = 4350
SUPERSAMPLE = 10
RENDER_HEIGHT = 123 * SUPERSAMPLE
SQUEEZE_FROM = 44.0   # emblem pixels from the centre
LIMIT = 64.0          # farthest ink after the squeeze, emblem pixels
CENTRE = 63
FIXED_ROWS = {1: range(62, 64), 2: range(61, 66), 123: range(62, 64)}
FIRST_FREE_ROW, LAST_FREE_ROW = 3, 122
FIRST_COL, LAST_COL = 7, 118


def read_png_grey(path):
    """Decodes an 8-bit RGB/RGBA/grey PNG into rows of grey values 0..255."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (0, 2, 4, 6)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if channels >= 3:
            grey = [(line[i * channels] * 299 + line[i * channels + 1] * 587 + line[i * channels + 2] * 114) // 1000
                    for i in range(width)]
        else:
            grey = [line[i * channels] for i in range(width)]
        rows.append(grey)
    return rows


def render(svg):
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "render.png")
        subprocess.run(["rsvg-convert", "-h", str(RENDER_HEIGHT), "-b", "white", svg, "-o", png], check=True)
        return read_png_grey(png)


def ink_box(src):
    ys = [y for y, row in enumerate(src) if min(row) < 128]
    xs = [x for x in range(len(src[0])) if any(row[x] < 128 for row in src)]
    return xs[0], xs[-1] + 1, ys[0], ys[-1] + 1


class Frame:
    """Emblem pixel coordinates (pixel centres at whole numbers) <-> render pixels."""

    def __init__(self, box):
        left, right, top, bottom = box
        self.k = (bottom - top) / 123.0          # render pixels per emblem pixel
        self.top = top
        self.cx = (left + right) / 2.0

    def to_render(self, x, y):
        return self.cx + (x - 62.5) * self.k, self.top + (y - 0.5) * self.k

    def from_render(self, sx, sy):
        return 62.5 + (sx - self.cx) / self.k, 0.5 + (sy - self.top) / self.k


def reach_by_angle(src, frame):
    """Farthest dark ink, in emblem pixels from the centre, for each whole degree."""
    reach = [0.0] * 360
    for sy in range(0, len(src), 2):
        row = src[sy]
        for sx in range(0, len(row), 2):
            if row[sx] < 160:
                x, y = frame.from_render(sx, sy)
                dx, dy = x - CENTRE, y - CENTRE
                rho = math.hypot(dx, dy)
                a = int(math.degrees(math.atan2(dy, dx))) % 360
                reach[a] = max(reach[a], rho)
    return reach


def squeeze_factors(reach):
    """Compression beyond SQUEEZE_FROM per degree, smoothed over the neighbours."""
    wide = [max(reach[(a + d) % 360] for d in range(-12, 13)) for a in range(360)]
    factor = [min(1.0, (LIMIT - SQUEEZE_FROM) / (r - SQUEEZE_FROM)) if r > LIMIT else 1.0 for r in wide]
    smooth = [sum(factor[(a + d) % 360] for d in range(-8, 9)) / 17 for a in range(360)]
    return [min(f, s) for f, s in zip(factor, smooth)]


def source_point(x, y, factors):
    dx, dy = x - CENTRE, y - CENTRE
    rho = math.hypot(dx, dy)
    if rho <= SQUEEZE_FROM:
        return x, y
    ang = math.degrees(math.atan2(dy, dx)) % 360
    a0 = int(ang) % 360
    t = ang - int(ang)
    f = factors[a0] * (1 - t) + factors[(a0 + 1) % 360] * t
    rs = SQUEEZE_FROM + (rho - SQUEEZE_FROM) / f
    return CENTRE + dx * rs / rho, CENTRE + dy * rs / rho


def grey_image(src, frame, factors):
    h, w = len(src), len(src[0])
    n = SUPERSAMPLE
    image = [[255.0] * SIZE for _ in range(SIZE)]
    for r in range(SIZE):
        for c in range(SIZE):
            total = 0
            for i in range(n):
                for j in range(n):
                    x, y = source_point(c - 0.5 + (j + 0.5) / n, r - 0.5 + (i + 0.5) / n, factors)
                    sx, sy = frame.to_render(x, y)
                    ix, iy = int(math.floor(sx)), int(math.floor(sy))
                    total += src[iy][ix] if 0 <= iy < h and 0 <= ix < w else 255
            image[r][c] = total / (n * n)
    return image


def dot_reach(r, c):
    """Farthest canvas pixel of the disc of radius 4 drawn for (r, c) at 4.8 pixels per unit."""
    x = 384 + round_half_away((c - 63) * 4.8)
    y = 384 + round_half_away((r - 63) * 4.8)
    return max(math.hypot(px - 384, py - 384) for px, py in disc_pixels(x, y, 4))


def round_half_away(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def disc_pixels(cx, cy, radius):
    out = set()
    for k in range(1, radius + 1):
        for x in range(cx - k, cx + k):
            d = x - cx
            a = round_half_away(math.sqrt(k * k - d * d))
            b = round_half_away(math.sqrt(k * k - (d + 1) * (d + 1)))
            for y in range(min(a, b), max(a, b) + 1):
                out.add((x, cy + y))
                out.add((x, cy - y))
    if radius < 1:
        out.add((cx, cy))
    return out


def choose_ink(image):
    ink = [[0] * SIZE for _ in range(SIZE)]
    for r, cols in FIXED_ROWS.items():
        for c in cols:
            ink[r][c] = 1
    allowed = [(image[r][c], r, c) for r in range(FIRST_FREE_ROW, LAST_FREE_ROW + 1)
               for c in range(FIRST_COL, LAST_COL + 1) if dot_reach(r, c) <= 315]
    allowed.sort()
    wanted = INK_TOTAL - sum(map(sum, ink))
    edge_cols = []
    for col in (FIRST_COL, LAST_COL):
        edge_cols.append(min(p for p in allowed if p[2] == col))
    chosen = set(edge_cols)
    for p in allowed:
        if len(chosen) >= wanted:
            break
        chosen.add(p)
    for _, r, c in chosen:
        ink[r][c] = 1
    return ink, max(p[0] for p in chosen)


def pack(ink):
    bits = [ink[r][c] for r in range(SIZE) for c in range(SIZE)] + [0] * 7
    return bytes(sum(bits[8 * i + j] << (7 - j) for j in range(8)) for i in range(len(bits) // 8))


def check(ink):
    table = pack(ink)
    assert len(table) == 1954
    assert sum(bin(b).count("1") for b in table) == INK_TOTAL
    rows = [r for r in range(SIZE) if any(ink[r])]
    cols = [c for c in range(SIZE) if any(ink[r][c] for r in range(SIZE))]
    assert (rows[0], rows[-1], cols[0], cols[-1]) == (1, 123, 7, 118), (rows[0], rows[-1], cols[0], cols[-1])
    for r, want in FIXED_ROWS.items():
        assert [c for c in range(SIZE) if ink[r][c]] == list(want)
    nz = [i for i, b in enumerate(table) if b]
    assert (nz[0], table[nz[0]], nz[-1], table[nz[-1]]) == (23, 0x18, 1929, 0x06)
    for count in range(6):
        r0 = 375 - 55 * count
        s = (r0 - r0 / 5) / 125 * 2
        d = round_half_away(s)
        pixels = set()
        for r in range(SIZE):
            for c in range(SIZE):
                if ink[r][c]:
                    x = 384 + round_half_away((c - 63) * s)
                    y = 384 + round_half_away((r - 63) * s)
                    pixels |= disc_pixels(x, y, d - 1)
        far = max(math.hypot(x - 384, y - 384) for x, y in pixels)
        # The innermost ring's pixels lie at radius r0 - 2 - 0.5 or more.
        assert far < r0 - 2 - 1.5, (count, far)
        if count == 0:
            xs = [p[0] for p in pixels]
            ys = [p[1] for p in pixels]
            assert (min(xs), max(xs), min(ys), max(ys)) == (111, 651, 82, 676), (min(xs), max(xs), min(ys), max(ys))
            assert far <= 315, far


def write_pbm(path, ink):
    with open(path, "w") as f:
        f.write("P1\n# zolvo built-in emblem: 125 x 125, 1 = ink; made by tools/emblem/make_emblem.py\n")
        f.write("%d %d\n" % (SIZE, SIZE))
        for row in ink:
            f.write("".join(map(str, row)) + "\n")


def write_preview(path, image):
    with open(path, "wb") as f:
        f.write(b"P5\n125 125\n255\n" + bytes(int(v) for row in image for v in row))


def main():
    svg, out = sys.argv[1], sys.argv[2]
    src = render(svg)
    frame = Frame(ink_box(src))
    factors = squeeze_factors(reach_by_angle(src, frame))
    image = grey_image(src, frame, factors)
    if len(sys.argv) > 3:
        write_preview(sys.argv[3], image)
    ink, threshold = choose_ink(image)
    check(ink)
    write_pbm(out, ink)
    print("%s: %d ink pixels, darkest-rank threshold %.1f of 255" % (out, INK_TOTAL, threshold))


if __name__ == "__main__":
    main()
