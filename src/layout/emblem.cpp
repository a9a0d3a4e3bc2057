#include "layout/emblem.h"

#include <cmath>

#include "canvas/primitives.h"

namespace zolvo {
namespace {

constexpr int kPercentColumn = 25;
constexpr int kPercentRow = 7;
constexpr int kBoxCentre = 63; // bitmap column and row that land on the seal's centre
constexpr int kSealCentre = 384;
constexpr uint8_t kInk = 0;
constexpr uint8_t kPaper = 255;

// Expansion pass: one byte per pixel, 0 % to 38 %.
void ExpandTable(Console &console, const EmblemTable &table, EmblemScratch &scratch) {
  for (int i = 1; i <= kEmblemBytes; ++i) {
    uint8_t flags[8];
    ByteToBits(table[i - 1], flags);
    for (int j = 1; j <= 8; ++j)
      scratch.pixels[8 * (i - 1) + (j - 1)] = flags[j - 1] ? kInk : kPaper;
    WritePercent(console, kPercentColumn, kPercentRow, std::lround(i / 51.421));
  }
}

// One dot for an ink pixel. With five clockwise lines the disc radius d - 1
// is 0, which would leave no mark at all: the dot is then the one pixel, as
// it is below a scale of 1.1.
void DrawDot(Canvas &canvas, const CentreScale &scale, int x, int y) {
  if (scale.s >= 1.1 && scale.dotRadius - 1 >= 1)
    DrawDisk(canvas, x, y, scale.dotRadius - 1);
  else
    SetPixel(canvas, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Drawing pass: column by column, 38 % to 100 %.
void DrawDots(Console &console, Canvas &canvas, const CentreScale &scale, const EmblemScratch &scratch) {
  for (int c = 0; c < kEmblemSide; ++c) {
    for (int r = 0; r < kEmblemSide; ++r) {
      if (scratch.pixels[kEmblemSide * r + c] < kPaper) {
        const int x = kSealCentre + static_cast<int>(std::round((c - kBoxCentre) * scale.s));
        const int y = kSealCentre + static_cast<int>(std::round((r - kBoxCentre) * scale.s));
        DrawDot(canvas, scale, x, y);
      }
    }
    WritePercent(console, kPercentColumn, kPercentRow, c / 2 + 38);
  }
}

} // namespace

CentreScale ComputeCentreScale(int innerRingRadius) {
  const double r0 = innerRingRadius;
  CentreScale scale;
  scale.s = (r0 - r0 / 5) / 125 * 2;
  scale.dotRadius = static_cast<int>(std::round(scale.s));
  return scale;
}

void DrawEmblemTable(Console &console, Canvas &canvas, const CentreScale &scale, const EmblemTable &table) {
  EmblemScratch scratch;
  ExpandTable(console, table, scratch);
  DrawDots(console, canvas, scale, scratch);
  PresentNow(console);
}

void DrawEmblemCentre(Console &console, Canvas &canvas, const CentreScale &scale) {
  DrawEmblemTable(console, canvas, scale, EmblemBitmap);
}

} // namespace zolvo
