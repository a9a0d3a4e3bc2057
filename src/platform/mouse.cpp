#include "platform/mouse.h"

#include <algorithm>

namespace zolvo {
namespace {

// Cell 1 gives 0 and the last cell of the grid the largest unit, so every
// edge of the range can be reached.
int16_t Scale(int cell, int cells, int maxUnit) {
  if (cells <= 1)
    return 0;
  const int c = std::clamp(cell, 1, cells) - 1;
  return static_cast<int16_t>((c * maxUnit + (cells - 1) / 2) / (cells - 1));
}

} // namespace

bool MouseReset(Mouse &mouse) {
  mouse.present = mouse.available;
  if (mouse.present && mouse.terminal)
    SetMouseReporting(*mouse.terminal, true);
  return mouse.present;
}

void MouseRelease(Mouse &mouse) {
  if (mouse.terminal)
    SetMouseReporting(*mouse.terminal, false);
}

void MouseGetPosition(const Mouse &mouse, int16_t &x, int16_t &y) {
  if (!mouse.present)
    return;
  x = mouse.x;
  y = mouse.y;
}

void MouseSetPosition(Mouse &mouse, int16_t x, int16_t y) {
  if (!mouse.present)
    return;
  mouse.x = std::clamp<int16_t>(x, 0, kMouseMaxX);
  mouse.y = std::clamp<int16_t>(y, 0, kMouseMaxY);
}

void MousePointerAt(Mouse &mouse, int column, int row) {
  if (!mouse.present)
    return;
  mouse.x = Scale(column, mouse.gridColumns, kMouseMaxX);
  mouse.y = Scale(row, mouse.gridRows, kMouseMaxY);
}

} // namespace zolvo
