#include "engine/effects.h"

#include <cmath>
#include <cstdlib>

namespace zolvo {
namespace {

constexpr int kPatternCount = 10;

int EvenCoordinate(RandomSource &random) { return static_cast<int>(Random(random, kCanvasSize)); }

// From a towards the nearer edge of its axis.
int TowardsEdge(RandomSource &random, int a) {
  if (a < kCanvasSize / 2)
    return static_cast<int>(Random(random, static_cast<uint32_t>(a)));
  return a + static_cast<int>(Random(random, static_cast<uint32_t>(kCanvasSize - a)));
}

} // namespace

int SideSkew(RandomSource &random) {
  return 3 * static_cast<int>(std::round(std::sqrt(static_cast<double>(Random(random, 65535))) + 1));
}

int CornerSkew(RandomSource &random) {
  return 3 * static_cast<int>(std::round(std::sqrt(static_cast<double>(Random(random, 65535)))));
}

EffectLine RandomEffectLine(RandomSource &random, uint8_t pattern) {
  int v[4] = {};
  const int S = kCanvasSize;
  switch (pattern) {
  case 1: // bunched at the top edge
    v[0] = EvenCoordinate(random), v[1] = S - SideSkew(random);
    v[2] = EvenCoordinate(random), v[3] = S - SideSkew(random);
    break;
  case 2: // bottom edge
    v[0] = EvenCoordinate(random), v[1] = SideSkew(random);
    v[2] = EvenCoordinate(random), v[3] = SideSkew(random);
    break;
  case 3: // right edge
    v[0] = SideSkew(random), v[1] = EvenCoordinate(random);
    v[2] = SideSkew(random), v[3] = EvenCoordinate(random);
    break;
  case 4: // left edge
    v[0] = S - SideSkew(random), v[1] = EvenCoordinate(random);
    v[2] = S - SideSkew(random), v[3] = EvenCoordinate(random);
    break;
  case 5: // top right corner
    v[0] = CornerSkew(random), v[1] = S - CornerSkew(random);
    v[2] = CornerSkew(random), v[3] = S - CornerSkew(random);
    break;
  case 6: // top left corner
    v[0] = S - CornerSkew(random), v[1] = S - CornerSkew(random);
    v[2] = S - CornerSkew(random), v[3] = S - CornerSkew(random);
    break;
  case 7: // bottom right corner
    v[0] = CornerSkew(random), v[1] = CornerSkew(random);
    v[2] = CornerSkew(random), v[3] = CornerSkew(random);
    break;
  case 8: // bottom left corner
    v[0] = S - CornerSkew(random), v[1] = CornerSkew(random);
    v[2] = S - CornerSkew(random), v[3] = CornerSkew(random);
    break;
  case 9: // anywhere
    for (int &c : v)
      c = EvenCoordinate(random);
    break;
  case 0: // from a random point towards the nearer edges
    v[0] = EvenCoordinate(random);
    v[1] = EvenCoordinate(random);
    v[2] = TowardsEdge(random, v[0]);
    v[3] = TowardsEdge(random, v[1]);
    break;
  default:
    break;
  }
  return {static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
          static_cast<int16_t>(v[3])};
}

void WalkLine(Canvas &canvas, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t smear,
              uint8_t tolerance) {
  const int dx = std::abs(x2 - x1), sx = x2 < x1 ? -1 : 1;
  const int dy = std::abs(y2 - y1), sy = y2 < y1 ? -1 : 1;
  const bool xMajor = dx > dy;
  const int n = xMajor ? dx : dy;
  const int minor = xMajor ? dy : dx, major = xMajor ? dx : dy;
  int e = 2 * minor - major;
  int x = x1, y = y1;
  int carry = 0;
  for (int step = 0; step <= n; ++step) {
    const int px = x, py = y;
    if (e < 0) {
      e += 2 * minor;
    } else {
      e += 2 * minor - 2 * major;
      if (xMajor)
        y += sy;
      else
        x += sx;
    }
    if (xMajor)
      x += sx;
    else
      y += sy;
    const auto cx = static_cast<int16_t>(x), cy = static_cast<int16_t>(y);
    if (smear) {
      if (carry > 0) {
        --carry;
        SetPixel(canvas, static_cast<int16_t>(px), static_cast<int16_t>(py));
      }
      if (GetPixel(canvas, cx, cy)) {
        carry = tolerance;
        SetPixel(canvas, static_cast<int16_t>(px), static_cast<int16_t>(py));
      }
    } else {
      ClearPixel(canvas, cx, cy);
    }
  }
}

void ApplyEffect(Canvas &canvas, RandomSource &random, const EffectRun &run, const ProgressFn &progress,
                 std::vector<EffectLine> *walked) {
  const bool walks = run.pattern < kPatternCount;
  const unsigned lines = run.lineCount;
  const uint8_t smear = run.kind == EffectKind::Smear ? 1 : 0;
  for (unsigned i = 1; i <= lines; ++i) {
    if (walks) {
      const EffectLine l = RandomEffectLine(random, run.pattern);
      WalkLine(canvas, l.x1, l.y1, l.x2, l.y2, smear, run.tolerance);
      if (walked)
        walked->push_back(l);
    }
    if (progress)
      progress(Stage::Effect, static_cast<int>(std::round(static_cast<double>(i) / lines * 100)));
  }
}

} // namespace zolvo
