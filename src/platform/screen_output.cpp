#include "platform/screen_output.h"

#include "platform/escapes.h"

namespace zolvo {

void AppendTranscriptLine(std::string_view cells, const OutputCharset &charset, std::string &out) {
  size_t end = cells.size();
  while (end > 0 && (cells[end - 1] == ' ' || cells[end - 1] == 0))
    --end;
  AppendInCharset(charset, cells.substr(0, end), out);
  out += '\n';
}

void AppendTranscriptRows(const TextScreen &screen, int lastRow, const OutputCharset &charset,
                          std::string &out) {
  for (int r = 1; r <= lastRow; ++r)
    AppendTranscriptLine(
        std::string_view(reinterpret_cast<const char *>(screen.cells[r - 1]), kScreenColumns), charset, out);
}

std::string TerminalScreenUpdate(TextScreen &screen, const OutputCharset &charset, int rows, int columns,
                                 bool redrawAll) {
  std::string out;
  if (redrawAll) {
    out = kClearScreen;
    MarkScreenChanged(screen);
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    if (!screen.rowDirty[r - 1])
      continue;
    screen.rowDirty[r - 1] = false;
    if (r > rows)
      continue;
    AppendCursorTo(out, r, 1);
    AppendInCharset(
        charset,
        std::string_view(reinterpret_cast<const char *>(screen.cells[r - 1]), static_cast<size_t>(columns)),
        out);
  }
  if (screen.cursorDirty || !out.empty()) {
    AppendCursorTo(out, screen.row < rows ? screen.row : rows,
                   screen.column < columns ? screen.column : columns);
    screen.cursorDirty = false;
  }
  return out;
}

} // namespace zolvo
