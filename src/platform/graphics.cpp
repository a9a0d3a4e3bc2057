#include "platform/graphics.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/fd_write.h"
#include "platform/terminal_size.h"

namespace zolvo {
namespace {

using Clock = std::chrono::steady_clock;

void ForgetShownCells(GraphicsScreen &screen) { screen.shown.columns = screen.shown.rows = 0; }

} // namespace

void SetGraphicsMode(GraphicsScreen &screen) {
  std::memset(screen.pixels, 0, sizeof screen.pixels);
  screen.active = true;
  screen.dirty = true;
  ForgetShownCells(screen);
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
    ForgetShownCells(s);
  }
  // A hint keeps the last row for itself.
  const CellLayout layout =
      LayOutCells(kGraphicsWidth, kGraphicsHeight, TerminalSize(s.fd), s.hint.empty() ? 0 : 1);
  const PixelWindow window{&s.pixels[0][0], kGraphicsWidth, kGraphicsHeight, kGraphicsWidth};
  const std::string out =
      RenderCells(window, layout, s.dirty, s.shown, s.hint, s.console ? &s.console->charset : nullptr);
  if (out.empty())
    return;
  if (s.mouse) {
    s.mouse->gridColumns = layout.needColumns;
    s.mouse->gridRows = layout.needRows;
  }
  WriteAll(s.fd, out.data(), out.size());
  s.dirty = false;
  s.lastFrame = now;
}

bool GraphicsTerminalSize(const GraphicsScreen &s, int &columns, int &rows) {
  if (s.fd < 0)
    return false;
  const TerminalCells cells = TerminalSize(s.fd);
  columns = cells.columns;
  rows = cells.rows;
  return true;
}

void PresentOverview(GraphicsScreen &s, const uint8_t *cells, int cellColumns, int cellRows) {
  s.overview = true;
  if (s.fd < 0 || !s.active)
    return;
  const std::string out = RenderBrailleCells(cells, cellColumns, cellRows, TerminalSize(s.fd), s.hint,
                                             s.console ? &s.console->charset : nullptr);
  WriteAll(s.fd, out.data(), out.size());
  ForgetShownCells(s); // the frame is sent whole when it comes back
}

void LeaveOverview(GraphicsScreen &s) {
  s.overview = false;
  ForgetShownCells(s);
  s.dirty = true;
}

} // namespace zolvo
