// The border rings: radii, the inner ring, and the percentages on row 6.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/primitives.h"
#include "layout/border_rings.h"

namespace zolvo {
namespace {

// Records every percentage the stage reports.
struct Recorder {
  std::vector<int> shown;
  std::function<void(int)> percent = [this](int p) { shown.push_back(p); };
};

double Distance(int x, int y) {
  // Rings lie half a pixel left of the centre column.
  return std::hypot(x + 0.5 - 384, y - 384);
}

TEST(ClassicGeometry, InnerRingRadiusByCount) {
  const int expected[] = {375, 320, 265, 210, 155, 100};
  for (int count = 0; count <= 5; ++count)
    EXPECT_EQ(ClassicGeometry(false, count).innerRingRadius, expected[count]);
}

TEST(ClassicGeometry, CentreLinesAndSize) {
  for (const bool doubleFrame : {false, true}) {
    const SealGeometry g = ClassicGeometry(doubleFrame, 3);
    EXPECT_EQ(g.canvasSize, 768);
    EXPECT_EQ(g.centreX, 384);
    EXPECT_EQ(g.centreY, 384);
    EXPECT_EQ(g.lineRadii, (std::vector<int>{328, 273, 218, 163, 108}));
    // The outer ring is 2r pixels wide and 2r + 1 high.
    EXPECT_DOUBLE_EQ(g.outerDiameter, doubleFrame ? 766.5 : 754.5);
  }
}

// The rings drawn are the rings of the bands, each once, and the stage ends
// at 100 %.
TEST(ClassicGeometry, RingsDrawnAreTheBands) {
  for (const bool doubleFrame : {false, true})
    for (int count = 0; count <= 5; ++count) {
      const SealGeometry g = ClassicGeometry(doubleFrame, count);
      std::multiset<int> drawn, banded;
      for (const RingStep &step : g.rings)
        drawn.insert(step.radius);
      for (const RingBand &band : g.bands)
        banded.insert(band.radii.begin(), band.radii.end());
      EXPECT_EQ(drawn, banded) << doubleFrame << " " << count;
      EXPECT_EQ(g.rings.back().percent, 100);
    }
}

TEST(BorderRings, FrameKindsDrawExactlyTheirRadii) {
  struct Case {
    bool doubleFrame;
    int count;
    std::vector<int> radii;
  };
  const Case cases[] = {
      {false, 5, {374, 375, 376, 377, 100, 99, 98}},
      {true, 5, {380, 381, 382, 383, 374, 375, 100, 99, 98}},
      {true, 2, {380, 381, 382, 383, 374, 375, 265, 264, 263}},
  };
  for (const Case &c : cases) {
    auto drawn = std::make_unique<Canvas>();
    auto expected = std::make_unique<Canvas>();
    DrawBorderRings(*drawn, ClassicGeometry(c.doubleFrame, c.count), {});
    for (int radius : c.radii)
      DrawRing(*expected, 384, 384, radius);
    EXPECT_TRUE(*drawn == *expected) << c.doubleFrame << " " << c.count;
  }
  // Nothing beyond radius 377 with a single frame.
  auto single = std::make_unique<Canvas>();
  DrawBorderRings(*single, ClassicGeometry(false, 1), {});
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x)
      if (GetPixel(*single, x, y)) {
        ASSERT_LE(Distance(x, y), 378.0) << x << "," << y;
      }
}

TEST(BorderRings, ZeroCountMergesFrameAndInnerRing) {
  auto merged = std::make_unique<Canvas>();
  auto manual = std::make_unique<Canvas>();
  DrawBorderRings(*merged, ClassicGeometry(false, 0), {});
  for (int radius = 373; radius <= 377; ++radius)
    DrawRing(*manual, 384, 384, radius);
  EXPECT_EQ(merged->upper, manual->upper);
  EXPECT_EQ(merged->lower, manual->lower);
}

TEST(BorderRings, PercentagesInTurn) {
  struct Case {
    bool doubleFrame;
    std::vector<int> shown; // in turn, from the start of the stage
  } cases[] = {
      {false, {0, 14, 28, 42, 56, 71, 86, 100}},
      {true, {0, 11, 22, 33, 44, 55, 66, 77, 88, 100}},
  };
  for (const Case &c : cases) {
    Recorder r;
    auto canvas = std::make_unique<Canvas>();
    DrawBorderRings(*canvas, ClassicGeometry(c.doubleFrame, 2), r.percent);
    EXPECT_EQ(r.shown, c.shown) << c.doubleFrame;
  }
}

} // namespace
} // namespace zolvo
