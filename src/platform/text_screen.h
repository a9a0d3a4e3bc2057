// The PC's 80 x 25 text screen as a model: cells of code page 866 bytes and
// a cursor (column and row from 1), wrapping after column 80 and scrolling
// at row 25, with marks of what changed since it was last shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zolvo {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct TextScreen {
  uint8_t cells[kScreenRows][kScreenColumns];
  int column = 1; // 1..80, the next cell written
  int row = 1;    // 1..25
  bool rowDirty[kScreenRows] = {};
  bool cursorDirty = false;
};

// Blank cells, the cursor at column 1, row 1, nothing marked but the cursor
// (cursorMoved) or nothing at all.
void ClearTextScreen(TextScreen &screen, bool cursorMoved);
// The BIOS ignores a position off the screen.
void MoveCursor(TextScreen &screen, int column, int row);
// Writes code page 866 bytes at the cursor. A CR moves to column 1, an LF to
// the next row (scrolling at row 25); every other byte fills one cell. Each
// row that scrolls off the top is appended to scrolledOff (80 bytes a row)
// when it is given.
void PutText(TextScreen &screen, std::string_view cp866, std::string *scrolledOff);
// Every row and the cursor marked as changed.
void MarkScreenChanged(TextScreen &screen);

// Row 1..25 as code page 866 bytes, trailing blanks trimmed; empty for a row
// off the screen.
std::string ScreenRowText(const TextScreen &screen, int row);
// The last row holding more than blanks (and NUL bytes); 0 for a blank
// screen.
int LastUsedRow(const TextScreen &screen);

} // namespace zolvo
