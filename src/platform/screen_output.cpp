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

void AppendTranscriptRows(const TextScreen &screen, int firstRow, int lastRow, const OutputCharset &charset,
                          std::string &out) {
  for (int r = firstRow; r <= lastRow; ++r)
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

namespace {

// A row as code page 866 text, trailing blanks and NUL bytes trimmed.
std::string Trimmed(std::string_view cells) {
  size_t end = cells.size();
  while (end > 0 && (cells[end - 1] == ' ' || cells[end - 1] == 0))
    --end;
  return std::string(cells.substr(0, end));
}

// The open row brought to text in place: what was added when it only grew
// (a row wider than the terminal has wrapped, and a carriage return would
// go back only to its last part), else drawn again from its start.
void AppendInPlace(const std::string &text, std::string &shown, const OutputCharset &charset,
                   std::string &out) {
  if (text.size() >= shown.size() && text.compare(0, shown.size(), shown) == 0) {
    AppendInCharset(charset, std::string_view(text).substr(shown.size()), out);
  } else {
    out += '\r';
    AppendInCharset(charset, text, out);
    out += kEraseToLineEnd;
  }
  shown = text;
}

// A row ended: it goes out whole, over what the terminal shows of it.
void AppendWholeLine(std::string_view cells, const OutputCharset &charset, std::string &shown,
                     std::string &out) {
  AppendInPlace(Trimmed(cells), shown, charset, out);
  out += "\r\n";
  shown.clear();
}

} // namespace

std::string LineFormUpdate(const TextScreen &screen, const OutputCharset &charset, int &sent,
                           std::string &shown) {
  std::string out;
  // The row still open: the cursor's, or, when the cursor waits at the start
  // of an empty row, the one just ended (a stage writes its percentage
  // behind a heading ended by a line break; a question waits there).
  int live = screen.row;
  if (screen.column == 1 && live > 1 && ScreenRowText(screen, live).empty())
    --live;
  for (int r = sent + 1; r < live; ++r) {
    AppendWholeLine(std::string_view(reinterpret_cast<const char *>(screen.cells[r - 1]), kScreenColumns),
                    charset, shown, out);
    sent = r;
  }
  if (live == sent + 1)
    AppendInPlace(ScreenRowText(screen, live), shown, charset, out);
  // Otherwise the open row went out already.
  return out;
}

std::string TranscriptRowsAtOnce(const TextScreen &screen, const OutputCharset &charset, int &sent) {
  std::string out;
  if (screen.row - 1 > sent) {
    AppendTranscriptRows(screen, sent + 1, screen.row - 1, charset, out);
    sent = screen.row - 1;
  }
  return out;
}

std::string LineFormScrolled(std::string_view scrolledOff, const OutputCharset &charset, int &sent,
                             std::string &shown) {
  std::string out;
  for (size_t at = 0; at < scrolledOff.size(); at += kScreenColumns) {
    if (sent > 0) {
      --sent; // went out before
      continue;
    }
    AppendWholeLine(scrolledOff.substr(at, kScreenColumns), charset, shown, out);
  }
  return out;
}

std::string LineFormFinish(const TextScreen &screen, const OutputCharset &charset, int &sent,
                           std::string &shown) {
  std::string out;
  for (int r = sent + 1; r <= LastUsedRow(screen); ++r)
    AppendWholeLine(std::string_view(reinterpret_cast<const char *>(screen.cells[r - 1]), kScreenColumns),
                    charset, shown, out);
  sent = 0;
  shown.clear();
  return out;
}

} // namespace zolvo
