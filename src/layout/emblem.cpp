#include "layout/emblem.h"

#include <cmath>

#include "canvas/primitives.h"

namespace zolvo {
namespace {

constexpr int kBoxCentre = 63; // bitmap column and row that land on the seal's centre
constexpr uint8_t kInk = 0;
constexpr uint8_t kPaper = 255;

// Expansion pass: one byte per pixel, 0 % to 38 %.
void ExpandTable(const EmblemTable &table, EmblemScratch &scratch, const std::function<void(int)> &percent) {
  for (int i = 1; i <= kEmblemBytes; ++i) {
    uint8_t flags[8];
    ByteToBits(table[i - 1], flags);
    for (int j = 1; j <= 8; ++j)
      scratch.pixels[8 * (i - 1) + (j - 1)] = flags[j - 1] ? kInk : kPaper;
    if (percent)
      percent(static_cast<int>(std::lround(i / 51.421)));
  }
}

// One dot for an ink pixel. With five clockwise lines the disc radius d - 1
// is 0, which would leave no mark at all: the dot is then the one pixel, as
// it is below a scale of 1.1.
void DrawDot(Canvas &canvas, const CentreScale &scale, const DiskShape &disc, int x, int y) {
  if (scale.s >= 1.1 && scale.dotRadius - 1 >= 1) {
    if (disc.radius == scale.dotRadius - 1)
      DrawDiskShape(canvas, x, y, disc);
    else
      DrawDisk(canvas, x, y, scale.dotRadius - 1);
  } else {
    SetPixel(canvas, static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
}

// Drawing pass: column by column, 38 % to 100 %.
void DrawDots(Canvas &canvas, const CentreScale &scale, const EmblemScratch &scratch,
              const std::function<void(int)> &percent) {
  // Every dot is a disc of radius d - 1, drawn from one shape where it is
  // held.
  const DiskShape disc = MakeDiskShape(scale.dotRadius - 1);
  // The canvas row of each bitmap row; a column's x is the same expression.
  int rowY[kEmblemSide];
  for (int r = 0; r < kEmblemSide; ++r)
    rowY[r] = scale.centreY + static_cast<int>(std::round((r - kBoxCentre) * scale.s));
  for (int c = 0; c < kEmblemSide; ++c) {
    const int x = scale.centreX + static_cast<int>(std::round((c - kBoxCentre) * scale.s));
    for (int r = 0; r < kEmblemSide; ++r)
      if (scratch.pixels[kEmblemSide * r + c] < kPaper)
        DrawDot(canvas, scale, disc, x, rowY[r]);
    if (percent)
      percent(c / 2 + 38);
  }
}

} // namespace

CentreScale ComputeCentreScale(const SealGeometry &geometry) {
  const double r0 = geometry.innerRingRadius;
  CentreScale scale;
  scale.centreX = geometry.centreX;
  scale.centreY = geometry.centreY;
  scale.s = (r0 - r0 / 5) / 125 * 2;
  scale.dotRadius = static_cast<int>(std::round(scale.s));
  return scale;
}

void DrawEmblemTable(Canvas &canvas, const CentreScale &scale, const EmblemTable &table,
                     const std::function<void(int)> &percent) {
  EmblemScratch scratch;
  ExpandTable(table, scratch, percent);
  DrawDots(canvas, scale, scratch, percent);
}

void DrawEmblemCentre(Canvas &canvas, const CentreScale &scale, const std::function<void(int)> &percent) {
  DrawEmblemTable(canvas, scale, EmblemBitmap, percent);
}

} // namespace zolvo
