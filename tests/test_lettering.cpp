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
#include "engine/compose.h"
#include "lettering/angles.h"
#include "lettering/arc_lettering.h"
#include "lettering/centre_text.h"
#include "lettering/glyph_font.h"
#include "support.h"

namespace zolvo {
namespace {

using test::InkOf;
using test::Points;

// Each byte goes through unsigned char before widening, so byte 0xFF becomes code 255. A plain
// char may be signed, and would then be widened to 0xFFFFFFFF.
std::u32string Wide(const std::string &bytes) {
  std::u32string wide;
  for (const char c : bytes)
    wide.push_back(static_cast<unsigned char>(c));
  return wide;
}

// Glyph pixel (row r, column u), both from 1.
void SetGlyphPixel(GlyphFont &font, int c, int r, int u) {
  // Codes count from 1, so c = 0 would index before the array. The high bit is the leftmost
  // column: pixel (45, 40) sets bit 0x80 >> 7 = 0x01 in the fifth byte of the last row. The OR
  // keeps pixels set earlier.
  font.bytes[(c - 1) * kGlyphBytes + (r - 1) * kGlyphRowBytes + (u - 1) / 8] |=
      static_cast<uint8_t>(0x80 >> ((u - 1) % 8));
}

void FillGlyph(GlyphFont &font, int c) {
  std::fill_n(font.bytes.begin() + (c - 1) * kGlyphBytes, kGlyphBytes, 0xFF);
}

// Everything a lettering call needs, with a blank font and canvas for each instance. The percent
// callback holds the address of this Bench, so a Bench must stay where it was built; moving it
// would leave the callback writing into the old object.
struct Bench {
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
  std::unique_ptr<GlyphFont> font = std::make_unique<GlyphFont>();
  AngleTables tables;
  LetterProgress progress;
  std::vector<int> shown; // the percentage after each step
  std::function<void(int)> percent = [this](int p) { shown.push_back(p); };
  bool secondStar = false;
  Bench() { BuildAngleTables(tables); }
  GlyphSet Glyphs() const { return GlyphSet{font.get(), nullptr}; }
  ArcPen Pen() { return ArcPen{*canvas, Glyphs(), tables, progress, percent, secondStar}; }
  void Arc(const std::string &line, bool reversed, int radius = 328, double s = 0.8) {
    ArcPen pen = Pen();
    // Widening keeps the length, zero bytes included, so a line takes as many places round the
    // circle as the std::string has bytes.
    const std::u32string wide = Wide(line);
    if (reversed)
      DrawArcTextReversed(pen, wide, static_cast<int16_t>(radius), 384, 384, s);
    else
      DrawArcText(pen, wide, static_cast<int16_t>(radius), 384, 384, s);
  }
  void Centre(const std::string &line, int g = 1, int n = 1) {
    DrawCentreText(*canvas, Glyphs(), progress, percent, Wide(line), 384, 384, g, n);
  }
  // Sets the counter for a whole stage. The lines passed here must match those drawn afterwards,
  // because drawing only counts down from the total set here.
  void Start(std::initializer_list<std::string> lines) {
    std::vector<std::u32string> wide;
    for (const std::string &l : lines)
      wide.push_back(Wide(l));
    // The views are taken after the last push_back. Growing the vector moves the strings, and a
    // view of a short string taken earlier would then point at freed memory.
    const std::vector<std::u32string_view> views(wide.begin(), wide.end());
    StartLetterProgress(progress, views.data(), static_cast<int>(views.size()));
  }
  // -1 stands for "nothing shown yet" and cannot be mistaken for a percentage.
  int Last() const { return shown.empty() ? -1 : shown.back(); }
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

// With the first two angles at zero, z must drop out of the result whatever its value. ReduceAngle
// has to bring negative angles into 0 to 359 too: -32768 is -91 * 360 - 8, hence 352.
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

// Rounding half to even would give 2 for 2.5, and floor(v + 0.5) would give -2 for -2.5. Both
// signs are checked on both axes.
TEST(RotatePoint, HalvesRoundAwayFromZero) {
  AngleTables t;
  BuildAngleTables(t);
  EXPECT_EQ(RotatePoint(t, 2.5, -2.5, 0, 0, 0, 0, 0, 0), (CanvasPoint{3, -3}));
  EXPECT_EQ(RotatePoint(t, -2.5, 2.5, 0, 0, 0, 0, 0, 0), (CanvasPoint{-3, 3}));
}

TEST(RotatePoint, RoundsLikeStdRound) {
  AngleTables t;
  BuildAngleTables(t);
  // These values tell rounding shortcuts apart. 0.49999999999999994 + 0.5 is already 1.0 in
  // double, so adding a half and truncating gives 1 where std::round gives 0. 32767.5 rounds to
  // 32768 and wraps to -32768 in 16 bits.
  const double values[] = {
      0.5,      1.5,    2.5,  -0.5,    -1.5,     0.49999999999999994, -0.49999999999999994, 383.5, -383.5,
      767.4999, 1e-300, -0.0, 32767.5, 1e9 + 0.5};
  for (double v : values) {
    const CanvasPoint p = RotatePoint(t, v, 0, 0, 0, 0, 0, 0, 0);
    // The expected value passes through int32_t before it is cut to 16 bits, so 1e9 + 0.5 keeps
    // the low half of 1000000001 and becomes -13823.
    EXPECT_EQ(p.x, static_cast<int16_t>(static_cast<int32_t>(std::round(v)))) << v;
  }
}

// The comparisons are exact, so the tables must form the angle in the same order, degree * M_PI /
// 180. Entry 360 exists beside entry 0 and holds sin(2 * pi) as computed, a tiny nonzero value.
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

// For pixel (1, 1) at scale 0.8 the offsets are x = -round(0.8 - 16) = 15 and y = -round(0.8 - 36
// - 328) = 363, so the unturned letter puts it at (399, 747). Pixel (45, 40) gives -16 and 328,
// hence (368, 712). Counter-clockwise letters are turned by half a circle, so the two corners
// change places.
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
    // The space gets a full glyph so that the missing ink proves the character is skipped, not
    // that its glyph happens to be blank.
    FillGlyph(*b.font, ' '); // never drawn round the circle
    b.Arc(c.line, c.reversed);
    EXPECT_EQ(InkOf(*b.canvas), c.expected) << c.name;
  }
}

// The font holds a pixel for '*' in both halves, so only secondStar decides between dot and glyph.
// The dot's centre is at 384 + 346 = 730, where 346 is the radius 328 plus 18, half the 36-pixel
// height of a letter.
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

// Scale 0.8 maps 40 glyph columns to offsets 15 down to -16, which is 32 columns, and the second
// pixel beside each adds one more. The 45 glyph rows map to offsets 363 down to 328, which is 36
// rows.
TEST(ArcText, UnturnedLetterCovers33By36Pixels) {
  Bench b;
  FillGlyph(*b.font, 'M');
  b.Arc("M", false);
  const Points ink = InkOf(*b.canvas);
  // Points are ordered by column and then by row, so the first and last entries are opposite
  // corners of the block. With the size they prove that the block has no holes.
  ASSERT_EQ(ink.size(), 33u * 36u);
  EXPECT_EQ(*ink.begin(), std::make_pair(368, 712));
  EXPECT_EQ(*ink.rbegin(), std::make_pair(400, 747));
}

// An empty line has no angle step, since 360 / 0 has no use. Both directions must return without
// touching the canvas or the counter.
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
                      int radius, double s, bool reversed, int16_t cx = 384, int16_t cy = 384) {
  const size_t length = line.size();
  for (size_t i = 0; i < length; ++i) {
    // The angle is rounded for each letter from its index, so rounding errors do not add up along
    // the line. With 16 letters the second one is at 22.5, which rounds to 23.
    const int turn =
        static_cast<int>(std::round(static_cast<double>(i) * (360.0 / static_cast<double>(length))));
    // The first reversed letter gets 360 and not 0, which RotatePoint treats as the same
    // direction.
    const auto a = static_cast<int16_t>(reversed ? 360 - turn : turn);
    const int c = static_cast<unsigned char>(line[i]);
    // The character is skipped only after its angle is taken from its index, so the letters after
    // it keep their places. A '*' has no case of its own here, so lines given to this function
    // must not contain one.
    if (c == ' ' || c == 0)
      continue;
    for (int j = 1; j <= 45; ++j)
      for (int k = 1; k <= 5; ++k) {
        uint8_t flags[8];
        // Reading byte (46 - j, 6 - k), and below it bit 8 - l, turns the glyph by half a circle:
        // place (1, 1) takes glyph pixel (45, 40). The offsets themselves are the same in both
        // directions.
        ByteToBits(reversed ? GlyphByte(font, c, 46 - j, 6 - k) : GlyphByte(font, c, j, k), flags);
        for (int l = 1; l <= 8; ++l) {
          const int u = 8 * (k - 1) + l;
          const double x0 = -std::round(s * u - 20 * s);
          const double y0 = -std::round(s * j - 45 * s - radius);
          const CanvasPoint p = RotatePoint(t, x0, y0, 0, cx, cy, 0, 0, a);
          if (flags[reversed ? 8 - l : l - 1]) {
            SetPixel(canvas, p.x, p.y);
            // The second pixel is always the right-hand neighbour on the canvas, whatever the
            // letter's angle. The cast wraps x + 1 to 16 bits, just as the turned point itself
            // wraps.
            SetPixel(canvas, static_cast<int16_t>(p.x + 1), p.y);
          }
        }
      }
  }
}

