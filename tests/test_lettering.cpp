// Angle tables and point rotation, the arc and centre lettering, the letter
// percentage, and the two lettering stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canvas/primitives.h"
#include "lettering/angles.h"
#include "lettering/arc_lettering.h"
#include "lettering/centre_text.h"
#include "lettering/glyph_font.h"
#include "lettering/lettering.h"
#include "platform/cp866.h"
#include "support.h"

namespace zolvo {
namespace {

using test::InkOf;
using test::Points;

// Glyph pixel (row r, column u), both from 1.
void SetGlyphPixel(GlyphFont &font, int c, int r, int u) {
  font.bytes[(c - 1) * kGlyphBytes + (r - 1) * kGlyphRowBytes + (u - 1) / 8] |=
      static_cast<uint8_t>(0x80 >> ((u - 1) % 8));
}

void FillGlyph(GlyphFont &font, int c) {
  std::fill_n(font.bytes.begin() + (c - 1) * kGlyphBytes, kGlyphBytes, 0xFF);
}

struct Bench {
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
  std::unique_ptr<GlyphFont> font = std::make_unique<GlyphFont>();
  AngleTables tables;
  LetterProgress progress;
  std::string capture;
  std::vector<std::string> rows; // the percentage's row after each step
  Console console;
  bool secondStar = false;
  Bench() {
    BuildAngleTables(tables);
    OpenConsole(console, {.fd = -1,
                          .sink = ScreenSink::Transcript,
                          .charset = "UTF-8",
                          .capture = &capture,
                          .percentRows = &rows});
  }
  ArcPen Pen() { return ArcPen{*canvas, *font, tables, progress, console, secondStar}; }
  void Arc(const std::string &line, bool reversed, int radius = 328, double s = 0.8) {
    ArcPen pen = Pen();
    if (reversed)
      DrawArcTextReversed(pen, line, static_cast<int16_t>(radius), 384, 384, s);
    else
      DrawArcText(pen, line, static_cast<int16_t>(radius), 384, 384, s);
  }
};

// --- angle tables and RotatePoint -------------------------------------------

TEST(RotatePoint, TurnsAboutTheOriginThroughTheThirdAngle) {
  struct Case {
    double x, y;
    int angle;
    int X, Y;
  } cases[] = {
      {15, 363, 0, 399, 747},   {15, 363, 90, 21, 399},       {15, 363, 180, 369, 21},
      {15, 363, 270, 747, 369}, {0, 346, 90, 38, 384},        {15, 363, 360, 399, 747},
      {15, 363, -90, 747, 369}, {15, 363, 725 - 5, 399, 747},
  };
  AngleTables t;
  BuildAngleTables(t);
  for (const Case &c : cases) {
    const CanvasPoint p = RotatePoint(t, c.x, c.y, 0, 384, 384, 0, 0, static_cast<int16_t>(c.angle));
    EXPECT_EQ(p, (CanvasPoint{static_cast<int16_t>(c.X), static_cast<int16_t>(c.Y)})) << c.angle;
  }
}

TEST(RotatePoint, AnglesReduceAndZNeedsTheFirstTwoAngles) {
  AngleTables t;
  BuildAngleTables(t);
  EXPECT_EQ(ReduceAngle(-90), 270);
  EXPECT_EQ(ReduceAngle(360), 0);
  EXPECT_EQ(ReduceAngle(725), 5);
  EXPECT_EQ(ReduceAngle(-32768), 352);
  for (int a : {0, 33, 90, 200, 359}) {
    const auto angle = static_cast<int16_t>(a);
    EXPECT_EQ(RotatePoint(t, 7, -40, 0, 384, 384, 0, 0, angle),
              RotatePoint(t, 7, -40, 123.5, 384, 384, 0, 0, angle));
    EXPECT_EQ(RotatePoint(t, 7, -40, 9, 384, 384, 0, 0, angle),
              RotatePoint(t, 7, -40, 9, 384, 384, 360, -360, static_cast<int16_t>(a + 720)));
  }
  // The first angle mixes y and z, the second x and the new z.
  EXPECT_EQ(RotatePoint(t, 0, 0, 10, 0, 0, 90, 0, 0), (CanvasPoint{0, -10}));
  EXPECT_EQ(RotatePoint(t, 0, 10, 0, 0, 0, 90, 90, 0), (CanvasPoint{-10, 0}));
}

TEST(RotatePoint, HalvesRoundAwayFromZero) {
  AngleTables t;
  BuildAngleTables(t);
  EXPECT_EQ(RotatePoint(t, 2.5, -2.5, 0, 0, 0, 0, 0, 0), (CanvasPoint{3, -3}));
  EXPECT_EQ(RotatePoint(t, -2.5, 2.5, 0, 0, 0, 0, 0, 0), (CanvasPoint{-3, 3}));
}

TEST(RotatePoint, RoundsLikeStdRound) {
  AngleTables t;
  BuildAngleTables(t);
  const double values[] = {
      0.5,      1.5,    2.5,  -0.5,    -1.5,     0.49999999999999994, -0.49999999999999994, 383.5, -383.5,
      767.4999, 1e-300, -0.0, 32767.5, 1e9 + 0.5};
  for (double v : values) {
    const CanvasPoint p = RotatePoint(t, v, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(p.x, static_cast<int16_t>(static_cast<int32_t>(std::round(v)))) << v;
  }
}

TEST(AngleTables, HoldEveryWholeDegree) {
  AngleTables t;
  BuildAngleTables(t);
  EXPECT_EQ(t.CosTable[0], 1.0);
  EXPECT_EQ(t.SinTable[0], 0.0);
  EXPECT_EQ(t.SinTable[90], 1.0);
  EXPECT_EQ(t.CosTable[180], -1.0);
  EXPECT_EQ(t.SinTable[360], std::sin(360 * M_PI / 180));
  EXPECT_EQ(t.CosTable[37], std::cos(37 * M_PI / 180));
}

// --- arc lettering ----------------------------------------------------------

// The canvas pixels of glyph pixels (1, 1) and (45, 40) of code 'A' laid
// round the circle of radius 328, two pixels side by side each.
struct ArcCase {
  const char *name;
  std::string line;
  bool reversed;
  bool bottomRight; // which glyph pixel the font holds
  Points expected;
};

TEST(ArcText, CornerPixelsLandWhereTheLineIsTurned) {
  const ArcCase cases[] = {
      {"one letter clockwise, top-left", "A", false, false, {{399, 747}, {400, 747}}},
      {"one letter clockwise, bottom-right", "A", false, true, {{368, 712}, {369, 712}}},
      {"one letter counter-clockwise, top-left", "A", true, false, {{368, 712}, {369, 712}}},
      {"one letter counter-clockwise, bottom-right", "A", true, true, {{399, 747}, {400, 747}}},
      {"four letters clockwise",
       "AAAA",
       false,
       false,
       {{399, 747}, {400, 747}, {21, 399}, {22, 399}, {369, 21}, {370, 21}, {747, 369}, {748, 369}}},
      {"four letters counter-clockwise",
       "AAAA",
       true,
       false,
       {{368, 712}, {369, 712}, {712, 400}, {713, 400}, {400, 56}, {401, 56}, {56, 368}, {57, 368}}},
      {"two letters: 6 and 12 o'clock", "AA", false, false, {{399, 747}, {400, 747}, {369, 21}, {370, 21}}},
      {"a space takes its place but leaves no ink", " A", false, false, {{369, 21}, {370, 21}}},
  };
  for (const ArcCase &c : cases) {
    Bench b;
    if (c.bottomRight)
      SetGlyphPixel(*b.font, 'A', 45, 40);
    else
      SetGlyphPixel(*b.font, 'A', 1, 1);
    FillGlyph(*b.font, ' '); // never drawn round the circle
    b.Arc(c.line, c.reversed);
    EXPECT_EQ(InkOf(*b.canvas), c.expected) << c.name;
  }
}

TEST(ArcText, StarIsADotUnlessTheSecondStarIsAsked) {
  Bench dot;
  SetGlyphPixel(*dot.font, '*', 1, 1);
  dot.Arc("*", false);
  auto disk = std::make_unique<Canvas>();
  DrawDisk(*disk, 384, 730, 10);
  EXPECT_EQ(InkOf(*dot.canvas), InkOf(*disk));

  Bench glyph;
  glyph.secondStar = true;
  SetGlyphPixel(*glyph.font, '*', 1, 1);
  glyph.Arc("*", false);
  EXPECT_EQ(InkOf(*glyph.canvas), (Points{{399, 747}, {400, 747}}));
}

TEST(ArcText, UnturnedLetterCovers33By36Pixels) {
  Bench b;
  FillGlyph(*b.font, 'M');
  b.Arc("M", false);
  const Points ink = InkOf(*b.canvas);
  ASSERT_EQ(ink.size(), 33u * 36u);
  EXPECT_EQ(*ink.begin(), std::make_pair(368, 712));
  EXPECT_EQ(*ink.rbegin(), std::make_pair(400, 747));
}

TEST(ArcText, EmptyLineDrawsAndCountsNothing) {
  Bench b;
  FillGlyph(*b.font, 'A');
  b.progress = {5, 5};
  b.Arc("", false);
  b.Arc("", true);
  EXPECT_TRUE(InkOf(*b.canvas).empty());
  EXPECT_EQ(b.progress.remaining, 5);
}

// The arc lettering step by step as written out: every glyph bit unpacked
// with ByteToBits, its offsets formed, turned and, when set, drawn.
void ReferenceArcText(Canvas &canvas, const GlyphFont &font, const AngleTables &t, const std::string &line,
                      int radius, double s, bool reversed) {
  const size_t length = line.size();
  for (size_t i = 0; i < length; ++i) {
    const int turn =
        static_cast<int>(std::round(static_cast<double>(i) * (360.0 / static_cast<double>(length))));
    const auto a = static_cast<int16_t>(reversed ? 360 - turn : turn);
    const int c = static_cast<unsigned char>(line[i]);
    if (c == ' ' || c == 0)
      continue;
    for (int j = 1; j <= 45; ++j)
      for (int k = 1; k <= 5; ++k) {
        uint8_t flags[8];
        ByteToBits(reversed ? GlyphByte(font, c, 46 - j, 6 - k) : GlyphByte(font, c, j, k), flags);
        for (int l = 1; l <= 8; ++l) {
          const int u = 8 * (k - 1) + l;
          const double x0 = -std::round(s * u - 20 * s);
          const double y0 = -std::round(s * j - 45 * s - radius);
          const CanvasPoint p = RotatePoint(t, x0, y0, 0, 384, 384, 0, 0, a);
          if (flags[reversed ? 8 - l : l - 1]) {
            SetPixel(canvas, p.x, p.y);
            SetPixel(canvas, static_cast<int16_t>(p.x + 1), p.y);
          }
        }
      }
  }
}

TEST(ArcText, SameInkAsTheStepByStepLaying) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  for (bool reversed : {false, true})
    for (int length : {1, 3, 16, 112, 255}) {
      Bench b;
      for (uint8_t &byte : b.font->bytes)
        byte = next() & next(); // about a quarter ink
      std::string line;
      for (int i = 0; i < length; ++i)
        line.push_back(static_cast<char>('A' + next() % 40)); // letters and signs, no "*"
      const int radius = ArcLineRadius(1 + length % 5);
      const double s = length == 16 ? 0.65 : 0.8; // other scales share offsets otherwise
      b.Arc(line, reversed, radius, s);
      auto reference = std::make_unique<Canvas>();
      ReferenceArcText(*reference, *b.font, b.tables, line, radius, s, reversed);
      EXPECT_TRUE(reference->upper == b.canvas->upper && reference->lower == b.canvas->lower)
          << length << (reversed ? " reversed" : "");
    }
}

// --- the letter percentage --------------------------------------------------

std::vector<std::string> StepThrough(int total, int column, int row, std::vector<int> at) {
  Bench b;
  const std::string line(total, 'x');
  const std::string_view lines[] = {line};
  StartLetterProgress(b.progress, lines, 1);
  std::vector<std::string> shown;
  for (int i = 1; i <= total; ++i) {
    StepLetterProgress(b.progress, b.console, column, row);
    if (std::find(at.begin(), at.end(), i) != at.end())
      shown.push_back(ScreenRow(b.console, row).substr(column - 1));
  }
  return shown;
}

TEST(LetterProgress, CountsLettersOffBehindTheHeading) {
  EXPECT_EQ(StepThrough(3, 20, 8, {1, 2, 3}), (std::vector<std::string>{"34%", "67%", "100%"}));
  EXPECT_EQ(StepThrough(2000, 20, 8, {1, 2000}), (std::vector<std::string>{"1%", "100%"}));
  EXPECT_EQ(StepThrough(2, 25, 7, {1, 2}), (std::vector<std::string>{"50%", "100%"}));
}

TEST(LetterProgress, StartSumsEveryCharacterAndAnEmptyStageNeverDivides) {
  Bench b;
  const std::string_view lines[] = {"A B", "", "**"};
  StartLetterProgress(b.progress, lines, 3);
  EXPECT_EQ(b.progress.total, 5);
  EXPECT_EQ(b.progress.remaining, 5);
  StartLetterProgress(b.progress, lines + 1, 1);
  EXPECT_EQ(b.progress.total, 0);
  StepLetterProgress(b.progress, b.console, 20, 8);
  EXPECT_EQ(ScreenRow(b.console, 8), "");
}

TEST(LetterProgress, ALineStepsOncePerCharacterSpacesAndDotsIncluded) {
  Bench b;
  const std::string_view lines[] = {"A B", "*"};
  StartLetterProgress(b.progress, lines, 2);
  b.Arc("A B", false);
  EXPECT_EQ(b.progress.remaining, 1);
  EXPECT_EQ(ScreenRow(b.console, 8).substr(19), "75%");
  b.Arc("*", true, 273);
  EXPECT_EQ(b.progress.remaining, 0);
  EXPECT_EQ(ScreenRow(b.console, 8).substr(19), "100%");
}

// What each step showed from `column` on: the percentage right behind the
// heading, and nothing after it.
std::vector<std::string> ShownFrom(const std::vector<std::string> &rows, int column) {
  std::vector<std::string> shown;
  for (const std::string &row : rows)
    shown.push_back(row.size() >= static_cast<size_t>(column) ? row.substr(column - 1) : "?" + row);
  return shown;
}

TEST(LetterProgress, ArcAndCentreLinesShowEachPercentageInTurn) {
  Bench arc;
  FillGlyph(*arc.font, 'A');
  const std::string_view spaced[] = {"A B"};
  StartLetterProgress(arc.progress, spaced, 1);
  arc.Arc("A B", false);
  EXPECT_EQ(ShownFrom(arc.rows, 20), (std::vector<std::string>{"34%", "67%", "100%"}));

  Bench centre;
  const std::string_view ab[] = {"AB"};
  StartLetterProgress(centre.progress, ab, 1);
  DrawCentreText(*centre.canvas, *centre.font, centre.progress, centre.console, "AB", 384, 384, 1, 1);
  EXPECT_EQ(ShownFrom(centre.rows, 25), (std::vector<std::string>{"50%", "100%"}));
}

// --- centre text ------------------------------------------------------------

struct RowSpan {
  int top, bottom;
  bool operator==(const RowSpan &) const = default;
};

RowSpan RowsOf(const Points &ink) {
  RowSpan s{10000, -1};
  for (auto [x, y] : ink) {
    s.top = std::min(s.top, y);
    s.bottom = std::max(s.bottom, y);
  }
  return s;
}

TEST(CentreText, LineABIsCentredBelowTheCentreRow) {
  Bench b;
  SetGlyphPixel(*b.font, 'A', 1, 1);
  SetGlyphPixel(*b.font, 'B', 45, 40);
  const std::string_view lines[] = {"AB"};
  StartLetterProgress(b.progress, lines, 1);
  DrawCentreText(*b.canvas, *b.font, b.progress, b.console, "AB", 384, 384, 1, 1);
  EXPECT_EQ(InkOf(*b.canvas), (Points{{345, 410}, {424, 454}}));
  EXPECT_EQ(ScreenRow(b.console, 7).substr(24), "100%");
}

TEST(CentreText, LinesOfEachCountTakeTheirRows) {
  // rows[n - 1][g - 1]: the first glyph row of line g of n.
  const int firstRow[5][5] = {
      {410}, {360, 410}, {360, 410, 460}, {310, 360, 410, 460}, {310, 360, 410, 460, 510}};
  for (int n = 1; n <= 5; ++n)
    for (int g = 1; g <= n; ++g) {
      Bench b;
      FillGlyph(*b.font, 'X');
      DrawCentreText(*b.canvas, *b.font, b.progress, b.console, "X", 384, 384, g, n);
      const Points ink = InkOf(*b.canvas);
      EXPECT_EQ(RowsOf(ink), (RowSpan{firstRow[n - 1][g - 1], firstRow[n - 1][g - 1] + 44})) << g << "/" << n;
      EXPECT_EQ(ink.begin()->first, 365);
      EXPECT_EQ(ink.rbegin()->first, 404);
    }
}

TEST(CentreText, WideLinesAreClippedToTheCanvas) {
  struct Case {
    int length, firstColumn, lastColumn;
  } cases[] = {{19, 5, 764}, {20, 0, 767}, {255, 0, 767}};
  for (const Case &c : cases) {
    Bench b;
    FillGlyph(*b.font, 'W');
    DrawCentreText(*b.canvas, *b.font, b.progress, b.console, std::string(c.length, 'W'), 384, 384, 1, 1);
    const Points ink = InkOf(*b.canvas);
    EXPECT_EQ(ink.size(), static_cast<size_t>(c.lastColumn - c.firstColumn + 1) * 45) << c.length;
    EXPECT_EQ(ink.begin()->first, c.firstColumn);
    EXPECT_EQ(ink.rbegin()->first, c.lastColumn);
    EXPECT_EQ(RowsOf(ink), (RowSpan{410, 454}));
  }
}

TEST(CentreText, SpaceAndStarAreDrawnFromTheirGlyphs) {
  Bench b;
  b.secondStar = false;
  SetGlyphPixel(*b.font, ' ', 1, 1);
  SetGlyphPixel(*b.font, '*', 1, 1);
  DrawCentreText(*b.canvas, *b.font, b.progress, b.console, " *", 384, 384, 1, 1);
  EXPECT_EQ(InkOf(*b.canvas), (Points{{345, 410}, {385, 410}}));
}

// --- bad input --------------------------------------------------------------

std::string EveryByte() {
  std::string s;
  for (int c = 1; c <= 255; ++c)
    s.push_back(static_cast<char>(c));
  return s;
}

TEST(BadInput, EveryByteAndCodeZeroStayOnTheCanvasAndInTheBand) {
  for (bool reversed : {false, true})
    for (int g = 1; g <= 5; ++g) {
      Bench b;
      b.font->bytes.fill(0xFF);
      std::string line = EveryByte();
      line[100] = '\0'; // no glyph: takes its place, leaves no ink
      const std::string_view lines[] = {line};
      StartLetterProgress(b.progress, lines, 1);
      b.Arc(line, reversed, ArcLineRadius(g));
      EXPECT_EQ(b.progress.remaining, 0);
      const int inner = ArcLineRadius(g) - 3, outer = ArcLineRadius(g) + 38;
      for (auto [x, y] : InkOf(*b.canvas)) {
        const double r = std::hypot(x + 0.5 - 384, y - 384);
        ASSERT_TRUE(r >= inner && r <= outer) << x << "," << y << " line " << g;
        ASSERT_TRUE(x >= 21 && x <= 749 && y >= 21 && y <= 747) << x << "," << y;
      }
    }
}

TEST(BadInput, CodeZeroRoundTheCircleDrawsNothingButCounts) {
  for (bool reversed : {false, true}) {
    Bench b;
    b.font->bytes.fill(0xFF);
    const std::string line("\0", 1);
    const std::string_view lines[] = {line};
    StartLetterProgress(b.progress, lines, 1);
    b.Arc(line, reversed);
    EXPECT_TRUE(InkOf(*b.canvas).empty());
    EXPECT_EQ(ScreenRow(b.console, 8).substr(19), "100%");
  }
}

TEST(BadInput, CodeZeroInTheCentreDrawsNothingButCounts) {
  Bench b;
  b.font->bytes.fill(0xFF);
  const std::string line("\0", 1);
  const std::string_view lines[] = {line};
  StartLetterProgress(b.progress, lines, 1);
  DrawCentreText(*b.canvas, *b.font, b.progress, b.console, line, 384, 384, 1, 1);
  EXPECT_TRUE(InkOf(*b.canvas).empty());
  EXPECT_EQ(ScreenRow(b.console, 7).substr(24), "100%");
}

// --- the two stages ---------------------------------------------------------

struct Stage {
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
  std::unique_ptr<LetteringState> state = std::make_unique<LetteringState>();
  LetteringInputs inputs;
  LetteringReport report;
  SealOptions options;
  SealText text;
  std::string capture;
  std::vector<std::string> rows; // the percentage's row after each step
  Console console;
  Stage() {
    OpenConsole(console, {.fd = -1,
                          .sink = ScreenSink::Transcript,
                          .charset = "UTF-8",
                          .capture = &capture,
                          .percentRows = &rows});
    inputs.installedFontPath = "/nonexistent/zolvo/script";
    state->fontLoaded = true; // a blank font unless a test loads one
  }
};

TEST(Stages, HeaviestSealStaysOnTheCanvas) {
  Stage s;
  s.state->font.bytes.fill(0xFF);
  s.options.counterClockwise = s.options.centreText = true;
  const std::string line = EveryByte();
  for (int g = 0; g < 5; ++g)
    s.text.clockwiseLines[g] = s.text.counterClockwiseLines[g] = s.text.centreLines[g] = line;
  s.text.clockwiseCount = s.text.counterClockwiseCount = s.text.centreCount = 5;
  DrawTextCentre(s.console, *s.canvas, s.text, s.inputs, *s.state, s.report);
  EXPECT_EQ(ScreenRow(s.console, 7).substr(24), "100%");
  DrawArcLettering(s.console, *s.canvas, s.options, s.text, s.inputs, *s.state, s.report);
  EXPECT_EQ(ScreenRow(s.console, 8).substr(19), "100%");
  EXPECT_EQ(s.state->progress.total, 10 * 255);
  EXPECT_EQ(s.report.note, "");
}

TEST(Stages, TwoThousandLettersOfBothGroupsCountFromOnePercent) {
  Stage s;
  s.options.counterClockwise = true;
  s.text.clockwiseLines.fill(std::string(250, 'A'));
  s.text.counterClockwiseLines.fill(std::string(250, 'B'));
  s.text.clockwiseCount = 5;
  s.text.counterClockwiseCount = 3;
  DrawArcLettering(s.console, *s.canvas, s.options, s.text, s.inputs, *s.state, s.report);
  const std::vector<std::string> shown = ShownFrom(s.rows, 20);
  ASSERT_EQ(shown.size(), 2000u);
  EXPECT_EQ(shown.front(), "1%");
  EXPECT_EQ(shown[19], "1%");
  EXPECT_EQ(shown[20], "2%");
  EXPECT_EQ(shown.back(), "100%");
  // Never falling, so each number covers the one before it.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const std::string &a, const std::string &b) {
    return std::stoi(a) < std::stoi(b);
  }));
}

