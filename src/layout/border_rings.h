// The frame (single or double) and the inner ring.
#pragma once

#include <functional>

#include "canvas/canvas.h"

namespace zolvo {

// 375 - 55 x clockwiseCount: the outermost radius of the inner ring.
int InnerRingRadius(int clockwiseCount);

// Draws the rings about (384, 384), reporting 0 % first and then each
// ring's percentage, and returns InnerRingRadius.
int DrawBorderRings(Canvas &canvas, bool doubleFrame, int clockwiseCount,
                    const std::function<void(int)> &percent);

} // namespace zolvo
