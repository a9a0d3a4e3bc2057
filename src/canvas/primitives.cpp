#include "canvas/primitives.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zolvo {
namespace {

// std::round(std::sqrt(n)) for n >= 0: the root is not negative, so rounding
// halves away from zero is the truncation plus one where the fraction is at
// least a half (exact: the fraction of a double is a double).
int32_t RoundedRoot(int64_t n) {
  const double root = std::sqrt(static_cast<double>(n));
  const auto whole = static_cast<int64_t>(root);
  return static_cast<int32_t>(whole + (root - static_cast<double>(whole) >= 0.5 ? 1 : 0));
}

} // namespace

void DrawColumnSpan(Canvas &canvas, int16_t x, int16_t y1, int16_t y2) {
  // Only ink is added, so the order does not show: the rows on the canvas
  // from the lower to the higher, byte by byte down the byte-column.
  if (static_cast<unsigned>(x) >= unsigned{kCanvasSize})
    return;
  const int top = std::max(std::min<int>(y1, y2), 1);
  const int bottom = std::min(std::max<int>(y1, y2), kCanvasSize);
  const uint8_t mask = PixelMask(x);
  const int upperEnd = std::min(bottom, kHalfRows);
  for (int y = top; y <= upperEnd; ++y)
    canvas.upper[(x >> 3) * kHalfRows + y - 1] |= mask;
  for (int y = std::max(top, kHalfRows + 1); y <= bottom; ++y)
    canvas.lower[(x >> 3) * kHalfRows + y - kHalfRows - 1] |= mask;
}

void DrawRing(Canvas &canvas, int32_t cx, int32_t cy, int32_t r) {
  if (r <= 0)
    return;
  const int64_t rr = static_cast<int64_t>(r) * r;
  // A column's right-edge height is the next column's left-edge height.
  int32_t b = RoundedRoot(rr - static_cast<int64_t>(r) * r);
  for (int32_t x = cx - r; x <= cx + r - 1; ++x) {
    const int64_t d = x - cx;
    const int32_t a = b;
    b = RoundedRoot(rr - (d + 1) * (d + 1));
    // What is passed on are the low 16 bits of each value.
    DrawColumnSpan(canvas, static_cast<int16_t>(x), static_cast<int16_t>(cy + a),
                   static_cast<int16_t>(cy + b));
    DrawColumnSpan(canvas, static_cast<int16_t>(x), static_cast<int16_t>(cy - a),
                   static_cast<int16_t>(cy - b));
  }
}

namespace {

// Coordinates from which no disc of a held shape reaches a 16-bit value
// that would wrap round, where DrawRing's spans are taken in 16 bits.
bool FarFromWrapping(int32_t cx, int32_t cy) {
  constexpr int32_t kLimit = 32767 - kMaxDiskShapeRadius - 1;
  return cx > -kLimit && cx < kLimit && cy > -kLimit && cy < kLimit;
}

void DrawRings(Canvas &canvas, int32_t cx, int32_t cy, int32_t r) {
  for (int32_t k = 1; k <= r; ++k)
    DrawRing(canvas, cx, cy, k);
}

} // namespace

DiskShape MakeDiskShape(int32_t r) {
  DiskShape shape;
  shape.radius = std::clamp(r, 0, kMaxDiskShapeRadius);
  // DrawRing's two spans of each column, for every ring 1..r.
  auto mark = [&shape](int32_t d, int32_t from, int32_t to) {
    for (int32_t o = std::min(from, to); o <= std::max(from, to); ++o)
      shape.rows[d + shape.radius] |= uint64_t{1} << (o + 32);
  };
  for (int32_t k = 1; k <= shape.radius; ++k) {
    const int64_t kk = static_cast<int64_t>(k) * k;
    for (int32_t d = -k; d <= k - 1; ++d) {
      const int32_t a = RoundedRoot(kk - static_cast<int64_t>(d) * d);
      const int32_t b = RoundedRoot(kk - static_cast<int64_t>(d + 1) * (d + 1));
      mark(d, a, b);
      mark(d, -a, -b);
    }
  }
  return shape;
}

void DrawDiskShape(Canvas &canvas, int32_t cx, int32_t cy, const DiskShape &shape) {
  if (!FarFromWrapping(cx, cy)) {
    DrawRings(canvas, cx, cy, shape.radius);
    return;
  }
  for (int32_t d = -shape.radius; d <= shape.radius - 1; ++d) {
    const auto x = static_cast<int16_t>(cx + d);
    // Each run of rows as one span.
    for (uint64_t rows = shape.rows[d + shape.radius]; rows != 0;) {
      const int first = std::countr_zero(rows);
      const int length = std::countr_one(rows >> first);
      DrawColumnSpan(canvas, x, static_cast<int16_t>(cy + first - 32),
                     static_cast<int16_t>(cy + first + length - 1 - 32));
      rows &= length + first >= 64 ? 0 : ~uint64_t{0} << (first + length);
    }
  }
}

void DrawDisk(Canvas &canvas, int32_t cx, int32_t cy, int32_t r) {
  if (r <= kMaxDiskShapeRadius && FarFromWrapping(cx, cy))
    DrawDiskShape(canvas, cx, cy, MakeDiskShape(r));
  else
    DrawRings(canvas, cx, cy, r);
}

} // namespace zolvo
