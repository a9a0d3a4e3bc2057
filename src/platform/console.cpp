#include "platform/console.h"

#include "platform/fd_write.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zolvo {
namespace {

constexpr auto kRefreshInterval = std::chrono::milliseconds(8);

// How the PC shows the bytes 0x00..0x1F and 0x7F; a terminal must never get
// them as control characters.
const char *const kControlGlyphs[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                        "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                        "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
const char *const kDeleteGlyph = "⌂";

bool IsUtf8(const char *charset) {
  return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

bool IsCp866(const char *charset) {
  return strcasecmp(charset, "CP866") == 0 || strcasecmp(charset, "IBM866") == 0 ||
         strcasecmp(charset, "866") == 0 || strcasecmp(charset, "CSIBM866") == 0;
}

// The locale's codeset, with C/POSIX taken as UTF-8 (a modern terminal's
// default).
std::string LocaleCharset() {
  const char *old = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = old ? old : "C";
  std::setlocale(LC_CTYPE, "");
  std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || strcasecmp(codeset.c_str(), "ASCII") == 0)
    return "UTF-8";
  return codeset;
}

void SetGlyph(Console &c, int byte, const char *text, size_t size) {
  if (size > sizeof c.glyphs[0])
    size = 1, text = "?";
  std::memcpy(c.glyphs[byte], text, size);
  c.glyphLength[byte] = static_cast<uint8_t>(size);
}

void BuildGlyphs(Console &c, const std::string &charset) {
  const bool raw = IsCp866(charset.c_str());
  iconv_t cd = raw ? reinterpret_cast<iconv_t>(-1) : iconv_open(charset.c_str(), "CP866");
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20 || b == 0x7F) {
      const char *g = b == 0x7F ? kDeleteGlyph : kControlGlyphs[b];
      if (IsUtf8(charset.c_str()))
        SetGlyph(c, b, g, std::strlen(g));
      else
        SetGlyph(c, b, b == 0 ? " " : "?", 1);
      continue;
    }
    char in = static_cast<char>(b);
    if (raw || b < 0x80) {
      SetGlyph(c, b, &in, 1);
      continue;
    }
    char out[8];
    char *ip = &in, *op = out;
    size_t il = 1, ol = sizeof out;
    if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1))
      SetGlyph(c, b, out, sizeof out - ol);
    else
      SetGlyph(c, b, "?", 1);
  }
  if (cd != reinterpret_cast<iconv_t>(-1))
    iconv_close(cd);
}

std::string RowText(const Console &c, int row, int width) {
  std::string out;
  int end = width;
  while (end > 0 && (c.screen.cells[row - 1][end - 1] == ' ' || c.screen.cells[row - 1][end - 1] == 0))
    --end;
  for (int i = 0; i < end; ++i) {
    uint8_t b = c.screen.cells[row - 1][i];
    out.append(c.glyphs[b], c.glyphLength[b]);
  }
  return out;
}

void EmitTranscriptRows(Console &c, int last) {
  std::string out;
  for (int r = 1; r <= last; ++r) {
    out += RowText(c, r, kScreenColumns);
    out += '\n';
  }
  if (c.config.capture)
    *c.config.capture += out;
  else
    WriteAll(c.config.fd, out.data(), out.size());
}

int LastUsedRow(const Console &c) {
  for (int r = kScreenRows; r >= 1; --r)
    for (int i = 0; i < kScreenColumns; ++i)
      if (c.screen.cells[r - 1][i] != ' ' && c.screen.cells[r - 1][i] != 0)
        return r;
  return 0;
}

void TerminalSize(const Console &c, int &rows, int &cols) {
  rows = kScreenRows;
  cols = kScreenColumns;
  winsize ws{};
  if (ioctl(c.config.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row < kScreenRows ? ws.ws_row : kScreenRows;
    cols = ws.ws_col < kScreenColumns ? ws.ws_col : kScreenColumns;
  }
}

void MarkAllDirty(Console &c) {
  for (bool &d : c.rowDirty)
    d = true;
  c.cursorDirty = true;
}

void ScrollUp(Console &c) {
  if (c.config.sink == ScreenSink::Transcript)
    EmitTranscriptRows(c, 1);
  std::memmove(c.screen.cells[0], c.screen.cells[1], sizeof c.screen.cells[0] * (kScreenRows - 1));
  std::memset(c.screen.cells[kScreenRows - 1], ' ', kScreenColumns);
  MarkAllDirty(c);
}

void NextRow(Console &c) {
  if (c.screen.row == kScreenRows)
    ScrollUp(c);
  else
    ++c.screen.row;
}

} // namespace

void OpenConsole(Console &console, const ConsoleConfig &config) {
  console.config = config;
  std::memset(console.screen.cells, ' ', sizeof console.screen.cells);
  console.screen.column = 1;
  console.screen.row = 1;
  std::string charset = config.charset ? config.charset : LocaleCharset();
  BuildGlyphs(console, charset);
  for (bool &d : console.rowDirty)
    d = false;
  console.cursorDirty = false;
  console.redrawAll = 0;
  console.covered = false;
  console.lastPresent = {};
  console.open = true;
}

