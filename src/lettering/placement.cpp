#include "lettering/placement.h"

namespace zolvo {

// Glyph column u (1..40) is set at offset -round(s u - 20 s) from the centre
// before the turn and row j (1..45) at -round(s j - 45 s - R): for the
// middle of a pixel, at cell point u - 0.5, j - 0.5, that is s (19.5 - x) and
// R + s (44.5 - y) without the rounding. A turned glyph takes the offsets of
// column 41 - u and row 46 - j. The turned point (px, py) lands in canvas
// pixel round(px), round(py), the image square from px - 0.5, py - 1.5 on,
// and the pixel to its right is set too: the middle of the two is
// (px + 1, py - 0.5).
CellMapping ArcCellMapping(const AngleTables &tables, int a, double radius, double s, double cx, double cy,
                           bool turned) {
  const double c = tables.CosTable[static_cast<size_t>(a)];
  const double n = tables.SinTable[static_cast<size_t>(a)];
  CellMapping m;
  if (!turned) {
    // x0 = 19.5 s - s x, y0 = R + 44.5 s - s y
    const double x0 = 19.5 * s, y0 = radius + 44.5 * s;
    m.xx = -s * c;
    m.xy = s * n;
    m.dx = cx + x0 * c - y0 * n + 1;
    m.yx = -s * n;
    m.yy = -s * c;
    m.dy = cy + x0 * n + y0 * c - 0.5;
  } else {
    // x0 = s x - 20.5 s, y0 = R - 0.5 s + s y
    const double x0 = -20.5 * s, y0 = radius - 0.5 * s;
    m.xx = s * c;
    m.xy = -s * n;
    m.dx = cx + x0 * c - y0 * n + 1;
    m.yx = s * n;
    m.yy = s * c;
    m.dy = cy + x0 * n + y0 * c - 0.5;
  }
  return m;
}

// Glyph pixel (row r, column u) is canvas pixel (left + u, top + r): the image
// square from (left + u, top + r - 1), which is cell point (u - 1, r - 1).
CellMapping CentreCellMapping(int left, int top) {
  CellMapping m;
  m.dx = left + 1;
  m.dy = top;
  return m;
}

} // namespace zolvo
