// The canvas's byte and bit layout, and the ring and disc primitives.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/primitives.h"
#include "support.h"

namespace zolvo {
namespace {

using test::InkOf;
using test::Points;

// index counts from the start of the chosen half, and mask is the whole value that byte must have
// when this pixel alone is inked.
struct BytePosition {
  int x, y;
  bool upper;
  int index;
  uint8_t mask;
};

TEST(Canvas, PixelLandsInItsByteAndBit) {
  // Bytes run down a strip eight pixels wide, 384 to a strip in each half, and rows count from 1.
  // For (13, 200) the strip is 13 / 8 = 1 and the bit 0x80 >> 5 = 0x04, so the byte is 1 * 384 +
  // 200 - 1 = 583. Row 385 starts the lower half at byte 0.
  const BytePosition cases[] = {
      {0, 1, true, 0, 0x80},
      {7, 1, true, 0, 0x01},
      {8, 1, true, 384, 0x80},
      {0, 384, true, 383, 0x80},
      {0, 385, false, 0, 0x80},
      {767, 768, false, 36863, 0x01},
      {13, 200, true, 384 + 199, 0x04},
  };
  for (const BytePosition &c : cases) {
    auto canvas = std::make_unique<Canvas>();
    SetPixel(*canvas, c.x, c.y);
    const auto &half = c.upper ? canvas->upper : canvas->lower;
    const auto &other = c.upper ? canvas->lower : canvas->upper;
    // Both halves are compared in full, so ink that also lands elsewhere fails; ASSERT stops at
    // the first wrong byte.
    for (int i = 0; i < kHalfBytes; ++i)
      ASSERT_EQ(half[i], i == c.index ? c.mask : 0) << c.x << "," << c.y << " byte " << i;
    for (uint8_t b : other)
      ASSERT_EQ(b, 0);
    EXPECT_TRUE(GetPixel(*canvas, c.x, c.y));
    ClearPixel(*canvas, c.x, c.y);
    EXPECT_EQ(half[c.index], 0);
  }
}

TEST(Canvas, NewCanvasIsPaperAndOutsidePointsChangeNothing) {
  auto canvas = std::make_unique<Canvas>();
  EXPECT_TRUE(InkOf(*canvas).empty());
  // Columns run from 0 to 767 but rows from 1 to 768, so y = 0 is already outside while x = 0 is
  // not.
  const std::pair<int, int> outside[] = {{-1, 5}, {768, 5}, {5, 0}, {5, 769}, {-32768, 32767}};
  for (auto [x, y] : outside) {
    SetPixel(*canvas, x, y);
    EXPECT_FALSE(GetPixel(*canvas, x, y));
  }
  EXPECT_TRUE(InkOf(*canvas).empty());
  // Setting ink twice, or clearing paper, changes no byte.
  SetPixel(*canvas, 100, 100);
  SetPixel(*canvas, 100, 100);
  ClearPixel(*canvas, 101, 100);
  EXPECT_EQ(InkOf(*canvas), (Points{{100, 100}}));
}

TEST(Canvas, ByteToBitsAndBack) {
  uint8_t flags[8];
  ByteToBits(0xA5, flags);
  // 0xA5 is 1010 0101, the same read from either end, so these flags hold for either bit order.
  const uint8_t expected[8] = {1, 0, 1, 0, 0, 1, 0, 1};
  EXPECT_TRUE(std::equal(flags, flags + 8, expected));
  EXPECT_EQ(BitsToByte(flags), 0xA5);
  ByteToBits(0, flags);
  for (uint8_t f : flags)
    EXPECT_EQ(f, 0);
  // b is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    ByteToBits(static_cast<uint8_t>(b), flags);
    EXPECT_EQ(BitsToByte(flags), b);
  }
}

// Both ends are inclusive; a range that ends before it starts gives no points.
Points Rect(int x1, int x2, int y1, int y2) {
  Points p;
  for (int x = x1; x <= x2; ++x)
    for (int y = y1; y <= y2; ++y)
      p.insert({x, y});
  return p;
}

Points Union(Points a, const Points &b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST(Primitives, SmallRingsAndDiscsArePixelExact) {
  const int cx = 100, cy = 100;
  struct Case {
    const char *name;
    bool disk;
    int r;
    Points expected;
  };
  // Shapes are 2r wide and 2r + 1 tall, as the centre falls between columns cx - 1 and cx: ring 2
  // covers x 98 to 101 and y 98 to 102. Its sides have the full height, and two points each close
  // the top and the bottom. A radius of 0 or less must leave the canvas blank.
  const Case cases[] = {
      {"ring 1", false, 1, Rect(cx - 1, cx, cy - 1, cy + 1)},
      {"ring 2", false, 2,
       Union(Union(Rect(cx - 2, cx - 2, cy - 2, cy + 2), Rect(cx + 1, cx + 1, cy - 2, cy + 2)),
             Points{{cx - 1, cy - 2}, {cx, cy - 2}, {cx - 1, cy + 2}, {cx, cy + 2}})},
      {"disk 3", true, 3,
       Union(Union(Rect(cx - 3, cx - 3, cy - 2, cy + 2), Rect(cx + 2, cx + 2, cy - 2, cy + 2)),
             Rect(cx - 2, cx + 1, cy - 3, cy + 3))},
      {"ring 0", false, 0, {}},
      {"ring -4", false, -4, {}},
      {"disk 0", true, 0, {}},
  };
  for (const Case &c : cases) {
    auto canvas = std::make_unique<Canvas>();
    if (c.disk)
      DrawDisk(*canvas, cx, cy, c.r);
    else
      DrawRing(*canvas, cx, cy, c.r);
    EXPECT_EQ(InkOf(*canvas), c.expected) << c.name;
  }
}

TEST(Primitives, RingOfRadiusThree) {
  auto canvas = std::make_unique<Canvas>();
  DrawRing(*canvas, 50, 50, 3);
  Points ink = InkOf(*canvas);
  // Ten of the 22 points are checked one by one below, four in row 47 and six in rows 49 to 51;
  // the total covers the rest.
  EXPECT_EQ(ink.size(), 22u);
  for (int x = 47; x <= 52; ++x)
    EXPECT_EQ(ink.count({x, 47}) == 1, x >= 48 && x <= 51) << x;
  for (int y = 49; y <= 51; ++y)
    for (int x = 46; x <= 54; ++x)
      EXPECT_EQ(ink.count({x, y}) == 1, x == 47 || x == 52) << x << "," << y;
}

TEST(Primitives, ColumnSpanEitherWayAndLargeRingBounds) {
  auto a = std::make_unique<Canvas>(), b = std::make_unique<Canvas>();
  DrawColumnSpan(*a, 9, 10, 5);
  DrawColumnSpan(*b, 9, 5, 10);
  EXPECT_EQ(InkOf(*a), Rect(9, 9, 5, 10));
  EXPECT_EQ(InkOf(*a), InkOf(*b));

  auto c = std::make_unique<Canvas>();
  DrawRing(*c, 384, 384, 383);
  // The start values lie beyond the canvas, so a ring that drew nothing would fail. x should run
  // from 384 - 383 = 1 to 384 + 383 - 1 = 766, y from 1 to 767.
  int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
  for (auto [x, y] : InkOf(*c)) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  EXPECT_EQ(minX, 1);
  EXPECT_EQ(maxX, 766);
  EXPECT_EQ(minY, 1);
  EXPECT_EQ(maxY, 767);
}

// Discs of every held radius, whole and cut by each edge of the canvas, and
// the column spans of DrawDisk, against its rings drawn one by one.
TEST(Primitives, DiscsAreTheirRings) {
  auto rings = std::make_unique<Canvas>(), disc = std::make_unique<Canvas>(),
       shape = std::make_unique<Canvas>();
  // Radius 0 must leave all canvases blank. The last round goes one past the largest held shape,
  // where only DrawDisk is compared.
  for (int r = 0; r <= kMaxDiskShapeRadius + 1; ++r)
    for (auto [cx, cy] : {std::pair{384, 384}, {3, 200}, {765, 500}, {300, 2}, {400, 766}, {-20, 384}}) {
      // The canvases are reused, so ink left from the round before could hide a gap in this one.
      ClearCanvas(*rings), ClearCanvas(*disc), ClearCanvas(*shape);
      for (int k = 1; k <= r; ++k)
        DrawRing(*rings, cx, cy, k);
      DrawDisk(*disc, cx, cy, r);
      DrawDiskShape(*shape, cx, cy, MakeDiskShape(r));
      EXPECT_TRUE(rings->upper == disc->upper && rings->lower == disc->lower)
          << r << " at " << cx << "," << cy;
      if (r <= kMaxDiskShapeRadius) {
        EXPECT_TRUE(rings->upper == shape->upper && rings->lower == shape->lower) << r;
      }
    }
}

} // namespace
} // namespace zolvo
