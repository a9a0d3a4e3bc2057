#include "finishing/effects.h"

#include <cmath>
#include <cstdlib>

#include "platform/cp866.h"

namespace zolvo {
namespace {

constexpr int kPatternCount = 10;

int EvenCoordinate(RandomSource &random) { return static_cast<int>(Random(random, kCanvasSize)); }

// From a towards the nearer edge of its axis.
int TowardsEdge(RandomSource &random, int a) {
  if (a < kCanvasSize / 2)
    return static_cast<int>(Random(random, static_cast<uint32_t>(a)));
  return a + static_cast<int>(Random(random, static_cast<uint32_t>(kCanvasSize - a)));
}

void PrintMenu(Console &console) {
  WriteLine(console, "Введите один из способов эффекта:"_cp866);
  WriteLine(console, "1. С верху вниз"_cp866);
  WriteLine(console, "2. С низу вверх"_cp866);
  WriteLine(console, "3. С права на лево"_cp866);
  WriteLine(console, "4. С лева на право"_cp866);
  WriteLine(console, "5. С правого верхнива угла на левый нижний угол"_cp866);
  WriteLine(console, "6. С левого верхнива угла на на правый нижний угол"_cp866);
  WriteLine(console, "7. С правого нижнего угла на левый верхний угол"_cp866);
  WriteLine(console, "8. С левого нижнего угла на на правый верхний угол"_cp866);
  WriteLine(console, "9. От центра"_cp866);
  WriteLine(console, "0. К центру"_cp866);
}

} // namespace

int SideSkew(RandomSource &random) {
  return 3 * static_cast<int>(std::round(std::sqrt(static_cast<double>(Random(random, 65535))) + 1));
}

int CornerSkew(RandomSource &random) {
  return 3 * static_cast<int>(std::round(std::sqrt(static_cast<double>(Random(random, 65535)))));
}

EffectLine DrawEffectLine(RandomSource &random, uint8_t direction) {
  int v[4] = {};
  const int S = kCanvasSize;
  switch (direction) {
  case 1: // bunched at the top edge
    v[0] = EvenCoordinate(random), v[1] = S - SideSkew(random);
    v[2] = EvenCoordinate(random), v[3] = S - SideSkew(random);
    break;
  case 2: // bottom edge
    v[0] = EvenCoordinate(random), v[1] = SideSkew(random);
    v[2] = EvenCoordinate(random), v[3] = SideSkew(random);
    break;
  case 3: // right edge
    v[0] = SideSkew(random), v[1] = EvenCoordinate(random);
    v[2] = SideSkew(random), v[3] = EvenCoordinate(random);
    break;
  case 4: // left edge
    v[0] = S - SideSkew(random), v[1] = EvenCoordinate(random);
    v[2] = S - SideSkew(random), v[3] = EvenCoordinate(random);
    break;
  case 5: // top right corner
    v[0] = CornerSkew(random), v[1] = S - CornerSkew(random);
    v[2] = CornerSkew(random), v[3] = S - CornerSkew(random);
    break;
  case 6: // top left corner
    v[0] = S - CornerSkew(random), v[1] = S - CornerSkew(random);
    v[2] = S - CornerSkew(random), v[3] = S - CornerSkew(random);
    break;
  case 7: // bottom right corner
    v[0] = CornerSkew(random), v[1] = CornerSkew(random);
    v[2] = CornerSkew(random), v[3] = CornerSkew(random);
    break;
  case 8: // bottom left corner
    v[0] = S - CornerSkew(random), v[1] = CornerSkew(random);
    v[2] = S - CornerSkew(random), v[3] = CornerSkew(random);
    break;
  case 9: // anywhere
    for (int &c : v)
      c = EvenCoordinate(random);
    break;
  case 0: // from a random point towards the nearer edges
    v[0] = EvenCoordinate(random);
    v[1] = EvenCoordinate(random);
    v[2] = TowardsEdge(random, v[0]);
    v[3] = TowardsEdge(random, v[1]);
    break;
  default:
    break;
  }
  return {static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
          static_cast<int16_t>(v[3])};
}

void WalkLine(Canvas &canvas, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t smear,
              uint8_t tolerance) {
  const int dx = std::abs(x2 - x1), sx = x2 < x1 ? -1 : 1;
  const int dy = std::abs(y2 - y1), sy = y2 < y1 ? -1 : 1;
  const bool xMajor = dx > dy;
  const int n = xMajor ? dx : dy;
  const int minor = xMajor ? dy : dx, major = xMajor ? dx : dy;
  int e = 2 * minor - major;
  int x = x1, y = y1;
  int carry = 0;
  for (int step = 0; step <= n; ++step) {
    const int px = x, py = y;
    if (e < 0) {
      e += 2 * minor;
    } else {
      e += 2 * minor - 2 * major;
      if (xMajor)
        y += sy;
      else
        x += sx;
    }
    if (xMajor)
      x += sx;
    else
      y += sy;
    const auto cx = static_cast<int16_t>(x), cy = static_cast<int16_t>(y);
    if (smear) {
      if (carry > 0) {
        --carry;
        SetPixel(canvas, static_cast<int16_t>(px), static_cast<int16_t>(py));
      }
      if (GetPixel(canvas, cx, cy)) {
        carry = tolerance;
        SetPixel(canvas, static_cast<int16_t>(px), static_cast<int16_t>(py));
      }
    } else {
      ClearPixel(canvas, cx, cy);
    }
  }
}

void WalkEffectLines(Console &console, Canvas &canvas, RandomSource &random, const EffectState &state) {
  const bool walks = state.direction < kPatternCount;
  const unsigned lines = state.lineCount;
  for (unsigned i = 1; i <= lines; ++i) {
    if (walks) {
      const EffectLine l = DrawEffectLine(random, state.direction);
      WalkLine(canvas, l.x1, l.y1, l.x2, l.y2, state.kind, state.tolerance);
    }
    const double percent = std::round(static_cast<double>(i) / lines * 100);
    WritePercent(console, state.savedColumn, state.savedRow, static_cast<long>(percent));
  }
  if (lines > 0)
    PresentNow(console);
}

void RunDistortionEffect(Devices &devices, Canvas &canvas, RandomSource &random, EffectState &state) {
  Console &console = devices.console;
  Keyboard &keyboard = devices.keyboard;
  WriteLine(console, "Что будем делать?"_cp866);
  WriteLine(console, "1. Размазывать"_cp866);
  WriteLine(console, "2. Придать не точность"_cp866);
  // At the end of the input: inaccuracy, whose questions are fewer; the
  // missing numbers are 0, so no line is walked.
  const uint8_t key = WaitForKeys(keyboard, {kKeyDigit1, kKeyDigit2}, kKeyDigit2);
  state.kind = key == kKeyDigit1 ? 1 : 0;
  FlushKeyboard(keyboard);
  WriteLine(console, "Введите число случайных линий:"_cp866);
  state.lineCount = static_cast<uint16_t>(ReadWholeNumber(keyboard, console));
  if (state.kind) {
    WriteLine(console, "Введите допуск по пикселям:"_cp866);
    state.tolerance = static_cast<uint8_t>(ReadWholeNumber(keyboard, console));
  }
  PrintMenu(console);
  state.direction = static_cast<uint8_t>(ReadWholeNumber(keyboard, console));
  Write(console, "Пошел процесс..."_cp866);
  state.savedColumn = WhereX(console);
  state.savedRow = WhereY(console);
  PresentNow(console);
  WalkEffectLines(console, canvas, random, state);
}

} // namespace zolvo
