#include "layout/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas/primitives.h"

namespace zolvo {
namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;

struct PictureHeader {
  uint32_t offset = 0; // of the pixel array from the start of the file
  int32_t width = 0;
  int32_t height = 0;
};

uint32_t Le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The two headers. False for a file that is not a BMP. An info header cut
// short leaves its missing bytes zero.
bool ReadHeader(std::span<const uint8_t> file, PictureHeader &header) {
  if (file.size() < kFileHeaderBytes || file[0] != 'B' || file[1] != 'M')
    return false;
  uint8_t info[kInfoHeaderBytes] = {};
  std::copy_n(file.begin() + kFileHeaderBytes,
              std::min<size_t>(kInfoHeaderBytes, file.size() - kFileHeaderBytes), info);
  header.offset = Le32(file.data() + 10);
  header.width = static_cast<int32_t>(Le32(info + 4));
  header.height = static_cast<int32_t>(Le32(info + 8));
  return true;
}

// The pixel array: row R (from 1) starts at offset + (R - 1) * (W + p).
struct PixelArray {
  std::span<const uint8_t> file;
  int64_t length = 0; // of the file
  int64_t offset = 0;
  int64_t width = 0;
  int64_t padding = 0;

  int64_t RowStart(int64_t row) const { return offset + (row - 1) * (width + padding); }

  // The palette index of column src (1..W) of the row, or -1 where the file
  // holds no such byte.
  int Pixel(int64_t row, int64_t src) const {
    const int64_t at = RowStart(row) + src - 1;
    return at >= 0 && at < length ? file[static_cast<size_t>(at)] : -1;
  }
};

// The bytes after the pixel data, shared equally among the rows. A file too
// short to hold even W x H bytes has been cut off: its rows keep the BMP
// format's padding to a multiple of 4 bytes, so the rows it still holds stand
// where they belong (and the rows it lacks stay paper).
int64_t RowPadding(int64_t length, int64_t offset, int64_t width, int64_t height) {
  const int64_t spare = length - width * height - offset;
  return spare >= 0 ? spare / height : (4 - width % 4) % 4;
}

// The first-column offset: the first k of 62..70 whose box column falls on
// a source column of at least 1; 0 for a picture less than 9 pixels wide.
int FirstColumnOffset(double sW) {
  for (int k = 62; k <= 70; ++k)
    if (std::round((k - 63) * sW) > 0)
      return k;
  return 0;
}

// A canvas row for a span end; values far off the canvas are cut to just
// past its edge, which leaves the span's pixels on the canvas as they are.
int16_t SpanRow(int64_t y) { return static_cast<int16_t>(std::clamp<int64_t>(y, -1, kCanvasSize + 1)); }

struct Sampling {
  double s, sW, sH, sP;
  int c0;
  int64_t firstColumn, lastColumn; // canvas column offsets of the box
  int left;                        // the canvas column they are offsets from
  int middle;                      // the canvas row the box's rows count from
};

// The canvas columns of the box that sample one source column: src (1..W)
// for the columns left + first .. left + last that lie on the canvas. The
// source column depends on the canvas column only, so it is worked out once
// for all rows, and neighbouring columns sampling the same source column
// are taken together.
struct ColumnRun {
  int64_t src;
  int16_t first, last; // canvas x
};

std::vector<ColumnRun> SampledColumns(const Sampling &k, int64_t width) {
  std::vector<ColumnRun> runs;
  for (int64_t c = k.firstColumn; c <= k.lastColumn; ++c) {
    const double src = std::round((k.c0 + static_cast<double>(c) / k.s) * k.sW);
    if (src < 1 || src > static_cast<double>(width) || k.left + c < 0 || k.left + c >= kCanvasSize)
      continue;
    const auto column = static_cast<int64_t>(src);
    const auto x = static_cast<int16_t>(k.left + c);
    if (!runs.empty() && runs.back().src == column && runs.back().last == x - 1)
      runs.back().last = x;
    else
      runs.push_back({column, x, x});
  }
  return runs;
}

void DrawRow(Canvas &canvas, const PixelArray &pixels, const Sampling &k, const std::vector<ColumnRun> &runs,
             int64_t row) {
  const int16_t top = SpanRow(k.middle - std::llround((static_cast<double>(row) * k.sH - 63) * k.s));
  const int16_t bottom =
      SpanRow(k.middle + 1 - std::llround((static_cast<double>(row + 1) * k.sH - 63) * k.s));
  for (const ColumnRun &run : runs) {
    const int index = pixels.Pixel(row, run.src);
    if (index >= 0 && index % 2 == 0)
      for (int x = run.first; x <= run.last; ++x)
        DrawColumnSpan(canvas, static_cast<int16_t>(x), top, bottom);
  }
}

void DrawRows(Canvas &canvas, const PixelArray &pixels, const Sampling &k, int64_t height,
              const std::function<void(int)> &percent) {
  auto report = [&](int64_t rows) {
    if (percent)
      percent(static_cast<int>(std::lround(static_cast<double>(rows) * k.sP)));
  };
  const std::vector<ColumnRun> runs = SampledColumns(k, pixels.width);
  for (int64_t row = 1; row <= height; ++row) {
    // Rows past the end of the file are paper: the rest of the picture
    // stays empty and the stage is done.
    if (pixels.RowStart(row) >= pixels.length || pixels.width == 0) {
      report(height);
      return;
    }
    DrawRow(canvas, pixels, k, runs, row);
    report(row);
  }
}

} // namespace