TEST(ArcText, SameInkAsTheStepByStepLaying) {
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so a failing case comes out the same on
  // each run. The byte is taken from bits 16 to 23 because the low bits of such a generator repeat
  // after short periods.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  for (bool reversed : {false, true})
    for (int length : {1, 3, 16, 112, 255, 360}) { // 360: every whole degree
      Bench b;
      for (uint8_t &byte : b.font->bytes)
        byte = next() & next(); // about a quarter ink
      std::string line;
      // 'A' + 0 to 39 runs from 'A' to 'h', which leaves out the space, code zero and '*', so each
      // place holds a glyph the reference can lay.
      for (int i = 0; i < length; ++i)
        line.push_back(static_cast<char>('A' + next() % 40)); // letters and signs, no "*"
      const int radius = ClassicGeometry(false, 0).lineRadii[length % 5];
      const double s = length == 16 ? 0.65 : 0.8; // other scales share offsets otherwise
      b.Arc(line, reversed, radius, s);
      auto reference = std::make_unique<Canvas>();
      ReferenceArcText(*reference, *b.font, b.tables, line, radius, s, reversed);
      EXPECT_TRUE(*reference == *b.canvas) << length << (reversed ? " reversed" : "");
    }
}

// Lines about centres near and beyond the edges of the canvas, and where the
// turned points leave the 16-bit range and wrap round onto it.
TEST(ArcText, SameInkAsTheStepByStepLayingAboutAnyCentre) {
  uint32_t seed = 4242;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  const std::pair<int16_t, int16_t> centres[] = {{0, 0},       {767, 768},    {5, 384},     {384, 765},
                                                 {32760, 384}, {384, -32760}, {32767, 384}, {-32768, 384}};
  for (bool reversed : {false, true})
    for (auto [cx, cy] : centres) {
      Bench b;
      for (uint8_t &byte : b.font->bytes)
        byte = next() & next();
      std::string line;
      for (int i = 0; i < 40; ++i)
        line.push_back(static_cast<char>('A' + next() % 40));
      // At 32767 + 32730 and beyond a point's low 16 bits fall on the canvas.
      const int radius = cx == 32767 || cx == -32768 ? 32730 : cx > 30000 || cy < -30000 ? 32700 : 120;
      ArcPen pen = b.Pen();
      if (reversed)
        DrawArcTextReversed(pen, Wide(line), static_cast<int16_t>(radius), cx, cy, 0.8);
      else
        DrawArcText(pen, Wide(line), static_cast<int16_t>(radius), cx, cy, 0.8);
      auto reference = std::make_unique<Canvas>();
      ReferenceArcText(*reference, *b.font, b.tables, line, radius, 0.8, reversed, cx, cy);
      EXPECT_TRUE(reference->upper == b.canvas->upper && reference->lower == b.canvas->lower)
          << cx << "," << cy << (reversed ? " reversed" : "");
      // Two blank canvases would also compare equal, so this makes sure that each centre really
      // puts ink on the canvas.
      EXPECT_FALSE(InkOf(*b.canvas).empty()) << cx << "," << cy;
    }
}

