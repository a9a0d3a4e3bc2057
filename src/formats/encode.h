// The canvas as image bytes in memory; writing them is the caller's job.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

namespace zolvo {

inline constexpr int kOutputHeaderBytes = 1078;
inline constexpr int kOutputFileBytes = 590902;

// The classic header: 768 x 768, 8 bits per pixel, palette entry 0 ink
// (blue 212, green 4, red 4), entry 1 paper (252, 252, 252), no resolution.
std::array<uint8_t, kOutputHeaderBytes> OutputImageHeader();
// Row y (1..768) of the canvas as 768 palette indices: 0 ink, 1 paper.
void OutputImageRow(const Canvas &canvas, int y, uint8_t row[kCanvasSize]);
// The bytes of "zolvo.bmp": the header, then rows 768 down to 1.
std::vector<uint8_t> EncodeOutputBmp(const Canvas &canvas);

} // namespace zolvo
