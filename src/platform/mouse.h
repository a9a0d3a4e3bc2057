// The mouse as a driver in graphics mode 19 reports it: x 0..639, y 0..199.
//
// On a terminal the pointer comes from mouse reports (any motion, SGR
// coordinates) over the cells that show the 320 x 200 screen; without a
// terminal there is no mouse.
#pragma once

#include <cstdint>

#include "platform/terminal.h"

namespace zolvo {

inline constexpr int kMouseMaxX = 639;
inline constexpr int kMouseMaxY = 199;

struct Mouse {
  bool available = false; // reports can come (a terminal)
  bool present = false;   // the last MouseReset found one
  TerminalModes *terminal = nullptr;
  int16_t x = 0, y = 0; // the position reported
  // The cells that show the graphics screen, for turning a cell into units.
  int gridColumns = 160, gridRows = 50;
};

// Present only where reports can come; switches the reports on.
bool MouseReset(Mouse &mouse);
// Reports off again (leaving the graphics screen).
void MouseRelease(Mouse &mouse);
// Without a mouse x and y are left as they are.
void MouseGetPosition(const Mouse &mouse, int16_t &x, int16_t &y);
void MouseSetPosition(Mouse &mouse, int16_t x, int16_t y);
// A report of the pointer over cell (column, row), counted from 1.
void MousePointerAt(Mouse &mouse, int column, int row);

} // namespace zolvo
