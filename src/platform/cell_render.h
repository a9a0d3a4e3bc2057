// A window of colour pixels as terminal cell text: braille cells of 2 x 4
// pixels or, where the terminal is large enough to show every pixel row
// pair, half blocks of 1 x 2 pixels; blue ink on white paper. Pure: it
// returns the text and what the terminal then shows, and prints nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/terminal_size.h"

namespace zolvo {

// Colour bytes of the default palette (1 blue, 15 white), one a pixel, row
// after row. The width is even and the height a multiple of 4.
struct PixelWindow {
  const uint8_t *pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0; // bytes from one row to the next
};

struct CellLayout {
  TerminalCells terminal;
  int hintRows = 0; // the terminal's last row is kept for a line of help
  bool halfBlocks = false;
  int needColumns = 0, needRows = 0; // the cells the whole window takes
  // The terminal is smaller: it shows what fits and, on its last row, how
  // large it needs to be.
  bool small = false;
  int showColumns = 0, showRows = 0;
};

// hintRows (0 or 1): the last row is kept for a hint.
CellLayout LayOutCells(int width, int height, TerminalCells terminal, int hintRows = 0);

// What the terminal shows of the window now.
struct ShownCells {
  std::vector<uint16_t> keys; // a cell's content, row after row
  int columns = 0, rows = 0;  // 0 x 0: nothing shown, all is sent again
  bool halfBlocks = false;
};

// The text that brings the terminal from shown to the window: everything
// after a change of layout (the screen cleared first, the last row holding
// the note of a small terminal and the hint), otherwise the cells that
// changed; nothing when the layout holds and the window has not changed.
// hint: code page 866; charset: the output form of the last row (null: code
// page 866).
std::string RenderCells(const PixelWindow &window, const CellLayout &layout, bool changed, ShownCells &shown,
                        std::string_view hint, const OutputCharset *charset);

// Braille cells (each the dot bits of U+2800 + bits), columns x rows of
// them row by row, centred across the terminal above its last row, which
// holds the hint; the screen cleared first.
std::string RenderBrailleCells(const uint8_t *cells, int columns, int rows, TerminalCells terminal,
                               std::string_view hint, const OutputCharset *charset);

} // namespace zolvo