void CloseConsole(Console &console) {
  if (!console.open)
    return;
  if (console.config.sink == ScreenSink::Transcript) {
    int last = LastUsedRow(console);
    EmitTranscriptRows(console, last);
  } else {
    PresentNow(console);
    // Leave the shell's prompt below the text, never inside it.
    int rows, cols;
    TerminalSize(console, rows, cols);
    int row = console.screen.column == 1 ? console.screen.row : console.screen.row + 1;
    std::string out;
    if (row > rows) {
      out = "\r\n";
    } else {
      out = "\x1b[" + std::to_string(row) + ";1H";
    }
    WriteAll(console.config.fd, out.data(), out.size());
  }
  console.open = false;
}

void SetTextMode(Console &console) {
  if (console.config.sink == ScreenSink::Transcript) {
    int last = LastUsedRow(console);
    if (last > 0)
      EmitTranscriptRows(console, last);
  } else {
    WriteAll(console.config.fd, "\x1b[0m\x1b[H\x1b[2J", 11);
  }
  std::memset(console.screen.cells, ' ', sizeof console.screen.cells);
  console.screen.column = 1;
  console.screen.row = 1;
  for (bool &d : console.rowDirty)
    d = false;
  console.cursorDirty = true;
}

void GotoXY(Console &console, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows)
    return; // the BIOS ignores a position off the screen
  console.screen.column = column;
  console.screen.row = row;
  console.cursorDirty = true;
}

int WhereX(const Console &console) { return console.screen.column; }
int WhereY(const Console &console) { return console.screen.row; }

void Write(Console &console, std::string_view cp866) {
  TextScreen &s = console.screen;
  for (char ch : cp866) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b == '\r') {
      s.column = 1;
    } else if (b == '\n') {
      NextRow(console);
    } else {
      s.cells[s.row - 1][s.column - 1] = b;
      console.rowDirty[s.row - 1] = true;
      if (++s.column > kScreenColumns) {
        s.column = 1;
        NextRow(console);
      }
    }
  }
  console.cursorDirty = true;
}

void WriteLine(Console &console, std::string_view cp866) {
  Write(console, cp866);
  Write(console, "\r\n");
}

void WriteNumber(Console &console, long value) { Write(console, std::to_string(value)); }

void WritePercent(Console &console, int column, int row, long value) {
  GotoXY(console, column, row);
  WriteNumber(console, value);
  Write(console, "%");
  if (console.config.percentRows)
    console.config.percentRows->push_back(ScreenRow(console, row));
  Present(console);
}

void Present(Console &console) {
  if (console.config.sink != ScreenSink::Terminal)
    return;
  auto now = std::chrono::steady_clock::now();
  if (now - console.lastPresent < kRefreshInterval)
    return;
  PresentNow(console);
}

void PresentNow(Console &console) {
  if (console.config.sink != ScreenSink::Terminal)
    return;
  int rows, cols;
  TerminalSize(console, rows, cols);
  std::string out;
  if (console.redrawAll && !console.covered) {
    console.redrawAll = 0;
    out = "\x1b[0m\x1b[H\x1b[2J";
    MarkAllDirty(console);
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    if (!console.rowDirty[r - 1])
      continue;
    console.rowDirty[r - 1] = false;
    if (r > rows)
      continue;
    out += "\x1b[" + std::to_string(r) + ";1H";
    for (int i = 0; i < cols; ++i) {
      uint8_t b = console.screen.cells[r - 1][i];
      out.append(console.glyphs[b], console.glyphLength[b]);
    }
  }
  if (console.cursorDirty || !out.empty()) {
    int row = console.screen.row < rows ? console.screen.row : rows;
    int col = console.screen.column < cols ? console.screen.column : cols;
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    console.cursorDirty = false;
  }
  if (!out.empty())
    WriteAll(console.config.fd, out.data(), out.size());
  console.lastPresent = std::chrono::steady_clock::now();
}

void RequestRedraw(Console &console) { console.redrawAll = 1; }

void RedrawConsoleHook(void *data) {
  Console &console = *static_cast<Console *>(data);
  const pid_t group = tcgetpgrp(console.config.fd);
  if (group < 0 || group == getpgrp())
    RequestRedraw(console);
}

std::string ScreenRow(const Console &console, int row) {
  std::string out;
  if (row < 1 || row > kScreenRows)
    return out;
  int end = kScreenColumns;
  while (end > 0 && console.screen.cells[row - 1][end - 1] == ' ')
    --end;
  out.assign(reinterpret_cast<const char *>(console.screen.cells[row - 1]), end);
  return out;
}

std::string ToOutputCharset(const Console &console, std::string_view cp866) {
  std::string out;
  for (char ch : cp866) {
    uint8_t b = static_cast<uint8_t>(ch);
    out.append(console.glyphs[b], console.glyphLength[b]);
  }
  return out;
}

} // namespace zolvo
