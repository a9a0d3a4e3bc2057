// The frame (single or double) and the inner ring.
#pragma once

#include "canvas/canvas.h"
#include "platform/console.h"

namespace zolvo {

// 375 - 55 x clockwiseCount: the outermost radius of the inner ring.
int InnerRingRadius(int clockwiseCount);

// Prints "Рисуются рамки...", draws the rings about (384, 384) with the
// percentage at column 18 of row 6 after each, and returns InnerRingRadius.
// The cursor is left behind the last percentage.
int DrawBorderRings(Console &console, Canvas &canvas, bool doubleFrame, int clockwiseCount);

} // namespace zolvo
