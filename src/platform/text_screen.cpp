/*
 * Keeps a grid of cells and a cursor current as text is written, marking what changed for
 * redrawing. Line feeds and wraps share NextRow, which scrolls at the bottom row and then marks
 * the whole screen. The cells have no default value, so ClearTextScreen must come before they are
 * read.
 */
#include "platform/text_screen.h"

#include <cstring>

namespace zolvo {
namespace {

bool Blank(uint8_t cell) { return cell == ' ' || cell == 0; }

void ScrollUp(TextScreen &s, std::string *scrolledOff) {
  // The top row has to be saved before the move overwrites it.
  if (scrolledOff)
    scrolledOff->append(reinterpret_cast<const char *>(s.cells[0]), kScreenColumns);
  // Source and destination overlap, hence memmove: 24 rows of 80 bytes, 1920 in all.
  std::memmove(s.cells[0], s.cells[1], sizeof s.cells[0] * (kScreenRows - 1));
  std::memset(s.cells[kScreenRows - 1], ' ', kScreenColumns);
  MarkScreenChanged(s);
}

void NextRow(TextScreen &s, std::string *scrolledOff) {
  if (s.row == kScreenRows)
    ScrollUp(s, scrolledOff);
  else
    ++s.row;
}

} // namespace

void ClearTextScreen(TextScreen &screen, bool cursorMoved) {
  std::memset(screen.cells, ' ', sizeof screen.cells);
  screen.column = 1;
  screen.row = 1;
  for (bool &d : screen.rowDirty)
    d = false;
  screen.cursorDirty = cursorMoved;
}

void MoveCursor(TextScreen &screen, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows)
    return;
  screen.column = column;
  screen.row = row;
  screen.cursorDirty = true;
}

void PutText(TextScreen &s, std::string_view cp866, std::string *scrolledOff) {
  for (char ch : cp866) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (b == '\r') {
      s.column = 1;
    } else if (b == '\n') {
      NextRow(s, scrolledOff);
    } else {
      s.cells[s.row - 1][s.column - 1] = b;
      s.rowDirty[s.row - 1] = true;
      // Wraps at once: a byte put at column 80 of row 25 scrolls immediately, so the column stays
      // within 1..80.
      if (++s.column > kScreenColumns) {
        s.column = 1;
        NextRow(s, scrolledOff);
      }
    }
  }
  s.cursorDirty = true;
}

void MarkScreenChanged(TextScreen &screen) {
  for (bool &d : screen.rowDirty)
    d = true;
  screen.cursorDirty = true;
}

std::string ScreenRowText(const TextScreen &screen, int row) {
  std::string out;
  if (row < 1 || row > kScreenRows)
    return out;
  int end = kScreenColumns;
  // Trims spaces only; a NUL ends the trimming, although Blank counts it as empty.
  while (end > 0 && screen.cells[row - 1][end - 1] == ' ')
    --end;
  out.assign(reinterpret_cast<const char *>(screen.cells[row - 1]), static_cast<size_t>(end));
  return out;
}

int LastUsedRow(const TextScreen &screen) {
  for (int r = kScreenRows; r >= 1; --r)
    for (int i = 0; i < kScreenColumns; ++i)
      if (!Blank(screen.cells[r - 1][i]))
        return r;
  return 0;
}

} // namespace zolvo
