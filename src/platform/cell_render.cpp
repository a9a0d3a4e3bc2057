/*
 * Turns a window of palette pixels into escape sequences and cell characters for a terminal.
 * LayOutCells first picks the cell form and how much of the window fits; RenderCells then walks
 * that grid, reduces each cell to a 16-bit key and sends the cells whose key differs from the one
 * kept in ShownCells. The caller keeps the same ShownCells between calls, since it stands for what
 * is on the terminal. RenderBrailleCells takes ready-made dot bits instead, keeps no state and
 * sends everything.
 */
#include "platform/cell_render.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/escapes.h"

namespace zolvo {
namespace {

// Braille keys end at 0xFF and half-block keys of palette colours stay below this value, so a cell
// holding it counts as changed and is sent.
constexpr uint16_t kNothingShown = 0xFFFF;
// A half-block cell's key: this bit, the top colour, the bottom colour.
constexpr uint16_t kHalfBlockKey = 0x8000;
constexpr const char *kUpperHalfBlock = "\xE2\x96\x80";

// The 256-colour terminal colour of a palette entry.
int TerminalColour(uint8_t colour) {
  switch (colour) {
  case 1:
    return 19; // blue
  case 15:
    return 231; // white
  case 0:
    return 16; // black
  default:
    return 244;
  }
}

bool IsInk(uint8_t colour) { return colour != 15; }

uint8_t Pixel(const PixelWindow &w, int x, int y) { return w.pixels[static_cast<size_t>(y) * w.stride + x]; }

// Braille dot bits of the 2 x 4 pixels at (x, y).
uint16_t BrailleCell(const PixelWindow &w, int x, int y) {
  // Braille numbers its dots down the left column, then down the right, and adds the bottom pair
  // last, which is why the fourth row holds 0x40 and 0x80.
  static constexpr uint8_t kDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  uint16_t bits = 0;
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      if (IsInk(Pixel(w, x + dx, y + dy)))
        bits |= kDot[dy][dx];
  return bits;
}

void AppendBraille(std::string &out, uint16_t bits) {
  // U+2800 to U+28FF take three bytes in UTF-8; bits 0xFF give U+28FF, sent as E2 A3 BF.
  const unsigned cp = 0x2800 + bits;
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

std::string SizeNote(int needColumns, int needRows, TerminalCells terminal) {
  std::string text("Видна часть: нужно окно "_cp866);
  text += std::to_string(needColumns) + "x" + std::to_string(needRows);
  text += ", сейчас "_cp866;
  text += std::to_string(terminal.columns) + "x" + std::to_string(terminal.rows) + ".";
  return text;
}

// The terminal's last row: a line of code page 866 text, cut to its width.
void AppendLastRow(std::string &out, std::string line, TerminalCells terminal, const OutputCharset *charset) {
  AppendCursorTo(out, terminal.rows, 1);
  // Cut before conversion, while one byte is still one column; afterwards a letter may take
  // several bytes.
  line.resize(std::min<size_t>(line.size(), static_cast<size_t>(terminal.columns)));
  if (charset)
    AppendInCharset(*charset, line, out);
  else
    out += line;
  out += kEraseToLineEnd;
}

} // namespace

CellLayout LayOutCells(int width, int height, TerminalCells terminal, int hintRows) {
  CellLayout l;
  l.terminal = terminal;
  l.hintRows = hintRows;
  // A 320 x 200 window needs 320 columns and 100 rows, plus the hint row, for half blocks; any
  // smaller terminal gets braille, which needs 160 x 50.
  l.halfBlocks = terminal.columns >= width && terminal.rows >= height / 2 + hintRows;
  l.needColumns = l.halfBlocks ? width : width / 2;
  l.needRows = l.halfBlocks ? height / 2 : height / 4;
  l.small = terminal.columns < l.needColumns || terminal.rows < l.needRows + hintRows;
  l.showColumns = std::min(terminal.columns, l.needColumns);
  // The last row is given up for the size note or the hint. A terminal of 0 rows gives -1 here,
  // which the drawing loop passes over and RenderCells counts as 0 when it sizes the keys.
  l.showRows = std::min(l.small || hintRows ? terminal.rows - 1 : terminal.rows, l.needRows);
  return l;
}

std::string RenderCells(const PixelWindow &w, const CellLayout &l, bool changed, ShownCells &shown,
                        std::string_view hint, const OutputCharset *charset) {
  const bool half = l.halfBlocks;
  // The keys are indexed by row times columns and mean different things in the two forms, so a
  // change of either makes the stored ones useless.
  const bool full = l.showColumns != shown.columns || l.showRows != shown.rows || half != shown.halfBlocks;
  if (!full && !changed)
    return {};
  std::string out;
  out.reserve(1 << 16);
  if (full) {
    out += kResetAttributes + kEraseScreen;
    shown.keys.assign(static_cast<size_t>(std::max(l.showColumns, 0)) * std::max(l.showRows, 0),
                      kNothingShown);
  }
  if (half)
    out += kResetAttributes;
  else
    AppendColours(out, TerminalColour(1), TerminalColour(15));
  // No colour has the number -1, so the first half block sent sets its colours; later ones do so
  // only when the pair changes.
  int fg = -1, bg = -1;
  for (int r = 0; r < l.showRows; ++r) {
    bool placed = false;
    for (int c = 0; c < l.showColumns; ++c) {
      uint16_t key;
      if (half) {
        const uint8_t top = Pixel(w, c, 2 * r), bottom = Pixel(w, c, 2 * r + 1);
        key = static_cast<uint16_t>(kHalfBlockKey | (top << 8) | bottom);
      } else {
        key = BrailleCell(w, 2 * c, 4 * r);
      }
      uint16_t &shownKey = shown.keys[static_cast<size_t>(r) * l.showColumns + c];
      // Printing a cell moves the terminal's cursor one to the right, so neighbouring changed
      // cells need a single positioning. A skipped cell ends the run: changes in columns 4, 5 and
      // 9 take two.
      if (shownKey == key) {
        placed = false;
        continue;
      }
      shownKey = key;
      if (!placed)
        AppendCursorTo(out, r + 1, c + 1);
      placed = true;
      if (half) {
        // The mask drops kHalfBlockKey: key 0x810F has top colour 1 and bottom colour 15.
        const int top = TerminalColour(static_cast<uint8_t>((key >> 8) & 0x7F));
        const int bottom = TerminalColour(static_cast<uint8_t>(key & 0xFF));
        if (top != fg || bottom != bg) {
          AppendColours(out, top, bottom);
          fg = top;
          bg = bottom;
        }
        out += kUpperHalfBlock;
      } else {
        AppendBraille(out, key);
      }
    }
  }
  if ((l.small || l.hintRows) && full) {
    out += kResetAttributes;
    std::string line;
    if (l.small)
      line = " " + SizeNote(l.needColumns, l.needRows + l.hintRows, l.terminal);
    if (!hint.empty())
      line += (line.empty() ? " " : "  ") + std::string(hint);
    AppendLastRow(out, line, l.terminal, charset);
  }
  out += kResetAttributes;
  shown.columns = l.showColumns;
  shown.rows = l.showRows;
  shown.halfBlocks = half;
  return out;
}

std::string RenderBrailleCells(const uint8_t *cells, int columns, int rows, TerminalCells terminal,
                               std::string_view hint, const OutputCharset *charset) {
  std::string out;
  out += kResetAttributes + kEraseScreen;
  AppendColours(out, TerminalColour(1), TerminalColour(15));
  // 80 columns on a terminal of 100 start after 10 blanks; a picture wider than the terminal
  // starts at the left edge and loses its right side.
  const int left = std::max(0, (terminal.columns - columns) / 2);
  for (int r = 0; r < rows && r < terminal.rows - 1; ++r) {
    AppendCursorTo(out, r + 1, left + 1);
    for (int c = 0; c < columns && left + c < terminal.columns; ++c)
      AppendBraille(out, cells[r * columns + c]);
  }
  out += kResetAttributes;
  if (!hint.empty())
    AppendLastRow(out, " " + std::string(hint), terminal, charset);
  return out;
}

} // namespace zolvo
