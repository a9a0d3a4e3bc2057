#include "engine/effects.h"

#include <array>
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

// A point of a walk: its canvas byte and bit, or, off the canvas, a byte of
// the walk's own with no bit, which reads as paper and takes no change.
struct WalkPoint {
  uint8_t *byte;
  uint8_t mask;
};

// Where row y (1..768) of byte-column 0 lies in the two halves taken as one
// run of bytes, and the bit of each x mod 8.
constexpr auto kRowOffset = [] {
  std::array<int32_t, kCanvasSize + 1> offsets{};
  for (int y = 1; y <= kCanvasSize; ++y)
    offsets[static_cast<size_t>(y)] = y <= kHalfRows ? y - 1 : kHalfBytes + y - kHalfRows - 1;
  return offsets;
}();
constexpr uint8_t kBit[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

WalkPoint PointAt(uint8_t *canvasBytes, int x, int y, uint8_t &offCanvas) {
  if (!InCanvas(x, y))
    return {&offCanvas, 0};
  return {canvasBytes + kRowOffset[static_cast<size_t>(y)] + (x >> 3) * kHalfRows, kBit[x & 7]};
}

// The steps of a walk: n + 1 of them, the minor coordinate moving where e is
// not negative. SetPixel, ClearPixel and GetPixel would be given the points'
// low 16 bits; a walk's coordinates stay within one step of its 16-bit
// endpoints, so the only values that differ are -32769 and 32768, which lie
// off the canvas either way.
template <bool kXMajor> struct WalkSteps {
  int x, y, e, straight, diagonal, sx, sy;
  WalkSteps(int x1, int y1, int major, int minor, int sx_, int sy_)
      : x(x1), y(y1), e(2 * minor - major), straight(2 * minor), diagonal(2 * minor - 2 * major), sx(sx_),
        sy(sy_) {}
  WalkPoint Next(uint8_t *canvasBytes, uint8_t &offCanvas) {
    // All ones where e >= 0 (the minor coordinate moves), else 0; masks
    // rather than branches, which the steps' pattern would defeat.
    const int moves = ~(e >> 31);
    e += straight + (moves & (diagonal - straight));
    if constexpr (kXMajor) {
      y += sy & moves;
      x += sx;
    } else {
      x += sx & moves;
      y += sy;
    }
    return PointAt(canvasBytes, x, y, offCanvas);
  }
};

// Knock-out: every point reached is cleared.
template <bool kXMajor> void KnockOutWalk(Canvas &canvas, WalkSteps<kXMajor> steps, int n) {
  uint8_t offCanvas = 0;
  uint8_t *bytes = CanvasBytes(canvas);
  for (int step = 0; step <= n; ++step) {
    const WalkPoint cur = steps.Next(bytes, offCanvas);
    *cur.byte = static_cast<uint8_t>(*cur.byte & ~cur.mask);
  }
}

// Smear: a step inks the point before it when the carry is above 0 or the
// point reached is ink; the carry is then T after ink, one less otherwise.
template <bool kXMajor>
void SmearWalk(Canvas &canvas, WalkSteps<kXMajor> steps, int n, uint8_t tolerance, WalkPoint prev) {
  uint8_t offCanvas = 0;
  uint8_t *bytes = CanvasBytes(canvas);
  int carry = 0;
  for (int step = 0; step <= n; ++step) {
    const WalkPoint cur = steps.Next(bytes, offCanvas);
    const bool ink = (*cur.byte & cur.mask) != 0;
    if (carry > 0 || ink)
      *prev.byte = static_cast<uint8_t>(*prev.byte | prev.mask);
    carry = ink ? tolerance : (carry > 0 ? carry - 1 : 0);
    prev = cur;
  }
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
  uint8_t offCanvas = 0;
  const WalkPoint start = PointAt(CanvasBytes(canvas), x1, y1, offCanvas);
  if (dx > dy) {
    const WalkSteps<true> steps(x1, y1, dx, dy, sx, sy);
    smear ? SmearWalk(canvas, steps, dx, tolerance, start) : KnockOutWalk(canvas, steps, dx);
  } else {
    const WalkSteps<false> steps(x1, y1, dy, dx, sx, sy);
    smear ? SmearWalk(canvas, steps, dy, tolerance, start) : KnockOutWalk(canvas, steps, dy);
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
