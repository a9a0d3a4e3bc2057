#include "layout/border_rings.h"

#include "canvas/primitives.h"

namespace zolvo {

void DrawBorderRings(Canvas &canvas, const SealGeometry &geometry, const std::function<void(int)> &percent) {
  if (percent)
    percent(0);
  for (const RingStep &step : geometry.rings) {
    DrawRing(canvas, geometry.centreX, geometry.centreY, step.radius);
    if (percent)
      percent(step.percent);
  }
}

} // namespace zolvo
