#include "formats/encode.h"

#include <cstring>

namespace zolvo {
namespace {

void Put32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void Put16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

std::array<uint8_t, kOutputHeaderBytes> OutputImageHeader() {
  std::array<uint8_t, kOutputHeaderBytes> h{};
  h[0] = 'B';
  h[1] = 'M';
  Put32(&h[2], kOutputFileBytes);
  Put32(&h[10], kOutputHeaderBytes);
  Put32(&h[14], 40);
  Put32(&h[18], kCanvasSize);
  Put32(&h[22], kCanvasSize);
  Put16(&h[26], 1);
  Put16(&h[28], 8);
  Put32(&h[34], kCanvasSize * kCanvasSize);
  // Palette: entry 0 ink (blue 212, green 4, red 4), entry 1 paper.
  h[54] = 212, h[55] = 4, h[56] = 4;
  h[58] = 252, h[59] = 252, h[60] = 252;
  return h;
}

void OutputImageRow(const Canvas &canvas, int y, uint8_t row[kCanvasSize]) {
  // Palette index 0 for ink, 1 for paper.
  static const ByteExpansion kIndices = ExpandBytes(0, 1);
  for (int column = 0; column < kCanvasSize / 8; ++column)
    std::memcpy(row + column * 8, kIndices[CanvasByte(canvas, column, y)].data(), 8);
}

std::vector<uint8_t> EncodeOutputBmp(const Canvas &canvas) {
  const auto header = OutputImageHeader();
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.resize(kOutputFileBytes);
  for (int y = kCanvasSize; y >= 1; --y)
    OutputImageRow(canvas, y, bytes.data() + kOutputHeaderBytes + (kCanvasSize - y) * kCanvasSize);
  return bytes;
}

} // namespace zolvo
