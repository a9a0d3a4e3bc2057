// The preview window: what it shows, and where keys and the mouse move it.
#include <gtest/gtest.h>

#include <string>

#include "finishing/preview.h"
#include "scripted.h"
#include "support.h"

namespace zolvo {
namespace {

// A canvas whose pixel (x, y) is ink exactly where (x * 7 + y * 3) % 5 == 0.
Canvas Pattern() {
  Canvas c;
  // Rows count from 1 and columns from 0. A window one column off changes the sum by 8 * 7 = 56,
  // which is 1 modulo 5, and one 8 rows off by 24, which is 4 modulo 5, so either slip shows as a
  // mismatch.
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x)
      if ((x * 7 + y * 3) % 5 == 0)
        SetPixel(c, static_cast<int16_t>(x), static_cast<int16_t>(y));
  return c;
}

// Gives the screen colour expected for a canvas pixel: 1 for ink, 15 for paper. Positions past
// column 767 or row 768 count as paper, so a window may run over the right and bottom edges.
uint8_t Expected(int x, int y) {
  if (x > 767 || y > 768)
    return 15;
  return (x * 7 + y * 3) % 5 == 0 ? 1 : 15;
}

// True when the screen shows the window of origin (column, row).
bool ShowsWindow(const GraphicsScreen &s, int column, int row) {
  // An origin column stands for 8 canvas pixels and an origin row for one, both counted from 1:
  // origin (57, 569) puts canvas pixel (448, 569) at the top left.
  for (int sy = 0; sy < kGraphicsHeight; ++sy)
    for (int sx = 0; sx < kGraphicsWidth; ++sx)
      if (s.pixels[sy][sx] != Expected(8 * (column - 1) + sx, row + sy))
        return false;
  return true;
}

TEST(RenderViewport, OneScreenPixelPerCanvasPixel) {
  const Canvas canvas = Pattern();
  auto screen = std::make_unique<GraphicsScreen>();
  const PreviewOrigin origins[] = {{1, 1}, {57, 569}, {20, 300}, {57, 571}};
  for (const PreviewOrigin o : origins) {
    RenderViewport(*screen, canvas, o);
    EXPECT_TRUE(ShowsWindow(*screen, o.column, o.row)) << o.column << "," << o.row;
  }
}

TEST(PreviewMouse, RowOrigins) {
  const std::pair<int16_t, int16_t> cases[] = {{0, 1}, {1, 4}, {100, 285}, {199, 566}};
  for (const auto &[y, row] : cases)
    EXPECT_EQ(RowOriginOfMouse(y), row) << y;
}

struct MouseCase {
  int16_t x, y;
  int16_t column, row, keptX;
};

TEST(PreviewMouse, StepsFromPointerMoves) {
  // The columns fit x / 8 + 1, held at 57: 447 gives 56 and 448 gives 57. From 600 and 639 the
  // pointer comes back at 450.
  const MouseCase cases[] = {{600, 100, 57, 285, 450},
                             {448, 0, 57, 1, 448},
                             {447, 199, 56, 566, 447},
                             {0, 1, 1, 4, 0},
                             {639, 50, 57, 143, 450}};
  for (const MouseCase &c : cases) {
    Mouse mouse;
    mouse.available = true;
    MouseReset(mouse);
    mouse.x = c.x;
    mouse.y = c.y;
    PreviewMemory memory;
    // No case puts the pointer at (3, 3), so the first step sees a move in each of them.
    memory.mouseX = memory.mouseY = 3;
    PreviewOrigin origin;
    ASSERT_TRUE(PreviewMouseStep(mouse, memory, origin));
    EXPECT_EQ(origin.column, c.column) << c.x;
    EXPECT_EQ(origin.row, c.row) << c.y;
    EXPECT_EQ(memory.mouseX, c.keptX);
    EXPECT_EQ(mouse.x, c.keptX); // the pointer was put back
    // The memory must hold the position the pointer was put back to, not the one first read, or
    // the correction itself would count as a move.
    EXPECT_FALSE(PreviewMouseStep(mouse, memory, origin)) << "no move, no step";
  }
  Mouse absent;
  PreviewMemory memory;
  PreviewOrigin origin;
  EXPECT_FALSE(PreviewMouseStep(absent, memory, origin));
}

// A preview driven by a key script.
struct ScriptedPreview : test::ScriptedDevices {
  PreviewMemory memory;
  Canvas canvas = Pattern();
  // ShowPreview runs to its end inside the constructor, so the script has to close it, by Esc or
  // by running out; the tests then look at what it left behind.
  explicit ScriptedPreview(const std::string &script) : ScriptedDevices(script) {
    Write(console, "text before");
    ShowPreview(devices, canvas, memory);
  }
};

std::string Repeat(const std::string &key, int times) {
  std::string s;
  for (int i = 0; i < times; ++i)
    s += key;
  return s;
}

// The arrow keys begin with the same byte as Esc, so a lone Esc has to be told from the start of
// an arrow.
const std::string kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D", kEsc = "\x1b";

struct KeyCase {
  const char *name;
  std::string script;
  int16_t column, row;
};

TEST(ShowPreview, KeySteps) {
  // Down moves 8 rows and Right one column. After 71 steps Down is at 1 + 71 * 8 = 569, and the
  // rest of the 80 change nothing.
  const KeyCase cases[] = {
      {"Esc at once", kEsc, 1, 1},
      {"end of input closes it", "", 1, 1},
      {"one tap, one step", kDown + kEsc, 1, 9},
      {"Down stops at 569", Repeat(kDown, 80) + kEsc, 1, 569},
      {"Up at the top stays", kUp + kUp + kEsc, 1, 1},
      {"Up by 8", Repeat(kDown, 3) + kUp + kEsc, 1, 17},
      {"Right stops at 57", Repeat(kRight, 70) + kEsc, 57, 1},
      {"Left at 1 stays", kLeft + kRight + kRight + kLeft + kEsc, 2, 1},
      {"other keys are wasted", "Y N 1 " + kRight + " U" + kEsc, 2, 1},
  };
  for (const KeyCase &c : cases) {
    ScriptedPreview p(c.script);
    EXPECT_EQ(p.memory.lastOrigin.column, c.column) << c.name;
    EXPECT_EQ(p.memory.lastOrigin.row, c.row) << c.name;
    EXPECT_TRUE(ShowsWindow(*p.graphics, c.column, c.row)) << c.name;
  }
}

TEST(ShowPreview, OTogglesTheWholeSealAndTheKeysStillPan) {
  const struct {
    std::string script;
    bool overview;
    int16_t row;
  } cases[] = {
      {"o" + kEsc, true, 1},
      {"o" + kDown + kDown + "o" + kEsc, false, 17},
      {"o" + kDown + "o o" + kEsc, true, 9},
  };
  for (const auto &c : cases) {
    ScriptedPreview p(c.script);
    EXPECT_EQ(p.memory.lastOverview, c.overview) << c.script;
    EXPECT_EQ(p.memory.lastOrigin.row, c.row) << c.script;
    // The graphics pixels hold the panned window even when the script ends with the overview on.
    EXPECT_TRUE(ShowsWindow(*p.graphics, 1, c.row)) << c.script;
  }
}

TEST(ShowPreview, ReturnsToAClearedTextScreen) {
  ScriptedPreview p(kRight + kEsc);
  EXPECT_EQ(ScreenRow(p.console, 1), "");
  EXPECT_EQ(WhereX(p.console), 1);
  EXPECT_EQ(WhereY(p.console), 1);
  EXPECT_FALSE(p.graphics->active);
}

} // namespace
} // namespace zolvo
