// The 768 x 768 one-bit seal image.
//
// x runs 0..767 left to right, y runs 1..768 top to bottom. The upper half
// holds rows 1..384, the lower half rows 385..768. Within a half, byte
// (x div 8) * 384 + (r - 1) holds row r of byte-column x div 8: the bytes of
// one byte-column follow one another down its 384 rows. Pixel x is bit
// 7 - (x mod 8), the leftmost pixel in the most significant bit.
#pragma once

#include <array>
#include <cstdint>

namespace zolvo {

inline constexpr int kCanvasSize = 768;
inline constexpr int kHalfRows = 384;
inline constexpr int kHalfBytes = 36864; // 96 byte-columns x 384 rows

struct Canvas {
  std::array<uint8_t, kHalfBytes> upper{};
  std::array<uint8_t, kHalfBytes> lower{};
};

// Points outside x 0..767, y 1..768 change nothing and read as paper.
void SetPixel(Canvas &canvas, int16_t x, int16_t y);
void ClearPixel(Canvas &canvas, int16_t x, int16_t y);
bool GetPixel(const Canvas &canvas, int16_t x, int16_t y);

// flags[0..7] := bits 7..0 of b (flag 1 is the leftmost pixel).
void ByteToBits(uint8_t b, uint8_t flags[8]);
uint8_t BitsToByte(const uint8_t flags[8]);

// The canvas byte holding row y (1..768) of byte-column column (0..95).
inline uint8_t CanvasByte(const Canvas &canvas, int column, int y) {
  return y <= kHalfRows ? canvas.upper[column * kHalfRows + y - 1]
                        : canvas.lower[column * kHalfRows + y - kHalfRows - 1];
}

void ClearCanvas(Canvas &canvas);

} // namespace zolvo
