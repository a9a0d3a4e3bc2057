// Effect lines: the Bresenham walk, smearing and knocking out ink, the skewed
// draws and the endpoint patterns, and the effect's menus.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "canvas/primitives.h"
#include "finishing/effects.h"
#include "layout/border_rings.h"
#include "platform/cp866.h"
#include "scripted.h"
#include "support.h"

namespace zolvo {
namespace {

using Row = std::vector<int>; // x of the ink pixels of one row

// Both ends of the range are included and x comes out in ascending order, so a result can be
// compared directly with a written-out Row.
Row InkOfRow(const Canvas &c, int y, int from, int to) {
  Row ink;
  for (int x = from; x <= to; ++x)
    if (GetPixel(c, static_cast<int16_t>(x), static_cast<int16_t>(y)))
      ink.push_back(x);
  return ink;
}

// One horizontal walk along row 100. A smear of 0 knocks ink out, and the tolerance then has no
// effect.
struct WalkCase {
  const char *name;
  Row inkBefore; // on row 100
  int16_t x1, x2;
  uint8_t smear, tolerance;
  Row inkAfter; // x 0..40 of row 100
};

TEST(WalkLine, HorizontalWalks) {
  Row full;
  for (int x = 0; x <= 40; ++x)
    full.push_back(x);
  // Each step acts on the point it arrives at, so the walk from 10 to 20 leaves 10 alone and, with
  // one step past the end, clears 11 to 21.
  Row clearedRow;
  for (int x = 0; x <= 40; ++x)
    if (x < 11 || x > 21)
      clearedRow.push_back(x);
  // Smearing inks the point before the one where ink is found, then carries on for the tolerance.
  // With ink at 15 and T=3, arriving at 15 inks 14, and the next three steps ink 15, 16 and 17.
  // With T=1 the carry only inks 15 again, which is why T=0 gives the same row.
  const WalkCase cases[] = {
      {"inaccuracy clears 11..21, not the start", full, 10, 20, 0, 0, clearedRow},
      {"smear T=3 grows x=15 to 14..17", {15}, 10, 30, 1, 3, {14, 15, 16, 17}},
      {"smear T=1 adds the point before", {15}, 10, 30, 1, 1, {14, 15}},
      {"smear T=0 behaves like T=1", {15}, 10, 30, 1, 0, {14, 15}},
      {"smear inks the start point", {11}, 10, 30, 1, 0, {10, 11}},
      {"smear leftwards", {15}, 30, 10, 1, 3, {13, 14, 15, 16}},
  };
  for (const WalkCase &c : cases) {
    Canvas canvas;
    for (int x : c.inkBefore)
      SetPixel(canvas, static_cast<int16_t>(x), 100);
    WalkLine(canvas, c.x1, 100, c.x2, 100, c.smear, c.tolerance);
    EXPECT_EQ(InkOfRow(canvas, 100, 0, 40), c.inkAfter) << c.name;
  }
}

// The points a walk acts on, seen through inaccuracy on a full canvas.
std::set<std::pair<int, int>> PointsWalked(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // On a canvas full of ink every cleared pixel marks a point acted on. Steps off the canvas leave
  // no trace, so they are missing from the set. Rows count from 1 but columns from 0.
  Canvas canvas;
  canvas.upper.fill(0xFF);
  canvas.lower.fill(0xFF);
  WalkLine(canvas, x1, y1, x2, y2, 0, 0);
  std::set<std::pair<int, int>> cleared;
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x)
      if (!GetPixel(canvas, static_cast<int16_t>(x), static_cast<int16_t>(y)))
        cleared.insert({x, y});
  return cleared;
}

TEST(WalkLine, StepsAndTheExtraStep) {
  using P = std::set<std::pair<int, int>>;
  // Here dx=2 and dy=1, so the error term starts at 0 and the first step already moves in y:
  // (11,11), then (12,11), then the extra step to (13,12).
  EXPECT_EQ(PointsWalked(10, 10, 12, 11), (P{{11, 11}, {12, 11}, {13, 12}}));
  // With equal endpoints the error term is 0, which counts as a step on both axes, so the single
  // step lands diagonally at (51,51).
  EXPECT_EQ(PointsWalked(50, 50, 50, 50), (P{{51, 51}}));
  EXPECT_EQ(PointsWalked(5, 5, 8, 8), (P{{6, 6}, {7, 7}, {8, 8}, {9, 9}}));
  EXPECT_EQ(PointsWalked(20, 20, 20, 17), (P{{20, 19}, {20, 18}, {20, 17}, {20, 16}}));
  // Off the canvas nothing changes.
  EXPECT_EQ(PointsWalked(-3, -3, -3, 0), P{});
  // The start is on the canvas, but a walk never acts on its start, and the first step already
  // leads to (768,769).
  EXPECT_EQ(PointsWalked(767, 768, 771, 771), P{});
}

TEST(WalkLine, EqualEndpointsSmearOntoTheStart) {
  Canvas canvas;
  // The only step of this walk goes from (30,40) to (31,41). The ink has to be there for the start
  // to be inked, and no step is left to use up the tolerance.
  SetPixel(canvas, 31, 41);
  WalkLine(canvas, 30, 40, 30, 40, 1, 5);
  EXPECT_TRUE(GetPixel(canvas, 30, 40));
}

// The walk one point at a time, through SetPixel, GetPixel and ClearPixel.
void StepByStepWalk(Canvas &canvas, int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool smear,
                    int tolerance) {
  // The differences are taken in int, so endpoints at opposite ends of the 16-bit range give 65535
  // without overflow.
  const int dx = std::abs(x2 - x1), sx = x2 < x1 ? -1 : 1;
  const int dy = std::abs(y2 - y1), sy = y2 < y1 ? -1 : 1;
  // A tie counts as y-major. For a pure diagonal the error term then stays at dy, never negative,
  // and every step moves on both axes.
  const bool xMajor = dx > dy;
  const int n = xMajor ? dx : dy;
  int e = xMajor ? 2 * dy - dx : 2 * dx - dy;
  int x = x1, y = y1, carry = 0;
  // The bound is inclusive: n + 1 steps, the last of them one past the far endpoint.
  for (int step = 0; step <= n; ++step) {
    // The point before the step, kept because smearing inks behind the point it tests. The
    // position itself stays an int and only these copies wrap, so 32768 becomes -32768.
    const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
    if (e < 0) {
      e += xMajor ? 2 * dy : 2 * dx;
    } else {
      e += xMajor ? 2 * dy - 2 * dx : 2 * dx - 2 * dy;
      (xMajor ? y : x) += xMajor ? sy : sx;
    }
    (xMajor ? x : y) += xMajor ? sx : sy;
    const auto cx = static_cast<int16_t>(x), cy = static_cast<int16_t>(y);
    if (!smear) {
      ClearPixel(canvas, cx, cy);
      continue;
    }
    // The carry is used up before the new point is tested, so ink found on this step sets it back
    // to the full tolerance. With a tolerance of 3, a hit is followed by up to three more inked
    // points.
    if (carry > 0) {
      --carry;
      SetPixel(canvas, px, py);
    }
    // This reads the canvas as the walk has left it so far, so ink added by earlier lines can set
    // off a smear as well.
    if (GetPixel(canvas, cx, cy)) {
      carry = tolerance;
      SetPixel(canvas, px, py);
    }
  }
}

// Compares WalkLine with the plain walk above on random lines. The seed is fixed, so a failing
// line number can be reproduced.
TEST(WalkLine, SameAsTheStepByStepWalk) {
  uint32_t seed = 99;
  // A linear congruential generator. The low 8 bits are dropped because they repeat with short
  // periods, and the remaining 24 bits fit an int.
  auto next = [&seed](int n) {
    return seed = seed * 1103515245u + 12345u, static_cast<int>((seed >> 8) % n);
  };
  auto canvas = std::make_unique<Canvas>(), reference = std::make_unique<Canvas>();
  // ANDing two draws leaves about a quarter of the bits set, so the walks meet both ink and gaps.
  for (uint8_t &b : canvas->upper)
    b = static_cast<uint8_t>(next(256) & next(256));
  for (uint8_t &b : canvas->lower)
    b = static_cast<uint8_t>(next(256) & next(256));
  *reference = *canvas;
  // Neither canvas is reset between lines. Each line works on the result of those before it, and
  // the first difference stops the test.
  for (int i = 0; i < 3000; ++i) {
    // Endpoints on the canvas and up to 40 points off it, now and then at
    // the ends of the 16-bit range, where the far end's step wraps round.
    auto coordinate = [&] {
      // About one draw in a hundred gives each 16-bit extreme. The others run from -40 to
      // kCanvasSize + 39.
      const int r = next(100);
      return static_cast<int16_t>(r == 0 ? -32768 : r == 1 ? 32767 : next(kCanvasSize + 80) - 40);
    };
    const int16_t x1 = coordinate(), y1 = coordinate();
    // Every 7th line is vertical and every 11th horizontal. When i is a multiple of 77 both hold,
    // and the line is a single point.
    const int16_t x2 = i % 7 == 0 ? x1 : coordinate(), y2 = i % 11 == 0 ? y1 : coordinate();
    const bool smear = next(3) != 0;
    const int tolerances[] = {0, 1, 2, 3, 7, 64, 255};
    const int tolerance = tolerances[next(7)];
    WalkLine(*canvas, x1, y1, x2, y2, smear, static_cast<uint8_t>(tolerance));
    StepByStepWalk(*reference, x1, y1, x2, y2, smear, tolerance);
    ASSERT_TRUE(canvas->upper == reference->upper && canvas->lower == reference->lower)
        << "line " << i << ": (" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ")"
        << (smear ? " smear " : " knock-out ") << tolerance;
  }
}

// A sample picture with ink from the border to the centre. Tests build a second Seal as the
// unchanged picture to compare with, so the drawing must not depend on anything random.
struct Seal {
  Canvas canvas;
  Seal() {
    DrawBorderRings(canvas, ClassicGeometry(true, 2), {});
    for (int r = 20; r <= 120; r += 25)
      DrawRing(canvas, 384, 384, r);
    DrawDisk(canvas, 384, 384, 12);
  }
};

// True if each ink bit of the smaller canvas is also set in the bigger one. Equal canvases cover
// each other, so this alone does not show that anything changed.
bool Covers(const Canvas &bigger, const Canvas &smaller) {
  for (int i = 0; i < kHalfBytes; ++i)
    if ((bigger.upper[i] & smaller.upper[i]) != smaller.upper[i] ||
        (bigger.lower[i] & smaller.lower[i]) != smaller.lower[i])
      return false;
  return true;
}

// Runs 300 smearing and 300 knocking-out lines for each direction from 0 to 9, on separate copies
// of the same seal.
TEST(EffectLines, SmearOnlyAddsInkAndInaccuracyOnlyRemovesIt) {
  const Seal seal;
  for (uint8_t direction = 0; direction <= 9; ++direction) {
    RandomSource random;
    SeedRandom(random, 1000 + direction);
    Canvas smeared = seal.canvas, knocked = seal.canvas;
    for (int i = 0; i < 300; ++i) {
      EffectLine l = RandomEffectLine(random, direction);
      WalkLine(smeared, l.x1, l.y1, l.x2, l.y2, 1, 4);
      l = RandomEffectLine(random, direction);
      WalkLine(knocked, l.x1, l.y1, l.x2, l.y2, 0, 0);
    }
    EXPECT_TRUE(Covers(smeared, seal.canvas)) << int(direction);
    EXPECT_TRUE(Covers(seal.canvas, knocked)) << int(direction);
    // Without these two checks, walks that did nothing would pass, since a canvas covers itself.
    EXPECT_NE(smeared.upper, seal.canvas.upper) << int(direction);
    EXPECT_NE(knocked.lower, seal.canvas.lower) << int(direction);
  }
}

// Counts how often each value comes up in 400000 draws, then checks which values occur and how
// their frequencies compare.
TEST(SkewedDraws, ValueSets) {
  RandomSource random;
  SeedRandom(random, 7);
  std::map<int, int> side, corner;
  for (int i = 0; i < 400000; ++i) {
    ++side[SideSkew(random)];
    ++corner[CornerSkew(random)];
  }
  for (const auto &[v, n] : side)
    EXPECT_TRUE(v % 3 == 0 && v >= 3 && v <= 771) << v;
  for (const auto &[v, n] : corner)
    EXPECT_TRUE(v % 3 == 0 && v >= 0 && v <= 768) << v;
  // Bunched towards the top of the range, with the last value half as likely.
  EXPECT_GT(side[768], side[771]);
  EXPECT_GT(side[771], side[30]);
  EXPECT_GT(corner[765], corner[768]);
  EXPECT_GT(corner[768], corner[30]);
  // Evaluated from left to right, the right side is 1.8 times the count at 384. The value 768
  // should come up about twice as often, and the tenth leaves room for chance.
  EXPECT_GT(side[768], 2 * side[384] * 9 / 10);
}

TEST(EffectLines, PatternsKeepTheirEndpointRanges) {
  RandomSource random;
  SeedRandom(random, 3);
  for (int i = 0; i < 5000; ++i) {
    EffectLine l = RandomEffectLine(random, 1);
    // The y of direction 1 is 768 minus a side draw of 3 to 771, which gives -3 to 765. An
    // endpoint may therefore lie off the canvas.
    EXPECT_TRUE(l.y1 >= -3 && l.y1 <= 765 && l.x1 >= 0 && l.x1 <= 767);
    l = RandomEffectLine(random, 6);
    EXPECT_TRUE(l.x1 >= 0 && l.x1 <= 768 && l.y2 >= 0 && l.y2 <= 768);
    l = RandomEffectLine(random, 0);
    // A start below 384 puts the far end strictly nearer to 0, except that a start of 0 can only
    // stay there. From 384 on, the far end lies between the start and 767.
    EXPECT_TRUE(l.x1 < 384 ? l.x2 < l.x1 || (l.x1 == 0 && l.x2 == 0) : l.x2 >= l.x1 && l.x2 <= 767);
    EXPECT_TRUE(l.y1 < 384 ? l.y2 < l.y1 || (l.y1 == 0 && l.y2 == 0) : l.y2 >= l.y1 && l.y2 <= 767);
  }
  // Directions above 9 have no pattern and give a line of zeros. ORing the four values checks them
  // all at once.
  EffectLine none = RandomEffectLine(random, 10);
  EXPECT_EQ(none.x1 | none.y1 | none.x2 | none.y2, 0);
}

// Where each of the four endpoint values of a pattern comes from.
enum class Draw { Even, Side, TopSide, Corner, TopCorner };

// Each call takes its draws from the given source, so the order of calls matters as much as the
// values.
int DrawOf(RandomSource &random, Draw d) {
  switch (d) {
  case Draw::Even:
    return static_cast<int>(Random(random, 768));
  case Draw::Side:
    return SideSkew(random);
  case Draw::TopSide:
    return 768 - SideSkew(random);
  case Draw::Corner:
    return CornerSkew(random);
  case Draw::TopCorner:
    return 768 - CornerSkew(random);
  }
  return 0;
}

// Two sources with the same seed run side by side: one feeds RandomEffectLine, the other makes the
// draws the table lists. A draw added, dropped or swapped would put the two out of step, so this
// fixes the order of draws, not just their ranges.
TEST(EffectLines, PatternsDrawTheirEndpointsInOrder) {
  using D = Draw;
  const std::pair<uint8_t, std::array<Draw, 4>> table[] = {
      {1, {D::Even, D::TopSide, D::Even, D::TopSide}},
      {2, {D::Even, D::Side, D::Even, D::Side}},
      {3, {D::Side, D::Even, D::Side, D::Even}},
      {4, {D::TopSide, D::Even, D::TopSide, D::Even}},
      {5, {D::Corner, D::TopCorner, D::Corner, D::TopCorner}},
      {6, {D::TopCorner, D::TopCorner, D::TopCorner, D::TopCorner}},
      {7, {D::Corner, D::Corner, D::Corner, D::Corner}},
      {8, {D::TopCorner, D::Corner, D::TopCorner, D::Corner}},
      {9, {D::Even, D::Even, D::Even, D::Even}},
  };
  for (const auto &[direction, draws] : table) {
    RandomSource random, twin;
    SeedRandom(random, 50 + direction);
    SeedRandom(twin, 50 + direction);
    for (int i = 0; i < 200; ++i) {
      const EffectLine l = RandomEffectLine(random, direction);
      // Declarators are evaluated from left to right, so the twin is drawn from in the order x1,
      // y1, x2, y2.
      const int x1 = DrawOf(twin, draws[0]), y1 = DrawOf(twin, draws[1]);
      const int x2 = DrawOf(twin, draws[2]), y2 = DrawOf(twin, draws[3]);
      ASSERT_EQ((std::array<int, 4>{l.x1, l.y1, l.x2, l.y2}), (std::array<int, 4>{x1, y1, x2, y2}))
          << int(direction);
    }
  }
  // Direction 0: a start anywhere, then on each axis a far end towards the
  // nearer edge.
  RandomSource random, twin;
  SeedRandom(random, 60);
  SeedRandom(twin, 60);
  // For a = 100 the far end is 0 to 99, for a = 700 it is 700 to 767. For a = 0 this calls Random
  // with 0, which must return 0.
  const auto towards = [&twin](int a) {
    return a < 384 ? static_cast<int>(Random(twin, a)) : a + static_cast<int>(Random(twin, 768 - a));
  };
  for (int i = 0; i < 200; ++i) {
    const EffectLine l = RandomEffectLine(random, 0);
    // Both start coordinates are drawn before either far end, so c and d must not be drawn between
    // a and b.
    const int a = DrawOf(twin, D::Even), b = DrawOf(twin, D::Even);
    const int c = towards(a), d = towards(b);
    ASSERT_EQ((std::array<int, 4>{l.x1, l.y1, l.x2, l.y2}), (std::array<int, 4>{a, b, c, d}));
  }
}

TEST(Random, DrawsStayInRange) {
  RandomSource random;
  SeedRandom(random, 11);
  EXPECT_EQ(Random(random, 0), 0u);
  EXPECT_EQ(Random(random, 1), 0u);
  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t v = Random(random, 5);
    EXPECT_LT(v, 5u);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
}

// Percentages are rounded to the nearest whole number, with halves going up: the first of 8 lines
// is 12.5 and shows as 13. A run of no lines reports nothing.
TEST(EffectLines, PercentagesAfterEveryLine) {
  const std::pair<uint16_t, std::vector<int>> cases[] = {
      {3, {33, 67, 100}},
      {8, {13, 25, 38, 50, 63, 75, 88, 100}},
      {0, {}},
  };
  for (const auto &[lines, shown] : cases) {
    EffectRun run;
    run.lineCount = lines;
    Canvas canvas;
    RandomSource random;
    std::vector<int> seen;
    ApplyEffect(canvas, random, run, [&](Stage stage, int p) {
      EXPECT_EQ(stage, Stage::Effect);
      seen.push_back(p);
    });
    EXPECT_EQ(seen, shown) << lines;
  }
}

// The dialogue's run writes each percentage right behind "Пошел процесс...".
TEST(EffectLines, PercentageStandsBehindTheProcessLine) {
  Console console;
  std::string sink;
  OpenConsole(console, ConsoleConfig{.sink = ScreenSink::Transcript, .charset = "UTF-8", .capture = &sink});
  // Fills row 1, so that the process line stands on row 2, where the last check looks for it.
  WriteLine(console, "x");
  Write(console, "Пошел процесс..."_cp866);
  EffectState state;
  state.lineCount = 3;
  state.direction = 9;
  // The position right behind the text, read before the cursor is moved away. WalkEffectLines has
  // to write there and not at the current cursor.
  state.savedColumn = WhereX(console);
  state.savedRow = WhereY(console);
  GotoXY(console, 1, 5); // the cursor elsewhere meanwhile
  Canvas canvas;
  RandomSource random;
  WalkEffectLines(console, canvas, random, state);
  // Each percentage overwrites the one before it, so after three lines only 100% is left.
  EXPECT_EQ(ScreenRow(console, 2), std::string("Пошел процесс..."_cp866) + "100%");
}

// The effect's menus driven by a key script.
struct ScriptedEffect : test::ScriptedDevices {
  // The base and these members are ready before the constructor body plays the whole dialogue, so
  // a test only has to look at the state, the canvas and the transcript afterwards.
  Seal seal;
  RandomSource random;
  EffectState state;
  explicit ScriptedEffect(const std::string &script) : ScriptedDevices(script) {
    SeedRandom(random, 5);
    RunDistortionEffect(devices, seal.canvas, random, state);
    CloseScreen();
  }
};

// The line count keeps 16 bits, so -1 becomes 65535. Tolerance and direction keep 8 bits: 259
// becomes 3 and 266 becomes 10.
TEST(RunDistortionEffect, NumbersAreCutToTheirWidth) {
  ScriptedEffect e("1 -1\n259\n266\n");
  EXPECT_EQ(e.state.kind, 1);
  EXPECT_EQ(e.state.lineCount, 65535);
  EXPECT_EQ(e.state.tolerance, 3);
  EXPECT_EQ(e.state.direction, 10);
  EXPECT_EQ(e.seal.canvas.upper, Seal().canvas.upper); // direction 10 walks no line
  EXPECT_NE(e.transcript.find("Пошел процесс...100%"), std::string::npos);
}

// Y and N are no answers to the first menu and leave nothing on the screen. The 2 chooses kind 0,
// which goes straight from the line count to the direction.
TEST(RunDistortionEffect, InaccuracyAsksNoTolerance) {
  ScriptedEffect e("Y N 2 3\n12\n");
  EXPECT_EQ(e.state.kind, 0);
  EXPECT_EQ(e.transcript.find("допуск"), std::string::npos);
  const auto lines = test::Lines(e.transcript);
  const std::vector<std::string> expected = {"Что будем делать?",
                                             "1. Размазывать",
                                             "2. Придать не точность",
                                             "Введите число случайных линий:",
                                             "3",
                                             "Введите один из способов эффекта:",
                                             "1. С верху вниз",
                                             "2. С низу вверх",
                                             "3. С права на лево",
                                             "4. С лева на право",
                                             "5. С правого верхнива угла на левый нижний угол",
                                             "6. С левого верхнива угла на на правый нижний угол",
                                             "7. С правого нижнего угла на левый верхний угол",
                                             "8. С левого нижнего угла на на правый верхний угол",
                                             "9. От центра",
                                             "0. К центру",
                                             "12",
                                             "Пошел процесс...100%"};
  EXPECT_EQ(lines, expected);
  // The process line is 16 characters long and columns count from 1, so the percentage starts in
  // column 17.
  EXPECT_EQ(e.state.savedColumn, 17);
}

// With no keys at all the line count stays 0, so the process line appears without any percentage
// behind it.
TEST(RunDistortionEffect, UnansweredMenusWalkNoLine) {
  ScriptedEffect e("");
  EXPECT_EQ(e.state.lineCount, 0);
  EXPECT_EQ(e.seal.canvas.upper, Seal().canvas.upper);
  EXPECT_EQ(e.seal.canvas.lower, Seal().canvas.lower);
  EXPECT_NE(e.transcript.find("Пошел процесс..."), std::string::npos);
  EXPECT_EQ(e.transcript.find("%"), std::string::npos);
}

} // namespace
} // namespace zolvo
