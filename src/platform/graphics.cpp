#include "platform/graphics.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/cp866.h"
#include "platform/fd_write.h"

namespace zolvo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kNothingSent = 0xFFFF;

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

// Braille dot bits of the 2 x 4 pixels at (x, y).
uint16_t BrailleCell(const GraphicsScreen &s, int x, int y) {
  static constexpr uint8_t kDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  uint16_t bits = 0;
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      if (IsInk(s.pixels[y + dy][x + dx]))
        bits |= kDot[dy][dx];
  return bits;
}

void AppendBraille(std::string &out, uint16_t bits) {
  const unsigned cp = 0x2800 + bits;
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

void AppendNumber(std::string &out, int n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

void AppendPosition(std::string &out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

void TerminalSize(int fd, int &rows, int &columns) {
  rows = 25;
  columns = 80;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
}

std::string SizeMessage(int needColumns, int needRows, int columns, int rows) {
  std::string text("Видна часть: нужно окно "_cp866);
  text += std::to_string(needColumns) + "x" + std::to_string(needRows);
  text += ", сейчас "_cp866;
  text += std::to_string(columns) + "x" + std::to_string(rows) + ".";
  return text;
}

} // namespace

void SetGraphicsMode(GraphicsScreen &screen) {
  std::memset(screen.pixels, 0, sizeof screen.pixels);
  screen.active = true;
  screen.dirty = true;
  screen.sentColumns = screen.sentRows = 0;
  if (screen.fd >= 0 && screen.terminal)
    SetAltScreen(*screen.terminal, true);
  if (screen.fd >= 0 && screen.console)
    screen.console->covered = true;
}

void LeaveGraphicsMode(GraphicsScreen &screen) {
  screen.active = false;
  if (screen.fd >= 0 && screen.terminal)
    SetAltScreen(*screen.terminal, false);
  if (screen.console)
    screen.console->covered = false;
}

void PutScreenPixel(GraphicsScreen &screen, int x, int y, uint8_t colour) {
  if (x < 0 || x >= kGraphicsWidth || y < 0 || y >= kGraphicsHeight)
    return;
  screen.pixels[y][x] = colour;
  screen.dirty = true;
}

void PutScreenPixels(GraphicsScreen &screen, int x, int y, const uint8_t *colours, int count) {
  if (y < 0 || y >= kGraphicsHeight)
    return;
  const int first = std::max(x, 0), last = std::min(x + count, kGraphicsWidth);
  if (first >= last)
    return;
  std::memcpy(&screen.pixels[y][first], colours + (first - x), static_cast<size_t>(last - first));
  screen.dirty = true;
}

void PresentGraphics(GraphicsScreen &s, bool force) {
  if (s.fd < 0 || !s.active || s.overview)
    return;
  const auto now = Clock::now();
  if (!force && now - s.lastFrame < std::chrono::milliseconds(kFrameIntervalMs))
    return;
  if (s.terminal && s.terminal->resumes != s.seenResumes) {
    s.seenResumes = s.terminal->resumes;
    s.sentColumns = s.sentRows = 0;
  }
  int rows, columns;
  TerminalSize(s.fd, rows, columns);
  // A hint keeps the last row for itself.
  const int hintRows = s.hint.empty() ? 0 : 1;
  const bool half = columns >= 320 && rows >= 100 + hintRows;
  const int needColumns = half ? 320 : 160, needRows = half ? 100 : 50;
  const bool small = columns < needColumns || rows < needRows + hintRows;
  const int showColumns = std::min(columns, needColumns);
  const int showRows = std::min(small || hintRows ? rows - 1 : rows, needRows);
  const bool full = showColumns != s.sentColumns || showRows != s.sentRows || half != s.sentHalfBlocks;
  if (!full && !s.dirty)
    return;
  if (s.mouse) {
    s.mouse->gridColumns = needColumns;
    s.mouse->gridRows = needRows;
  }
  std::string out;
  out.reserve(1 << 16);
  if (full) {
    out += "\x1b[0m\x1b[2J";
    for (auto &row : s.sent)
      std::fill(std::begin(row), std::end(row), kNothingSent);
  }
  out += half ? "\x1b[0m" : "\x1b[38;5;19;48;5;231m";
  int fg = -1, bg = -1;
  for (int r = 0; r < showRows; ++r) {
    bool placed = false;
    for (int c = 0; c < showColumns; ++c) {
      uint16_t key;
      if (half) {
        const uint8_t top = s.pixels[2 * r][c], bottom = s.pixels[2 * r + 1][c];
        key = static_cast<uint16_t>(0x8000 | (top << 8) | bottom);
      } else {
        key = BrailleCell(s, 2 * c, 4 * r);
      }
      if (s.sent[r][c] == key) {
        placed = false;
        continue;
      }
      s.sent[r][c] = key;
      if (!placed)
        AppendPosition(out, r + 1, c + 1);
      placed = true;
      if (half) {
        const int top = TerminalColour(static_cast<uint8_t>((key >> 8) & 0x7F));
        const int bottom = TerminalColour(static_cast<uint8_t>(key & 0xFF));
        if (top != fg || bottom != bg) {
          out += "\x1b[38;5;";
          AppendNumber(out, top);
          out += ";48;5;";
          AppendNumber(out, bottom);
          out += 'm';
          fg = top;
          bg = bottom;
        }
        out += "\xE2\x96\x80"; // upper half block
      } else {
        AppendBraille(out, key);
      }
    }
  }
  if ((small || hintRows) && full) {
    out += "\x1b[0m";
    AppendPosition(out, rows, 1);
    std::string line;
    if (small)
      line = " " + SizeMessage(needColumns, needRows + hintRows, columns, rows);
    if (!s.hint.empty())
      line += (line.empty() ? " " : "  ") + s.hint;
    line.resize(std::min<size_t>(line.size(), static_cast<size_t>(columns)));
    out += s.console ? ToOutputCharset(*s.console, line) : line;
    out += "\x1b[K";
  }
  out += "\x1b[0m";
  WriteAll(s.fd, out.data(), out.size());
  s.sentColumns = showColumns;
  s.sentRows = showRows;
  s.sentHalfBlocks = half;
  s.dirty = false;
  s.lastFrame = now;
}

bool GraphicsTerminalSize(const GraphicsScreen &s, int &columns, int &rows) {
  if (s.fd < 0)
    return false;
  TerminalSize(s.fd, rows, columns);
  return true;
}

void PresentOverview(GraphicsScreen &s, const uint8_t *cells, int cellColumns, int cellRows) {
  s.overview = true;
  if (s.fd < 0 || !s.active)
    return;
  int rows, columns;
  TerminalSize(s.fd, rows, columns);
  std::string out = "\x1b[0m\x1b[2J\x1b[38;5;19;48;5;231m";
  const int left = std::max(0, (columns - cellColumns) / 2);
  for (int r = 0; r < cellRows && r < rows - 1; ++r) {
    AppendPosition(out, r + 1, left + 1);
    for (int c = 0; c < cellColumns && left + c < columns; ++c)
      AppendBraille(out, cells[r * cellColumns + c]);
  }
  out += "\x1b[0m";
  if (!s.hint.empty()) {
    AppendPosition(out, rows, 1);
    std::string line = " " + s.hint;
    line.resize(std::min<size_t>(line.size(), static_cast<size_t>(columns)));
    out += s.console ? ToOutputCharset(*s.console, line) : line;
    out += "\x1b[K";
  }
  WriteAll(s.fd, out.data(), out.size());
  s.sentColumns = s.sentRows = 0; // the frame is sent whole when it comes back
}

void LeaveOverview(GraphicsScreen &s) {
  s.overview = false;
  s.sentColumns = s.sentRows = 0;
  s.dirty = true;
}

} // namespace zolvo
