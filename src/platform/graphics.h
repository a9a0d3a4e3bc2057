// The 320 x 200 graphics screen of mode 19: one colour byte per pixel,
// default palette (colour 1 blue, 15 white).
//
// The frame lives in memory, where a test can read it. On a terminal it is
// drawn on the alternate screen as cell text (cell_render.h): in braille
// cells of 2 x 4 pixels (160 x 50 cells) or, where the terminal has at least
// 320 x 100 cells, in half blocks of 1 x 2 pixels. Only the cells that
// changed are sent, at most one frame per frame interval. A terminal too
// small shows what fits and says on its last row how large it needs to be.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/cell_render.h"
#include "platform/console.h"
#include "platform/mouse.h"
#include "platform/terminal.h"

namespace zolvo {

inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kFrameIntervalMs = 16;

struct GraphicsScreen {
  uint8_t pixels[kGraphicsHeight][kGraphicsWidth] = {};
  bool active = false;
  bool dirty = false;
  // Drawing on a terminal: fd < 0 sends nothing.
  int fd = -1;
  TerminalModes *terminal = nullptr;
  Console *console = nullptr; // for the output character set of messages
  Mouse *mouse = nullptr;     // told which cells show the screen
  // What the terminal shows now.
  ShownCells shown;
  int seenResumes = 0; // terminal->resumes when last drawn; else all is sent again
  // One line of help on the terminal's last row (code page 866); with a
  // hint the picture keeps that row free.
  std::string hint;
  // An overview is shown instead of the frame (PresentOverview).
  bool overview = false;
  std::chrono::steady_clock::time_point lastFrame{};
};

// Graphics mode: the screen cleared (colour 0); on a terminal the alternate
// screen with the cursor hidden, in front of the text screen.
void SetGraphicsMode(GraphicsScreen &screen);
// Back to the text screen's terminal; the frame stays in memory.
void LeaveGraphicsMode(GraphicsScreen &screen);
// Points outside 0..319, 0..199 are ignored.
void PutScreenPixel(GraphicsScreen &screen, int x, int y, uint8_t colour);
// The colours of count pixels from (x, y) to the right, as PutScreenPixel
// puts them one by one.
void PutScreenPixels(GraphicsScreen &screen, int x, int y, const uint8_t *colours, int count);
// Sends the changed cells when a frame interval has passed since the last
// frame (or at once with force); every cell after the terminal was given
// back and taken again (a stop). Sends nothing while an overview is shown.
void PresentGraphics(GraphicsScreen &screen, bool force = false);

// The terminal's size in cells; false when nothing is drawn on a terminal.
bool GraphicsTerminalSize(const GraphicsScreen &screen, int &columns, int &rows);
// Shows braille cells instead of the frame: columns x rows of them, row by
// row, each the dot bits of U+2800 + bits, centred across the terminal
// above the hint row, blue ink on white paper. The frame comes back whole
// with LeaveOverview.
void PresentOverview(GraphicsScreen &screen, const uint8_t *cells, int columns, int rows);
void LeaveOverview(GraphicsScreen &screen);

} // namespace zolvo