// --- the letter percentage --------------------------------------------------

std::vector<int> StepThrough(int total, std::vector<int> at) {
  // Counts off a line of the given length and returns the percentage on show after each step
  // number listed in at, in step order.
  Bench b;
  b.Start({std::string(static_cast<size_t>(total), 'x')});
  std::vector<int> shown;
  for (int i = 1; i <= total; ++i) {
    StepLetterProgress(b.progress, b.percent);
    if (std::find(at.begin(), at.end(), i) != at.end())
      shown.push_back(b.Last());
  }
  return shown;
}

// Percentages round up: one letter of three is 33.3 and shows 34, and one of 2000 is 0.05 and
// shows 1. The count therefore starts at 1 or more and reaches 100 at the last letter.
TEST(LetterProgress, CountsLettersOff) {
  EXPECT_EQ(StepThrough(3, {1, 2, 3}), (std::vector<int>{34, 67, 100}));
  EXPECT_EQ(StepThrough(2000, {1, 2000}), (std::vector<int>{1, 100}));
  EXPECT_EQ(StepThrough(2, {1, 2}), (std::vector<int>{50, 100}));
}

// The total is 3 + 0 + 2 = 5, spaces and stars included. With a total of zero a step must not call
// back at all, as there is nothing to divide by.
TEST(LetterProgress, StartSumsEveryCharacterAndAnEmptyStageNeverDivides) {
  Bench b;
  b.Start({"A B", "", "**"});
  EXPECT_EQ(b.progress.total, 5);
  EXPECT_EQ(b.progress.remaining, 5);
  b.Start({""});
  EXPECT_EQ(b.progress.total, 0);
  StepLetterProgress(b.progress, b.percent);
  EXPECT_TRUE(b.shown.empty());
}

