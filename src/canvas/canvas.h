// The 768 x 768 one-bit seal image.
//
// x runs 0..767 left to right, y runs 1..768 top to bottom. The upper half
// holds rows 1..384, the lower half rows 385..768. Within a half, byte
// (x div 8) * 384 + (r - 1) holds row r of byte-column x div 8: the bytes of
// one byte-column follow one another down its 384 rows. Pixel x is bit
// 7 - (x mod 8), the leftmost pixel in the most significant bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zolvo {

inline constexpr int kCanvasSize = 768;
inline constexpr int kHalfRows = 384;
inline constexpr int kHalfBytes = 36864; // 96 byte-columns x 384 rows

struct Canvas {
  std::array<uint8_t, kHalfBytes> upper{};
  std::array<uint8_t, kHalfBytes> lower{};
  bool operator==(const Canvas &) const = default;
};

// Both halves as one run of 73,728 bytes, the upper half first: byte b of
// the lower half is byte 36,864 + b.
static_assert(offsetof(Canvas, lower) == kHalfBytes && sizeof(Canvas) == 2 * kHalfBytes);
inline uint8_t *CanvasBytes(Canvas &canvas) { return reinterpret_cast<uint8_t *>(&canvas); }

// Whether (x, y) lies on the canvas: x 0..767, y 1..768.
inline bool InCanvas(int x, int y) {
  return static_cast<unsigned>(x) < unsigned{kCanvasSize} &&
         static_cast<unsigned>(y - 1) < unsigned{kCanvasSize};
}

// The byte holding (x, y), which must lie on the canvas, and the pixel's bit.
inline uint8_t *CanvasBytePointer(Canvas &canvas, int x, int y) {
  uint8_t *column =
      y <= kHalfRows ? canvas.upper.data() + (y - 1) : canvas.lower.data() + (y - kHalfRows - 1);
  return column + (x >> 3) * kHalfRows;
}
inline const uint8_t *CanvasBytePointer(const Canvas &canvas, int x, int y) {
  const uint8_t *column =
      y <= kHalfRows ? canvas.upper.data() + (y - 1) : canvas.lower.data() + (y - kHalfRows - 1);
  return column + (x >> 3) * kHalfRows;
}
inline uint8_t PixelMask(int x) { return static_cast<uint8_t>(0x80u >> (x & 7)); }

// Points outside x 0..767, y 1..768 change nothing and read as paper. Inline:
// the drawing stages and the effects call them for every point.
inline void SetPixel(Canvas &canvas, int16_t x, int16_t y) {
  if (InCanvas(x, y))
    *CanvasBytePointer(canvas, x, y) |= PixelMask(x);
}
inline void ClearPixel(Canvas &canvas, int16_t x, int16_t y) {
  if (InCanvas(x, y))
    *CanvasBytePointer(canvas, x, y) &= static_cast<uint8_t>(~PixelMask(x));
}
// SetPixel (x, y), then SetPixel (x + 1, y): both in one step where the
// pair lies on the canvas, away from its right edge.
inline void SetPixelPair(Canvas &canvas, int16_t x, int16_t y) {
  if (static_cast<unsigned>(x) < unsigned{kCanvasSize - 8} &&
      static_cast<unsigned>(y - 1) < unsigned{kCanvasSize}) {
    uint8_t *byte = CanvasBytePointer(canvas, x, y);
    const unsigned pair = 0xC000u >> (x & 7); // the byte's bits, then the next one's
    byte[0] |= static_cast<uint8_t>(pair >> 8);
    byte[kHalfRows] |= static_cast<uint8_t>(pair);
    return;
  }
  SetPixel(canvas, x, y);
  SetPixel(canvas, static_cast<int16_t>(x + 1), y);
}
inline bool GetPixel(const Canvas &canvas, int16_t x, int16_t y) {
  return InCanvas(x, y) && (*CanvasBytePointer(canvas, x, y) & PixelMask(x)) != 0;
}

// flags[0..7] := bits 7..0 of b (flag 1 is the leftmost pixel).
inline void ByteToBits(uint8_t b, uint8_t flags[8]) {
  for (int i = 0; i < 8; ++i)
    flags[i] = (b >> (7 - i)) & 1;
}
inline uint8_t BitsToByte(const uint8_t flags[8]) {
  unsigned b = 0;
  for (int i = 0; i < 8; ++i)
    if (flags[i])
      b |= 0x80u >> i;
  return static_cast<uint8_t>(b);
}

// The eight pixels of every byte value as values, flag 1 (the leftmost
// pixel) first: ink where the flag is set, paper where it is clear. For
// turning canvas bytes into image rows a byte at a time.
using ByteExpansion = std::array<std::array<uint8_t, 8>, 256>;
inline ByteExpansion ExpandBytes(uint8_t ink, uint8_t paper) {
  ByteExpansion table{};
  uint8_t flags[8];
  for (size_t b = 0; b < 256; ++b) {
    ByteToBits(static_cast<uint8_t>(b), flags);
    for (size_t i = 0; i < 8; ++i)
      table[b][i] = flags[i] ? ink : paper;
  }
  return table;
}

// The canvas byte holding row y (1..768) of byte-column column (0..95).
inline uint8_t CanvasByte(const Canvas &canvas, int column, int y) {
  return y <= kHalfRows ? canvas.upper[column * kHalfRows + y - 1]
                        : canvas.lower[column * kHalfRows + y - kHalfRows - 1];
}

void ClearCanvas(Canvas &canvas);

} // namespace zolvo
