#include "canvas/canvas.h"

namespace zolvo {
namespace {

bool InCanvas(int x, int y) { return x >= 0 && x < kCanvasSize && y >= 1 && y <= kCanvasSize; }

uint8_t &ByteOf(Canvas &canvas, int x, int y) {
  return y <= kHalfRows ? canvas.upper[(x / 8) * kHalfRows + y - 1]
                        : canvas.lower[(x / 8) * kHalfRows + y - kHalfRows - 1];
}

uint8_t MaskOf(int x) { return static_cast<uint8_t>(0x80 >> (x % 8)); }

} // namespace

void SetPixel(Canvas &canvas, int16_t x, int16_t y) {
  if (InCanvas(x, y))
    ByteOf(canvas, x, y) |= MaskOf(x);
}

void ClearPixel(Canvas &canvas, int16_t x, int16_t y) {
  if (InCanvas(x, y))
    ByteOf(canvas, x, y) &= static_cast<uint8_t>(~MaskOf(x));
}

bool GetPixel(const Canvas &canvas, int16_t x, int16_t y) {
  if (!InCanvas(x, y))
    return false;
  return (CanvasByte(canvas, x / 8, y) & MaskOf(x)) != 0;
}

void ByteToBits(uint8_t b, uint8_t flags[8]) {
  for (int i = 0; i < 8; ++i)
    flags[i] = (b >> (7 - i)) & 1;
}

uint8_t BitsToByte(const uint8_t flags[8]) {
  unsigned b = 0;
  for (int i = 0; i < 8; ++i)
    if (flags[i])
      b |= 0x80u >> i;
  return static_cast<uint8_t>(b);
}

void ClearCanvas(Canvas &canvas) {
  canvas.upper.fill(0);
  canvas.lower.fill(0);
}

} // namespace zolvo
