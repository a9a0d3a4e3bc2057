#include "finishing/preview.h"

#include <array>
#include <cmath>
#include <cstring>

#include "finishing/overview.h"
#include "platform/cp866.h"
#include "platform/pause.h"

namespace zolvo {
namespace {

constexpr uint8_t kInkColour = 1;
constexpr uint8_t kPaperColour = 15;
constexpr int16_t kMouseColumnLimit = 450;

uint8_t WindowByte(const Canvas &canvas, int column, int y) {
  if (column < 1 || column > kCanvasSize / 8 || y < 1 || y > kCanvasSize)
    return 0; // outside the canvas: paper
  return CanvasByte(canvas, column - 1, y);
}

void Redraw(Devices &d, const Canvas &canvas, PreviewOrigin origin) {
  RenderViewport(d.graphics, canvas, origin);
  ClockTick(d.keyboard);
}

// Shows the frame and waits for the next pass (terminal: the rest of the
// frame interval).
void EndPass(Devices &d, bool acted) {
  if (d.keyboard.source == KeySource::Script) {
    if (!acted)
      IdleWait(d.keyboard, 0);
    return;
  }
  PresentGraphics(d.graphics, true);
  if (acted || d.keyboard.down)
    SleepMilliseconds(kFrameIntervalMs);
  else
    IdleWait(d.keyboard, 100);
}

void LeavePreview(Devices &d) {
  MouseRelease(d.mouse);
  LeaveGraphicsMode(d.graphics);
  SetTextMode(d.console);
}

} // namespace

void RenderViewport(GraphicsScreen &screen, const Canvas &canvas, PreviewOrigin origin) {
  static const ByteExpansion kColours = ExpandBytes(kInkColour, kPaperColour);
  uint8_t row[kGraphicsWidth];
  for (int y = origin.row; y <= origin.row + kGraphicsHeight - 1; ++y) {
    for (int c = origin.column; c <= origin.column + kGraphicsWidth / 8 - 1; ++c)
      std::memcpy(row + 8 * (c - origin.column), kColours[WindowByte(canvas, c, y)].data(), 8);
    PutScreenPixels(screen, 0, y - origin.row, row, kGraphicsWidth);
  }
}

int16_t RowOriginOfMouse(int16_t y) { return static_cast<int16_t>(std::lround(y * 2.84 + 1)); }

bool PreviewMouseStep(Mouse &mouse, PreviewMemory &memory, PreviewOrigin &origin) {
  const int16_t lastX = memory.mouseX, lastY = memory.mouseY;
  MouseGetPosition(mouse, memory.mouseX, memory.mouseY);
  if (memory.mouseX == lastX && memory.mouseY == lastY)
    return false;
  if (memory.mouseX > kMouseColumnLimit)
    memory.mouseX = kMouseColumnLimit;
  MouseSetPosition(mouse, memory.mouseX, memory.mouseY);
  origin.column = static_cast<int16_t>(memory.mouseX / 8 + 1);
  origin.row = RowOriginOfMouse(memory.mouseY);
  return true;
}

namespace {

// The whole seal at the terminal's size (80 x 25 without a terminal), the
// last row left to the hint.
void ShowOverview(Devices &d, const Canvas &canvas, int &columns, int &rows) {
  if (!GraphicsTerminalSize(d.graphics, columns, rows)) {
    columns = kScreenColumns;
    rows = kScreenRows;
  }
  const OverviewPicture picture = OverviewOfCanvas(canvas, columns, rows - 1);
  d.graphics.hint = std::string("Вся печать. O - окно 320x200, Esc - выход"_cp866);
  PresentOverview(d.graphics, picture.cells.data(), picture.columns, picture.rows);
}

void ShowWindow(Devices &d) {
  d.graphics.hint = std::string("O - вся печать, Esc - выход, стрелки и мышь - сдвиг"_cp866);
  LeaveOverview(d.graphics);
}

} // namespace

void ShowPreview(Devices &d, const Canvas &canvas, PreviewMemory &memory) {
  Keyboard &kb = d.keyboard;
  PresentNow(d.console);
  SetGraphicsMode(d.graphics);
  ShowWindow(d);
  bool overview = false, overviewKeyDown = false;
  int overviewColumns = 0, overviewRows = 0;
  PreviewOrigin origin;
  Redraw(d, canvas, origin);
  MouseReset(d.mouse);
  MouseSetPosition(d.mouse, origin.column, origin.row);
  SetDeclineKey(kb, kKeyEsc);
  for (;;) {
    bool acted = false;
    if (PreviewMouseStep(d.mouse, memory, origin)) {
      Redraw(d, canvas, origin);
      acted = true;
    }
    FlushKeyboard(kb);
    if (ScanCodeLatch(kb) == kKeyUp) {
      if (origin.row > 8)
        origin.row = static_cast<int16_t>(origin.row - 8);
      Redraw(d, canvas, origin);
      acted = true;
    }
    if (ScanCodeLatch(kb) == kKeyDown) {
      if (origin.row < kRowOriginLimit)
        origin.row = static_cast<int16_t>(origin.row + 8);
      Redraw(d, canvas, origin);
      acted = true;
    }
    if (ScanCodeLatch(kb) == kKeyLeft) {
      if (origin.column > 1)
        --origin.column;
      Redraw(d, canvas, origin);
      acted = true;
    }
    if (ScanCodeLatch(kb) == kKeyRight) {
      if (origin.column < kMaxColumnOrigin)
        ++origin.column;
      Redraw(d, canvas, origin);
      acted = true;
    }
    // O shows the whole seal or the window again, once a press.
    if (ScanCodeLatch(kb) == kKeyO) {
      if (!overviewKeyDown) {
        overview = !overview;
        if (overview)
          ShowOverview(d, canvas, overviewColumns, overviewRows);
        else
          ShowWindow(d);
        acted = true;
      }
      overviewKeyDown = true;
    } else {
      overviewKeyDown = false;
    }
    if (ScanCodeLatch(kb) == kKeyEsc) {
      memory.lastOrigin = origin;
      memory.lastOverview = overview;
      ShowWindow(d);
      d.graphics.hint.clear();
      LeavePreview(d);
      return;
    }
    int columns, rows;
    if (overview && GraphicsTerminalSize(d.graphics, columns, rows) &&
        (columns != overviewColumns || rows != overviewRows))
      ShowOverview(d, canvas, overviewColumns, overviewRows);
    EndPass(d, acted);
  }
}

} // namespace zolvo