// The font is blank here, so the count cannot depend on ink. Three of the four characters give 75,
// and the dot on the second line takes the last step.
TEST(LetterProgress, ALineStepsOncePerCharacterSpacesAndDotsIncluded) {
  Bench b;
  b.Start({"A B", "*"});
  b.Arc("A B", false);
  EXPECT_EQ(b.progress.remaining, 1);
  EXPECT_EQ(b.Last(), 75);
  b.Arc("*", true, 273);
  EXPECT_EQ(b.progress.remaining, 0);
  EXPECT_EQ(b.Last(), 100);
}

TEST(LetterProgress, ArcAndCentreLinesShowEachPercentageInTurn) {
  Bench arc;
  FillGlyph(*arc.font, 'A');
  arc.Start({"A B"});
  arc.Arc("A B", false);
  EXPECT_EQ(arc.shown, (std::vector<int>{34, 67, 100}));

  Bench centre;
  centre.Start({"AB"});
  centre.Centre("AB");
  EXPECT_EQ(centre.shown, (std::vector<int>{50, 100}));
}

// --- centre text ------------------------------------------------------------

struct RowSpan {
  int top, bottom;
  bool operator==(const RowSpan &) const = default;
};

RowSpan RowsOf(const Points &ink) {
  // The start values lie outside the canvas on the far side, so the first pixel replaces both.
  // Empty ink returns {10000, -1}, which matches no real line.
  RowSpan s{10000, -1};
  for (auto [x, y] : ink) {
    s.top = std::min(s.top, y);
    s.bottom = std::max(s.bottom, y);
  }
  return s;
}