TEST(Stages, CountsOutsideZeroToFiveAreHeldToTheSlots) {
  Stage s;
  s.state->font.bytes.fill(0xFF);
  s.options.counterClockwise = true;
  s.text.clockwiseLines.fill("AB");
  s.text.clockwiseCount = 9;
  s.text.counterClockwiseCount = -3;
  DrawArcLettering(s.console, *s.canvas, s.options, s.text, s.inputs, *s.state, s.report);
  EXPECT_EQ(s.state->progress.total, 10);
}

TEST(Stages, WithoutTheCounterClockwiseSwitchThoseLinesAreNotLaid) {
  Stage s;
  s.state->font.bytes.fill(0xFF);
  s.text.counterClockwiseLines[0] = "ABC";
  s.text.counterClockwiseCount = 1;
  DrawArcLettering(s.console, *s.canvas, s.options, s.text, s.inputs, *s.state, s.report);
  EXPECT_EQ(s.state->progress.total, 0);
  EXPECT_TRUE(InkOf(*s.canvas).empty());
}

TEST(Stages, EmptyGroupsShowNoPercentageAndLeaveTheCursorBehindTheHeading) {
  Stage s;
  s.options.centreText = s.options.counterClockwise = true;
  s.text.clockwiseCount = s.text.counterClockwiseCount = s.text.centreCount = 5; // all lines empty
  GotoXY(s.console, 1, 8);
  DrawTextCentre(s.console, *s.canvas, s.text, s.inputs, *s.state, s.report);
  EXPECT_EQ(WhereX(s.console), 25);
  EXPECT_EQ(WhereY(s.console), 7);
  GotoXY(s.console, 1, 9);
  DrawArcLettering(s.console, *s.canvas, s.options, s.text, s.inputs, *s.state, s.report);
  EXPECT_EQ(WhereX(s.console), 20);
  EXPECT_EQ(WhereY(s.console), 8);
  EXPECT_EQ(ScreenRow(s.console, 7), "");
  EXPECT_EQ(ScreenRow(s.console, 8), "");
  EXPECT_TRUE(InkOf(*s.canvas).empty());
}

