// The preview: a 320 x 200 window over the canvas on the graphics screen,
// one screen pixel per canvas pixel, moved with the arrow keys and the
// mouse; Esc returns to the text screen. O shows the whole seal scaled to
// the terminal instead, and O again the window; a hint on the last row
// says so. The window moves with the keys and the mouse meanwhile too.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "platform/devices.h"

namespace zolvo {

inline constexpr int16_t kMaxColumnOrigin = 57;
inline constexpr int16_t kRowOriginLimit = 564; // Down moves only below this

struct PreviewOrigin {
  int16_t column = 1; // canvas byte-column (from 1) at the left edge
  int16_t row = 1;    // canvas row on screen row 0
};

// What outlives one preview: the mouse position read last, and for tests the
// window the last preview ended with.
struct PreviewMemory {
  int16_t mouseX = 0, mouseY = 0;
  PreviewOrigin lastOrigin;
  bool lastOverview = false; // the last preview ended showing the whole seal
};

// Redraws the whole window: ink colour 1, paper colour 15.
void RenderViewport(GraphicsScreen &screen, const Canvas &canvas, PreviewOrigin origin);
// The mouse step of a pass: reads the mouse and, when it moved, sets the
// window from it. True when the window was redrawn.
bool PreviewMouseStep(Mouse &mouse, PreviewMemory &memory, PreviewOrigin &origin);
// The row origin a mouse y gives: the nearest integer to y * 2.84 + 1.
int16_t RowOriginOfMouse(int16_t y);

void ShowPreview(Devices &devices, const Canvas &canvas, PreviewMemory &memory);

} // namespace zolvo
