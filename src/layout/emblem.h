// The built-in emblem centre and the centre scale it shares with the picture.
#pragma once

#include "canvas/canvas.h"
#include "platform/console.h"

namespace zolvo {

struct CentreScale {
  double s = 0;      // canvas pixels per unit of the 125 x 125 centre box
  int dotRadius = 0; // round(s)
};

CentreScale ComputeCentreScale(int innerRingRadius);

// Draws the emblem with its percentage at column 25 of row 7.
void DrawEmblemCentre(Console &console, Canvas &canvas, const CentreScale &scale);

} // namespace zolvo
