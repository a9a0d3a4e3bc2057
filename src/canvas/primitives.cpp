#include "canvas/primitives.h"

#include <algorithm>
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
  for (int32_t x = cx - r; x <= cx + r - 1; ++x) {
    const int64_t d = x - cx;
    const int32_t a = RoundedRoot(rr - d * d);
    const int32_t b = RoundedRoot(rr - (d + 1) * (d + 1));
    // What is passed on are the low 16 bits of each value.
    DrawColumnSpan(canvas, static_cast<int16_t>(x), static_cast<int16_t>(cy + a),
                   static_cast<int16_t>(cy + b));
    DrawColumnSpan(canvas, static_cast<int16_t>(x), static_cast<int16_t>(cy - a),
                   static_cast<int16_t>(cy - b));
  }
}

void DrawDisk(Canvas &canvas, int32_t cx, int32_t cy, int32_t r) {
  for (int32_t k = 1; k <= r; ++k)
    DrawRing(canvas, cx, cy, k);
}

} // namespace zolvo
