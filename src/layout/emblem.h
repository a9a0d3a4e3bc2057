// The built-in emblem centre and the centre scale it shares with the picture.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "canvas/canvas.h"
#include "layout/seal_geometry.h"

namespace zolvo {

// The centre box of 125 x 125 units inside the inner ring.
struct CentreScale {
  double s = 0;      // canvas pixels per unit of the 125 x 125 centre box
  int dotRadius = 0; // round(s)
  int centreX = 0;   // the canvas point the box's middle lands on
  int centreY = 0;
};

// The box inside the geometry's inner ring, about its centre.
CentreScale ComputeCentreScale(const SealGeometry &geometry);

// The emblem: 125 rows of 125 pixels as one bit stream, bit k = 125 * r + c
// in byte k div 8, the most significant bit first; the last 7 bits are 0.
// A set bit is ink. Generated at build time from data/emblem.pbm.
inline constexpr int kEmblemSide = 125;
inline constexpr int kEmblemBytes = 1954;
using EmblemTable = std::array<uint8_t, kEmblemBytes>;
extern const EmblemTable EmblemBitmap;

// The emblem expanded to one byte per pixel (index 125 * r + c, the 7
// padding bits included): 0 for ink, 255 for paper. Lives only while the
// emblem is drawn.
struct EmblemScratch {
  std::array<uint8_t, kEmblemBytes * 8> pixels;
};

// Draws EmblemBitmap, reporting 0..38 % while the table is expanded and
// 38..100 % while the dots are drawn.
void DrawEmblemCentre(Canvas &canvas, const CentreScale &scale, const std::function<void(int)> &percent);
// The same for any table in the emblem's packing.
void DrawEmblemTable(Canvas &canvas, const CentreScale &scale, const EmblemTable &table,
                     const std::function<void(int)> &percent);

} // namespace zolvo
