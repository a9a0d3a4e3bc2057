#include "layout/border_rings.h"

#include "canvas/primitives.h"

namespace zolvo {
namespace {

struct RingStep {
  int radius; // 0, -1, -2: the inner ring's radius less that much
  bool inner;
  int percent;
};

constexpr RingStep kDoubleFrame[] = {{380, false, 11}, {381, false, 22}, {382, false, 33},
                                     {383, false, 44}, {374, false, 55}, {375, false, 66},
                                     {0, true, 77},    {-1, true, 88},   {-2, true, 100}};
constexpr RingStep kSingleFrame[] = {{374, false, 14}, {375, false, 28}, {376, false, 42}, {377, false, 56},
                                     {0, true, 71},    {-1, true, 86},   {-2, true, 100}};

} // namespace

int InnerRingRadius(int clockwiseCount) { return 375 - 55 * clockwiseCount; }

int DrawBorderRings(Canvas &canvas, bool doubleFrame, int clockwiseCount,
                    const std::function<void(int)> &percent) {
  auto report = [&](int p) {
    if (percent)
      percent(p);
  };
  report(0);
  const int inner = InnerRingRadius(clockwiseCount);
  auto run = [&](const auto &steps) {
    for (const RingStep &step : steps) {
      DrawRing(canvas, 384, 384, step.inner ? inner + step.radius : step.radius);
      report(step.percent);
    }
  };
  if (doubleFrame)
    run(kDoubleFrame);
  else
    run(kSingleFrame);
  return inner;
}

} // namespace zolvo
