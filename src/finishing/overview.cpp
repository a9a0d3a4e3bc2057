#include "finishing/overview.h"

#include <algorithm>

namespace zolvo {

OverviewPicture OverviewOfCanvas(const Canvas &canvas, int columns, int rows) {
  OverviewPicture o;
  o.dots = std::max(0, std::min({2 * columns, 4 * rows, kCanvasSize}));
  if (o.dots == 0)
    return o;
  o.columns = (o.dots + 1) / 2;
  o.rows = (o.dots + 3) / 4;
  o.cells.assign(static_cast<size_t>(o.columns) * static_cast<size_t>(o.rows), 0);
  static constexpr uint8_t kDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  // Canvas x (and y - 1) falls on dot x * dots / 768.
  std::vector<int> dotOf(kCanvasSize);
  for (int x = 0; x < kCanvasSize; ++x)
    dotOf[x] = x * o.dots / kCanvasSize;
  uint8_t flags[8];
  for (int y = 1; y <= kCanvasSize; ++y) {
    const int dy = dotOf[y - 1];
    uint8_t *cellRow = &o.cells[static_cast<size_t>(dy / 4) * static_cast<size_t>(o.columns)];
    for (int column = 0; column < kCanvasSize / 8; ++column) {
      const uint8_t byte = CanvasByte(canvas, column, y);
      if (!byte)
        continue;
      ByteToBits(byte, flags);
      for (int i = 0; i < 8; ++i) {
        if (!flags[i])
          continue;
        const int dx = dotOf[column * 8 + i];
        cellRow[dx / 2] |= kDot[dy % 4][dx % 2];
      }
    }
  }
  return o;
}

} // namespace zolvo
