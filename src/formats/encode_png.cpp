#include "formats/encode_png.h"

#include <cmath>
#include <csetjmp>
#include <png.h>

#include "formats/encode.h"
#include "formats/png_memory.h"

namespace zolvo {
namespace {

void PutLittleEndian32(std::vector<uint8_t> &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Rows 1..768 packed eight pixels a byte, the leftmost in the high bit, a
// set bit paper (palette index 1).
std::vector<uint8_t> PackedRows(const Canvas &canvas) {
  constexpr int rowBytes = kCanvasSize / 8;
  std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * kCanvasSize);
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int column = 0; column < rowBytes; ++column)
      rows[static_cast<size_t>(y - 1) * rowBytes + column] =
          static_cast<uint8_t>(~CanvasByte(canvas, column, y));
  return rows;
}

// Writes the PNG into out; false when libpng gave up (out of memory).
bool WritePng(const std::vector<uint8_t> &rows, const ImageLook &look, std::vector<uint8_t> &out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPngBytes, NoPngFlush);
  png_set_IHDR(png, info, kCanvasSize, kCanvasSize, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{look.ink.red, look.ink.green, look.ink.blue},
                          {look.paper.red, look.paper.green, look.paper.blue}};
  png_set_PLTE(png, info, palette, 2);
  const png_byte paperAlpha = look.transparentPaper ? 0 : look.paperAlpha;
  if (paperAlpha < 255 || look.inkAlpha < 255) {
    png_byte alpha[2] = {look.inkAlpha, paperAlpha};
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  if (look.pixelsPerMetre > 0)
    png_set_pHYs(png, info, look.pixelsPerMetre, look.pixelsPerMetre, PNG_RESOLUTION_METER);
  // Level 9 makes the file 5 % smaller and takes ten times as long.
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < kCanvasSize; ++y)
    png_write_row(png, rows.data() + static_cast<size_t>(y) * (kCanvasSize / 8));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

Rgb InkOverPaper(const Rgb &ink, uint8_t alpha, const Rgb &paper) {
  const auto over = [alpha](uint8_t i, uint8_t p) {
    return static_cast<uint8_t>(std::round(p + (i - p) * (alpha / 255.0)));
  };
  return {over(ink.red, paper.red), over(ink.green, paper.green), over(ink.blue, paper.blue)};
}

std::vector<uint8_t> EncodePng(const Canvas &canvas, const ImageLook &look) {
  const std::vector<uint8_t> rows = PackedRows(canvas);
  std::vector<uint8_t> out;
  if (!WritePng(rows, look, out))
    out.clear();
  return out;
}

std::vector<uint8_t> EncodeBmp(const Canvas &canvas, const ImageLook &look) {
  std::vector<uint8_t> bytes = EncodeOutputBmp(canvas);
  const Rgb paper = look.transparentPaper ? kClassicPaper : look.paper;
  // Palette entries are blue, green, red, 0, from offset 54.
  const Rgb entries[2] = {InkOverPaper(look.ink, look.inkAlpha, paper), paper};
  for (int i = 0; i < 2; ++i) {
    bytes[54 + 4 * i] = entries[i].blue;
    bytes[54 + 4 * i + 1] = entries[i].green;
    bytes[54 + 4 * i + 2] = entries[i].red;
  }
  PutLittleEndian32(bytes, 38, look.pixelsPerMetre);
  PutLittleEndian32(bytes, 42, look.pixelsPerMetre);
  return bytes;
}

} // namespace zolvo
