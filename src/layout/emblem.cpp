#include "layout/emblem.h"

#include <cmath>

namespace zolvo {

CentreScale ComputeCentreScale(int innerRingRadius) {
  const double r0 = innerRingRadius;
  CentreScale scale;
  scale.s = (r0 - r0 / 5) / 125 * 2;
  scale.dotRadius = static_cast<int>(std::round(scale.s));
  return scale;
}

// Not yet drawn: the emblem bitmap comes with its own change.
void DrawEmblemCentre(Console &, Canvas &, const CentreScale &) {}

} // namespace zolvo
