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

// The pixels of DrawDisk (cx, cy, r) relative to (cx, cy), worked out once
// for drawing many discs of one radius: for column cx + d (d = -r .. r - 1)
// bit o + 32 of rows[d + r] stands for row cy + o. Held for radii up to 31.
inline constexpr int kMaxDiskShapeRadius = 31;
struct DiskShape {
  int32_t radius = 0;
  uint64_t rows[2 * kMaxDiskShapeRadius] = {};
};
DiskShape MakeDiskShape(int32_t r);
// The same pixels as DrawDisk (cx, cy, shape.radius).
void DrawDiskShape(Canvas &canvas, int32_t cx, int32_t cy, const DiskShape &shape);

} // namespace zolvo
