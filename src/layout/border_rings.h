// The frame (single or double) and the inner ring.
#pragma once

#include <functional>

#include "canvas/canvas.h"
#include "layout/seal_geometry.h"

namespace zolvo {

// Draws the geometry's rings about its centre in their order, reporting 0 %
// first and then each ring's percentage.
void DrawBorderRings(Canvas &canvas, const SealGeometry &geometry, const std::function<void(int)> &percent);

} // namespace zolvo
