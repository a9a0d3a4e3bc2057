// The whole seal at a glance: the canvas scaled down into braille cells of
// 2 x 4 dots, for a terminal of any size.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

namespace zolvo {

struct OverviewPicture {
  int columns = 0, rows = 0;  // cells
  int dots = 0;               // the square of dots is dots x dots
  std::vector<uint8_t> cells; // row by row, braille dot bits (U+2800 + bits)
};

// The largest square of dots that fits in columns x rows cells (a dot is
// about as wide as it is high in a terminal's cell), at most one dot a
// canvas pixel; each dot is ink when any canvas pixel it covers is.
OverviewPicture OverviewOfCanvas(const Canvas &canvas, int columns, int rows);

} // namespace zolvo