TEST(Stages, MissingFontLeavesBlankLettersAndOneNote) {
  Stage s;
  s.state->fontLoaded = false;
  s.inputs.installedFontPath = "";
  s.text.clockwiseLines[0] = "AB";
  s.text.clockwiseCount = 1;
  // Run where no "script" lies in the current directory.
  test::TempDir empty;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(empty.path);
  DrawArcLettering(s.console, *s.canvas, s.options, s.text, s.inputs, *s.state, s.report);
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(InkOf(*s.canvas).empty());
  EXPECT_EQ(s.state->fontLoad.source, FontSource::Missing);
  ASSERT_FALSE(s.report.note.empty());
  EXPECT_LE(s.report.note.size(), 79u);
  EXPECT_EQ(s.report.note.find('\n'), std::string::npos);
  EXPECT_EQ(ScreenRow(s.console, 8).substr(19), "100%");
}

TEST(Stages, TheNoteSaysWhatIsWrongWithTheFont) {
  struct Case {
    long size; // of "script" in the current directory; -1: none
    std::string_view note;
  } cases[] = {
      {-1, "Внимание: не найден файл шрифта script, буквы на печати не нарисованы."_cp866},
      {0, "Внимание: файл шрифта script пуст, буквы на печати не нарисованы."_cp866},
      {1000, "Внимание: файл шрифта script короче 57375 байт, часть букв пуста."_cp866},
      {kGlyphFontBytes, ""},
  };
  for (const Case &c : cases) {
    Stage s;
    s.state->fontLoaded = false;
    s.text.clockwiseLines[0] = "AB";
    s.text.clockwiseCount = 1;
    test::TempDir dir;
    if (c.size >= 0)
      dir.Write("script", std::string(static_cast<size_t>(c.size), '\x55'));
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    DrawArcLettering(s.console, *s.canvas, s.options, s.text, s.inputs, *s.state, s.report);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(s.report.note, c.note) << c.size;
  }
}

TEST(Stages, TheFontIsLoadedOnceByWhicheverStageRunsFirst) {
  Stage s;
  s.state->fontLoaded = false;
  test::TempDir empty;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(empty.path);
  s.options.centreText = true;
  DrawTextCentre(s.console, *s.canvas, s.text, s.inputs, *s.state, s.report);
  EXPECT_TRUE(s.state->fontLoaded);
  s.state->font.bytes.fill(0xFF); // a second load would blank it again
  s.text.clockwiseLines[0] = "A";
  s.text.clockwiseCount = 1;
  DrawArcLettering(s.console, *s.canvas, s.options, s.text, s.inputs, *s.state, s.report);
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(InkOf(*s.canvas).empty());
  EXPECT_EQ(s.report.note, ""); // no letters when the font was looked for
}

} // namespace
} // namespace zolvo
