// The built-in emblem: the table's binding facts, the centre scale, the dots
// and the drawn emblem's place inside the innermost ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/primitives.h"
#include "layout/emblem.h"
#include "support.h"

namespace zolvo {
namespace {

bool TableInk(const EmblemTable &table, int r, int c) {
  const int k = kEmblemSide * r + c;
  return table[k / 8] & (0x80 >> (k % 8));
}

std::vector<int> InkColumns(int r) {
  std::vector<int> cols;
  for (int c = 0; c < kEmblemSide; ++c)
    if (TableInk(EmblemBitmap, r, c))
      cols.push_back(c);
  return cols;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i)
    v.push_back(i);
  return v;
}

using test::Ink;
using test::Measure;

// The classic centre box inside an inner ring of that radius.
CentreScale ScaleInside(int innerRingRadius) {
  SealGeometry geometry = ClassicGeometry(false, 0);
  geometry.innerRingRadius = innerRingRadius;
  return ComputeCentreScale(geometry);
}

std::unique_ptr<Canvas> DrawForCount(int clockwiseCount) {
  auto canvas = std::make_unique<Canvas>();
  DrawEmblemCentre(*canvas, ComputeCentreScale(ClassicGeometry(false, clockwiseCount)), {});
  return canvas;
}

EmblemTable OnePixel(int r, int c) {
  EmblemTable table{};
  const int k = kEmblemSide * r + c;
  table[k / 8] = static_cast<uint8_t>(0x80 >> (k % 8));
  return table;
}

TEST(EmblemTable, HoldsExactly4350InkBitsAndZeroPadding) {
  int bits = 0;
  for (uint8_t b : EmblemBitmap)
    bits += std::popcount(b);
  EXPECT_EQ(bits, 4350);
  EXPECT_EQ(EmblemBitmap.size(), 1954u);
  EXPECT_EQ(EmblemBitmap[1953] & 0x7F, 0); // the 7 bits after pixel 15624
}

TEST(EmblemTable, InkOnlyInRows1To123AndColumns7To118) {
  int rowMin = 999, rowMax = -1, colMin = 999, colMax = -1;
  for (int r = 0; r < kEmblemSide; ++r)
    for (int c = 0; c < kEmblemSide; ++c)
      if (TableInk(EmblemBitmap, r, c)) {
        rowMin = std::min(rowMin, r);
        rowMax = std::max(rowMax, r);
        colMin = std::min(colMin, c);
        colMax = std::max(colMax, c);
      }
  EXPECT_EQ(rowMin, 1);
  EXPECT_EQ(rowMax, 123);
  EXPECT_EQ(colMin, 7);
  EXPECT_EQ(colMax, 118);
}

TEST(EmblemTable, TellingRowsCrossAndTail) {
  EXPECT_EQ(InkColumns(1), Range(62, 63));
  EXPECT_EQ(InkColumns(2), Range(61, 65));
  EXPECT_EQ(InkColumns(123), Range(62, 63));
}

TEST(EmblemTable, FirstAndLastNonZeroBytes) {
  const auto nonZero = [](uint8_t b) { return b != 0; };
  const auto first = std::find_if(EmblemBitmap.begin(), EmblemBitmap.end(), nonZero);
  const auto last = std::find_if(EmblemBitmap.rbegin(), EmblemBitmap.rend(), nonZero);
  EXPECT_EQ(first - EmblemBitmap.begin(), 23);
  EXPECT_EQ(*first, 0x18);
  EXPECT_EQ(EmblemBitmap.rend() - last - 1, 1929);
  EXPECT_EQ(*last, 0x06);
}

TEST(CentreScale, ByClockwiseCount) {
  struct Case {
    int r0;
    double s;
    int d;
  };
  const Case cases[] = {{375, 4.8, 5},   {320, 4.096, 4}, {265, 3.392, 3},
                        {210, 2.688, 3}, {155, 1.984, 2}, {100, 1.28, 1}};
  for (const Case &c : cases) {
    const CentreScale scale = ScaleInside(c.r0);
    EXPECT_DOUBLE_EQ(scale.s, c.s) << c.r0;
    EXPECT_EQ(scale.dotRadius, c.d) << c.r0;
  }
}

TEST(EmblemDrawing, WithoutClockwiseLinesCoversItsBoxInsideRadius315) {
  const Ink ink = Measure(*DrawForCount(0));
  EXPECT_EQ(ink.xMin, 111);
  EXPECT_EQ(ink.xMax, 651);
  EXPECT_EQ(ink.yMin, 82);
  EXPECT_EQ(ink.yMax, 676);
  EXPECT_LE(ink.farthest, 315.0);
}

// With one clockwise line the dot centres cover x 155 to 609 and y 130 to
// 630; discs of radius 3 reach 3 pixels beyond them (2 to the right).
TEST(EmblemDrawing, WithOneClockwiseLineCoversItsSmallerBox) {
  const Ink ink = Measure(*DrawForCount(1));
  EXPECT_EQ(ink.xMin, 152);
  EXPECT_EQ(ink.xMax, 611);
  EXPECT_EQ(ink.yMin, 127);
  EXPECT_EQ(ink.yMax, 633);
}

// For every count the emblem and the innermost ring (radius r0 - 2) share
// no pixel and no pixel of one is a neighbour of a pixel of the other.
TEST(EmblemDrawing, StaysClearOfTheInnermostRing) {
  for (int count = 0; count <= 5; ++count) {
    const auto emblem = DrawForCount(count);
    auto ring = std::make_unique<Canvas>();
    DrawRing(*ring, 384, 384, 375 - 55 * count - 2);
    int touching = 0;
    for (int y = 1; y <= kCanvasSize; ++y)
      for (int x = 0; x < kCanvasSize; ++x)
        if (GetPixel(*emblem, x, y))
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              touching += GetPixel(*ring, x + dx, y + dy);
    EXPECT_EQ(touching, 0) << count;
    const Ink ink = Measure(*emblem);
    EXPECT_GT(ink.count, 0) << count;
    EXPECT_LT(ink.farthest, 375 - 55 * count - 2) << count; // inside the ring, not beyond it
  }
}

// Five clockwise lines give discs of radius 0: each ink pixel is one pixel.
TEST(EmblemDrawing, FiveClockwiseLinesDrawOnePixelPerInkPixel) {
  const Ink ink = Measure(*DrawForCount(5));
  EXPECT_EQ(ink.count, 4350);
  EXPECT_EQ(ink.xMin, 384 + static_cast<int>(std::round((7 - 63) * 1.28)));
  EXPECT_EQ(ink.yMax, 384 + static_cast<int>(std::round((123 - 63) * 1.28)));
}

struct DotCase {
  int r, c, innerRingRadius;
  int xMin, xMax, yMin, yMax;
  long pixels;
};

TEST(EmblemDrawing, OneInkPixelBecomesOneDot) {
  const DotCase cases[] = {
      {63, 63, 375, 380, 387, 380, 388, 64}, // disc of radius 4 about the centre
      {0, 0, 375, 78, 85, 78, 86, 64},       // about (82, 82)
      {0, 0, 155, 258, 259, 258, 260, 6},    // radius 1 about (259, 259)
      {0, 0, 100, 303, 303, 303, 303, 1},    // five lines: the one pixel (303, 303)
  };
  for (const DotCase &c : cases) {
    auto canvas = std::make_unique<Canvas>();
    DrawEmblemTable(*canvas, ScaleInside(c.innerRingRadius), OnePixel(c.r, c.c), {});
    const Ink ink = Measure(*canvas);
    EXPECT_EQ(ink.count, c.pixels) << c.r << "," << c.c << " r0 " << c.innerRingRadius;
    EXPECT_EQ(ink.xMin, c.xMin);
    EXPECT_EQ(ink.xMax, c.xMax);
    EXPECT_EQ(ink.yMin, c.yMin);
    EXPECT_EQ(ink.yMax, c.yMax);
  }
}

// After each of the 1954 bytes: 0 % (the first byte) rising to 38 % (the
// last); after each of the 125 columns: 38 % again, one more every second
// column, 100 % after the last.
TEST(EmblemDrawing, PercentagesInTurn) {
  std::vector<int> shown;
  auto canvas = std::make_unique<Canvas>();
  DrawEmblemCentre(*canvas, ScaleInside(375), [&](int p) { shown.push_back(p); });
  ASSERT_EQ(shown.size(), static_cast<size_t>(kEmblemBytes + kEmblemSide));
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[24], 0); // 25 / 51.421 rounds to 0,
  EXPECT_EQ(shown[25], 1); // 26 / 51.421 to 1
  EXPECT_EQ(shown[kEmblemBytes - 1], 38);
  for (size_t i = 1; i < kEmblemBytes; ++i) // rising by 0 or 1 a byte
    ASSERT_TRUE(shown[i] == shown[i - 1] || shown[i] == shown[i - 1] + 1) << "byte " << i + 1;
  for (int c = 0; c < kEmblemSide; ++c)
    EXPECT_EQ(shown[static_cast<size_t>(kEmblemBytes + c)], 38 + c / 2) << "column " << c;
}

} // namespace
} // namespace zolvo
