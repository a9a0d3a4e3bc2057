// Spans, rings and discs: the drawing primitives, all of which only add ink.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"

namespace zolvo {

// Sets (x, y) for every y from y1 to y2 inclusive, in either order.
void DrawColumnSpan(Canvas &canvas, int16_t x, int16_t y1, int16_t y2);
// The one-pixel outline of radius r about (cx, cy), drawn column by column
// over columns cx - r .. cx + r - 1; nothing when r <= 0.
void DrawRing(Canvas &canvas, int32_t cx, int32_t cy, int32_t r);
// Rings of radius 1..r about (cx, cy): a solid disc; nothing when r < 1.
void DrawDisk(Canvas &canvas, int32_t cx, int32_t cy, int32_t r);

} // namespace zolvo