// Cells are 40 columns wide, so two of them start at 384 - 2 * 20 = 344 and the first column is
// 345. The second cell starts at 384 and its column 40 is 424. The glyph rows run from 410 to 454.
TEST(CentreText, LineABIsCentredBelowTheCentreRow) {
  Bench b;
  SetGlyphPixel(*b.font, 'A', 1, 1);
  SetGlyphPixel(*b.font, 'B', 45, 40);
  b.Start({"AB"});
  b.Centre("AB");
  EXPECT_EQ(InkOf(*b.canvas), (Points{{345, 410}, {424, 454}}));
  EXPECT_EQ(b.Last(), 100);
}

TEST(CentreText, LinesOfEachCountTakeTheirRows) {
  // rows[n - 1][g - 1]: the first glyph row of line g of n.
  const int firstRow[5][5] = {
      {410}, {360, 410}, {360, 410, 460}, {310, 360, 410, 460}, {310, 360, 410, 460, 510}};
  for (int n = 1; n <= 5; ++n)
    for (int g = 1; g <= n; ++g) {
      Bench b;
      FillGlyph(*b.font, 'X');
      b.Centre("X", g, n);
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
    b.Centre(std::string(static_cast<size_t>(c.length), 'W'));
    const Points ink = InkOf(*b.canvas);
    EXPECT_EQ(ink.size(), static_cast<size_t>(c.lastColumn - c.firstColumn + 1) * 45) << c.length;
    EXPECT_EQ(ink.begin()->first, c.firstColumn);
    EXPECT_EQ(ink.rbegin()->first, c.lastColumn);
    EXPECT_EQ(RowsOf(ink), (RowSpan{410, 454}));
  }
}

// Every ink bit of every glyph through SetPixel, for lines whose cells
// start at each position within a byte and run off each edge of the canvas.
TEST(CentreText, SameInkAsPixelByPixel) {
  uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  for (int length : {1, 2, 3, 7, 19, 20, 21, 255})
    for (int shift = 0; shift < 8; ++shift)
      for (int g : {1, 5}) {
        Bench b;
        for (uint8_t &byte : b.font->bytes)
          byte = next() & next();
        std::string line;
        for (int i = 0; i < length; ++i)
          line.push_back(static_cast<char>('A' + next() % 40));
        // The left edge is centreX - 20 * length and 20 * length is a multiple of 4, so eight
        // successive shifts bring it to each bit position within a byte.
        const auto centreX = static_cast<int16_t>(380 + shift + (g == 5 ? 370 : 0));
        const auto centreY =
            static_cast<int16_t>(g == 5 ? 700 : 40); // the lines cut by the bottom or the top
        DrawCentreText(*b.canvas, b.Glyphs(), b.progress, b.percent, Wide(line), centreX, centreY, g, 5);
        auto reference = std::make_unique<Canvas>();
        const int left = centreX - 20 * length, top = centreY + 50 * (g - 5 / 2) - 25;
        for (int m = 1; m <= length; ++m) {
          const int cellLeft = left + 40 * (m - 1);
          // A cell covers columns cellLeft + 1 to cellLeft + 40. It is passed over only when none
          // of them is on the canvas; a cell cut by an edge is still laid pixel by pixel.
          if (cellLeft + 40 < 0 || cellLeft + 1 >= kCanvasSize)
            continue;
          const int c = static_cast<unsigned char>(line[static_cast<size_t>(m - 1)]);
          for (int r = 1; r <= 45; ++r)
            for (int k = 1; k <= 5; ++k)
              for (int l = 1; l <= 8; ++l)
                if (GlyphByte(*b.font, c, r, k) & (0x80 >> (l - 1)))
                  SetPixel(*reference, static_cast<int16_t>(cellLeft + 8 * (k - 1) + l),
                           static_cast<int16_t>(top + r));
        }
        EXPECT_TRUE(reference->upper == b.canvas->upper && reference->lower == b.canvas->lower)
            << length << " letters, shift " << shift << ", line " << g;
      }
}