PictureFlaws InspectPicture(std::span<const uint8_t> file) {
  PictureFlaws flaws;
  PictureHeader header;
  if (!ReadHeader(file, header))
    return flaws;
  flaws.rows = header.height;
  if (file.size() < kFileHeaderBytes + kInfoHeaderBytes) {
    flaws.truncated = true; // cut off in its header
    return flaws;
  }
  const uint8_t *info = file.data() + kFileHeaderBytes;
  flaws.topDown = header.height < 0;
  flaws.bitsPerPixel = info[14] | info[15] << 8;
  flaws.compression = Le32(info + 16);
  if (flaws.bitsPerPixel == 8 && flaws.compression == 0 && header.width >= 0 && header.height > 0) {
    const int64_t width = header.width;
    const int64_t rowBytes = width + (4 - width % 4) % 4;
    const int64_t pixelBytes = static_cast<int64_t>(file.size()) - header.offset;
    flaws.rowsInFile = rowBytes == 0 ? header.height : std::max<int64_t>(0, pixelBytes) / rowBytes;
    // The last row needs its pixels, not its padding.
    if (rowBytes > 0 && flaws.rowsInFile < header.height && pixelBytes - flaws.rowsInFile * rowBytes >= width)
      ++flaws.rowsInFile;
    flaws.truncated = flaws.rowsInFile < header.height;
  }
  return flaws;
}

std::vector<uint8_t> UprightPicture(std::span<const uint8_t> file) {
  PictureHeader header;
  if (!ReadHeader(file, header) || file.size() < kFileHeaderBytes + kInfoHeaderBytes)
    return {};
  const uint8_t *info = file.data() + kFileHeaderBytes;
  const int bitsPerPixel = info[14] | info[15] << 8;
  if (header.height >= 0 || header.height == INT32_MIN || header.width < 0 || bitsPerPixel != 8 ||
      Le32(info + 16) != 0)
    return {};
  const int64_t width = header.width, height = -static_cast<int64_t>(header.height);
  const int64_t length = static_cast<int64_t>(file.size());
  const int64_t pitch = width + RowPadding(length, header.offset, width, height);
  if (header.offset + pitch * (height - 1) + width > length)
    return {}; // cut short: its bottom rows are missing
  std::vector<uint8_t> upright(file.begin(), file.end());
  const uint32_t positive = static_cast<uint32_t>(height);
  for (int i = 0; i < 4; ++i)
    upright[kFileHeaderBytes + 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(positive >> (8 * i));
  for (int64_t r = 0; r < height; ++r) {
    const auto from = file.begin() + static_cast<std::ptrdiff_t>(header.offset + r * pitch);
    const auto to = upright.begin() + static_cast<std::ptrdiff_t>(header.offset + (height - 1 - r) * pitch);
    std::copy(from, from + static_cast<std::ptrdiff_t>(width), to);
  }
  return upright;
}

PictureStatus DrawPicture(Canvas &canvas, std::span<const uint8_t> file, const CentreScale &scale,
                          const std::function<void(int)> &percent) {
  PictureHeader header;
  if (!ReadHeader(file, header))
    return PictureStatus::NotBmp;
  const int64_t width = header.width;
  const int64_t height = header.height;
  if (height <= 0)
    return PictureStatus::Drawn;
  if (width < 0)
    return PictureStatus::NegativeWidth;

  PixelArray pixels;
  pixels.file = file;
  pixels.length = static_cast<int64_t>(file.size());
  pixels.offset = header.offset;
  pixels.width = width;
  pixels.padding = RowPadding(pixels.length, pixels.offset, width, height);

  const double s = scale.s;
  Sampling k{};
  k.s = s;
  // The box's columns start two to the right of the centre's, its rows
  // at the centre's row.
  k.left = scale.centreX + 2;
  k.middle = scale.centreY;
  k.sW = static_cast<double>(width) / 125.0;
  k.sH = 1.0 / static_cast<double>(height) * 125;
  k.sP = 100.0 / static_cast<double>(height);
  k.c0 = FirstColumnOffset(k.sW);
  k.firstColumn = std::llround(-63 * s);
  k.lastColumn = std::llround(62 * s);
  DrawRows(canvas, pixels, k, height, percent);
  return PictureStatus::Drawn;
}

} // namespace zolvo
