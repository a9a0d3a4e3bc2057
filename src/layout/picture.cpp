#include "layout/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "canvas/primitives.h"
#include "platform/cp866.h"

namespace zolvo {
namespace {

constexpr int kPercentColumn = 25;
constexpr int kPercentRow = 7;
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;

struct PictureHeader {
  uint32_t offset = 0; // of the pixel array from the start of the file
  int32_t width = 0;
  int32_t height = 0;
};

// Closes the file when the reading ends, whichever way it ends.
struct OpenFile {
  std::FILE *file;
  explicit OpenFile(const std::string &name) : file(std::fopen(name.c_str(), "rb")) {}
  ~OpenFile() {
    if (file)
      std::fclose(file);
  }
  OpenFile(const OpenFile &) = delete;
  OpenFile &operator=(const OpenFile &) = delete;
};

uint32_t Le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The two headers. False for a file that is not a BMP. An info header cut
// short leaves its missing bytes zero.
bool ReadHeader(const std::string &name, PictureHeader &header) {
  OpenFile in(name);
  if (!in.file)
    return false;
  uint8_t fileHeader[kFileHeaderBytes];
  if (std::fread(fileHeader, 1, kFileHeaderBytes, in.file) != kFileHeaderBytes)
    return false;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
    return false;
  uint8_t info[kInfoHeaderBytes] = {};
  (void)std::fread(info, 1, kInfoHeaderBytes, in.file);
  header.offset = Le32(fileHeader + 10);
  header.width = static_cast<int32_t>(Le32(info + 4));
  header.height = static_cast<int32_t>(Le32(info + 8));
  return true;
}

int64_t FileLength(std::FILE *file) {
  struct stat st {};
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
    return 0;
  return st.st_size;
}

// The pixel array as read: row R (from 1) starts at offset + (R - 1) * (W + p).
struct PixelArray {
  std::FILE *file = nullptr;
  int64_t length = 0; // of the file
  int64_t offset = 0;
  int64_t width = 0;
  int64_t padding = 0;
  PictureRowBuffer buffer{};
  int64_t windowStart = 0; // file position of buffer[0]
  int64_t windowBytes = 0; // bytes of the row held in buffer

  int64_t RowStart(int64_t row) const { return offset + (row - 1) * (width + padding); }

  // Reads the row's bytes from column `first` (from 1) on, as many as fit.
  void LoadWindow(int64_t row, int64_t first) {
    const int64_t start = RowStart(row) + first - 1;
    const int64_t wanted = std::min<int64_t>(kPictureRowBufferBytes, width - (first - 1));
    windowStart = start;
    windowBytes = 0;
    if (start >= length || std::fseek(file, static_cast<long>(start), SEEK_SET) != 0)
      return;
    windowBytes = static_cast<int64_t>(std::fread(buffer.data(), 1, static_cast<size_t>(wanted), file));
  }

  // The palette index of column src (1..W) of the row, or -1 where the file
  // holds no such byte. Columns are asked for in increasing order.
  int Pixel(int64_t row, int64_t src) {
    const int64_t at = RowStart(row) + src - 1;
    if (at < windowStart || at >= windowStart + kPictureRowBufferBytes)
      LoadWindow(row, src);
    return at - windowStart < windowBytes ? buffer[static_cast<size_t>(at - windowStart)] : -1;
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
};

void DrawRow(Canvas &canvas, PixelArray &pixels, const Sampling &k, int64_t row) {
  pixels.LoadWindow(row, 1);
  const int16_t top = SpanRow(384 - std::llround((row * k.sH - 63) * k.s));
  const int16_t bottom = SpanRow(385 - std::llround(((row + 1) * k.sH - 63) * k.s));
  for (int64_t c = k.firstColumn; c <= k.lastColumn; ++c) {
    const double src = std::round((k.c0 + c / k.s) * k.sW);
    if (src < 1 || src > static_cast<double>(pixels.width))
      continue;
    const int index = pixels.Pixel(row, static_cast<int64_t>(src));
    if (index >= 0 && index % 2 == 0 && 386 + c >= 0 && 386 + c < kCanvasSize)
      DrawColumnSpan(canvas, static_cast<int16_t>(386 + c), top, bottom);
  }
}

void DrawRows(Console &console, Canvas &canvas, PixelArray &pixels, const Sampling &k, int64_t height) {
  for (int64_t row = 1; row <= height; ++row) {
    // Rows past the end of the file are paper: the rest of the picture
    // stays empty and the stage is done.
    if (pixels.RowStart(row) >= pixels.length || pixels.width == 0) {
      WritePercent(console, kPercentColumn, kPercentRow, std::lround(height * k.sP));
      return;
    }
    DrawRow(canvas, pixels, k, row);
    WritePercent(console, kPercentColumn, kPercentRow, std::lround(row * k.sP));
  }
}

PictureOutcome Refuse(Console &console, std::string_view message) {
  WriteLine(console, message);
  PresentNow(console);
  return PictureOutcome::Refused;
}

} // namespace

PictureOutcome DrawPictureCentre(Console &console, Canvas &canvas, const std::string &pictureFileName,
                                 double s) {
  if (pictureFileName.empty())
    return Refuse(console, "Не указано имя файла картинки: после /p должно стоять имя BMP-файла!"_cp866);
  PictureHeader header;
  if (!ReadHeader(pictureFileName, header))
    return Refuse(console, "не является BMP-файлом!"_cp866);
  const int64_t width = header.width;
  const int64_t height = header.height;
  if (height <= 0)
    return PictureOutcome::Drawn;
  if (width < 0)
    return Refuse(console, "Ширина картинки в BMP-файле меньше нуля, картинка не рисуется!"_cp866);

  OpenFile in(pictureFileName);
  if (!in.file)
    return Refuse(console, "не является BMP-файлом!"_cp866);
  PixelArray pixels;
  pixels.file = in.file;
  pixels.length = FileLength(in.file);
  pixels.offset = header.offset;
  pixels.width = width;
  pixels.padding = RowPadding(pixels.length, pixels.offset, width, height);

  Sampling k{};
  k.s = s;
  k.sW = width / 125.0;
  k.sH = 1.0 / height * 125;
  k.sP = 100.0 / height;
  k.c0 = FirstColumnOffset(k.sW);
  k.firstColumn = std::llround(-63 * s);
  k.lastColumn = std::llround(62 * s);
  DrawRows(console, canvas, pixels, k, height);
  PresentNow(console);
  return PictureOutcome::Drawn;
}

} // namespace zolvo