// Unlike the arc lettering, the centre has no special case for these two characters: a space with
// ink in its glyph shows it, and '*' is not replaced by a dot.
TEST(CentreText, SpaceAndStarAreDrawnFromTheirGlyphs) {
  Bench b;
  b.secondStar = false;
  SetGlyphPixel(*b.font, ' ', 1, 1);
  SetGlyphPixel(*b.font, '*', 1, 1);
  b.Centre(" *");
  EXPECT_EQ(InkOf(*b.canvas), (Points{{345, 410}, {385, 410}}));
}

// --- bad input --------------------------------------------------------------

std::string EveryByte() {
  // Code zero is left out, so index i holds code i + 1. The counter is an int because an unsigned
  // char could never exceed 255 and the loop would not end.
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
      b.Start({line});
      const int radius = ClassicGeometry(false, 0).lineRadii[static_cast<size_t>(g - 1)];
      b.Arc(line, reversed, radius);
      EXPECT_EQ(b.progress.remaining, 0);
      // Letters reach from the line's radius to about 35 pixels beyond it. The few pixels of slack
      // on each side take up rounding and the corners of a letter, which lie slightly farther out
      // than its middle.
      const int inner = radius - 3, outer = radius + 38;
      for (auto [x, y] : InkOf(*b.canvas)) {
        // Half a pixel is added to x because each glyph pixel is drawn as a pair, x and x + 1.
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
    // The length is given explicitly. Built from the literal alone, the string would end at the
    // zero byte and be empty, and the case would pass no character at all.
    const std::string line("\0", 1);
    b.Start({line});
    b.Arc(line, reversed);
    EXPECT_TRUE(InkOf(*b.canvas).empty());
    EXPECT_EQ(b.Last(), 100);
  }
}

// The centre draws from glyphs without skipping spaces, so code zero needs its own check here:
// glyphs start at code 1 and there is none to read for it.
TEST(BadInput, CodeZeroInTheCentreDrawsNothingButCounts) {
  Bench b;
  b.font->bytes.fill(0xFF);
  const std::string line("\0", 1);
  b.Start({line});
  b.Centre(line);
  EXPECT_TRUE(InkOf(*b.canvas).empty());
  EXPECT_EQ(b.Last(), 100);
}

// --- the two stages ---------------------------------------------------------

// The centre and lettering stages of the engine over a request, with the
// percentages of each stage kept.
struct Stages {
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
  std::unique_ptr<GlyphFont> font = std::make_unique<GlyphFont>(); // blank unless a test fills it
  SealRequest request;
  ComposeResult result;
  // Indexing with a stage that showed nothing adds an empty entry. A check that the map itself is
  // empty therefore has to come before any indexing.
  std::map<Stage, std::vector<int>> shown;
  ProgressFn progress = [this](Stage stage, int p) { shown[stage].push_back(p); };
  Stages() {
    request.glyphs.font = font.get();
    request.centreKind = CentreKind::None;
  }
  void Run() {
    // The geometry goes into result before the stages that take result are called. Run makes no
    // new canvas, so a second call draws over what the first one left.
    result.geometry = GeometryOf(request);
    ComposeCentre(request, *canvas, result, progress);
    ComposeLettering(request, result, *canvas, progress);
  }
};

TEST(Stages, HeaviestSealStaysOnTheCanvas) {
  Stages s;
  s.font->bytes.fill(0xFF);
  s.request.centreKind = CentreKind::Text;
  const std::u32string line = Wide(EveryByte());
  s.request.clockwise.assign(5, line);
  s.request.counterClockwise.assign(5, line);
  s.request.centre.assign(5, line);
  s.Run();
  EXPECT_EQ(s.shown[Stage::Centre].size(), 5u * 255);
  EXPECT_EQ(s.shown[Stage::Centre].back(), 100);
  EXPECT_EQ(s.shown[Stage::Lettering].size(), 10u * 255);
  EXPECT_EQ(s.shown[Stage::Lettering].back(), 100);
  for (auto [x, y] : InkOf(*s.canvas))
    ASSERT_TRUE(x >= 0 && x < kCanvasSize && y >= 1 && y <= kCanvasSize);
}

// Both groups share one count: 5 * 250 + 3 * 250 = 2000. The 20th letter is exactly 1 percent, and
// the 21st is 1.05, which rounds up to 2.
TEST(Stages, TwoThousandLettersOfBothGroupsCountFromOnePercent) {
  Stages s;
  s.request.clockwise.assign(5, std::u32string(250, U'A'));
  s.request.counterClockwise.assign(3, std::u32string(250, U'B'));
  s.Run();
  const std::vector<int> &shown = s.shown[Stage::Lettering];
  ASSERT_EQ(shown.size(), 2000u);
  EXPECT_EQ(shown.front(), 1);
  EXPECT_EQ(shown[19], 1);
  EXPECT_EQ(shown[20], 2);
  EXPECT_EQ(shown.back(), 100);
  // Never falling, so each number covers the one before it.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

// Nine lines of two letters would take 18 steps. Ten steps show that the lines past the fifth are
// neither drawn nor counted.
TEST(Stages, GroupsAreHeldToFiveLines) {
  Stages s;
  s.request.clockwise.assign(9, U"AB");
  s.Run();
  EXPECT_EQ(s.shown[Stage::Lettering].size(), 10u);
}

TEST(Stages, EmptyGroupsShowNoPercentage) {
  Stages s;
  s.request.centreKind = CentreKind::Text;
  s.request.clockwise.assign(5, U"");
  s.request.counterClockwise.assign(5, U"");
  s.request.centre.assign(5, U"");
  s.Run();
  EXPECT_TRUE(s.shown.empty());
  EXPECT_TRUE(InkOf(*s.canvas).empty());
}

TEST(Stages, CharactersWithoutAGlyphAreBlankButCounted) {
  Stages s;
  s.font->bytes.fill(0xFF);
  s.request.clockwise = {U"A\u0416\U0001F600"}; // beyond the classic font's 255 codes
  // Each of the two is a single char32_t, so the line has three characters. It must leave the same
  // ink as "A" followed by two spaces, which keeps the 'A' in the same place.
  s.Run();
  EXPECT_EQ(s.shown[Stage::Lettering], (std::vector<int>{34, 67, 100}));
  Stages only;
  only.font->bytes.fill(0xFF);
  only.request.clockwise = {U"A  "};
  only.Run();
  EXPECT_EQ(InkOf(*s.canvas), InkOf(*only.canvas));
}

TEST(Stages, CellsByCodePointComeBeforeTheFont) {
  std::unordered_map<char32_t, GlyphCell> cells;
  // The cell for 'A' is blank while its font glyph is full, so missing ink proves the cell was
  // taken. U+0416 has no glyph in the font, so its ink can only come from the cell.
  cells[U'\u0416'].fill(0xFF);
  cells[U'A'].fill(0);
  Stages s;
  s.font->bytes.fill(0xFF);
  s.request.glyphs.cells = &cells;
  s.request.centreKind = CentreKind::Text;
  s.request.centre = {U"A"};
  s.Run();
  EXPECT_TRUE(InkOf(*s.canvas).empty());
  // The second run uses the same canvas, which the first run left blank, so all the ink counted is
  // that of one 40 by 45 cell.
  s.request.centre = {U"\u0416"};
  s.Run();
  EXPECT_EQ(InkOf(*s.canvas).size(), 40u * 45);
}

} // namespace
} // namespace zolvo
