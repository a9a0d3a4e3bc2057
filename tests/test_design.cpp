// Designed seals: shapes, lines along arcs and across, centre items, checked
// through what the layout says it drew (every glyph inside its cell, every
// line's polygon simple and around its glyphs, lines apart from each other)
// and through the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/design.h"
#include "design/design_truth.h"
#include "design/encode_design.h"
#include "engine/code_page.h"
#include "engine/utf8.h"
#include "layout/seal_geometry.h"
#include "spec/design_fields.h"
#include "support.h"

namespace zolvo {
namespace {

// A path that cannot be opened gives an empty vector, not an error, because the iterators meet the
// end at once. EachLaysOut relies on this to skip a preset whose font is not installed.
std::vector<uint8_t> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The sans, serif and classic faces must open, or the test that first asks for the fonts fails.
// The CJK face may be absent: the outcome is kept in cjkOpened so that the rows needing it can
// skip.
struct Fonts {
  TypeFace sans, serif, cjk, classic;
  bool cjkOpened = false;
  // EXPECT is needed here: a fatal ASSERT returns from the function, which gtest does not allow in
  // a constructor.
  Fonts() {
    EXPECT_EQ(OpenTypeFace(ReadBytes(std::string(ZOLVO_DATA_DIR) + "/DejaVuSansCondensed-Bold.ttf"), 0, sans),
              "");
    EXPECT_EQ(OpenTypeFace(ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"), 0, serif), "");
    EXPECT_EQ(OpenClassicFace(ReadBytes(std::string(ZOLVO_DATA_DIR) + "/script"), classic), "");
    cjkOpened =
        OpenTypeFace(ReadBytes("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"), 0, cjk).empty();
  }
};
// The fonts are opened once, on the first call, and live until the program ends, so the TypeFace
// pointers that tests take from here stay valid. The reference is not const because the layout
// takes plain TypeFace pointers.
Fonts &TheFonts() {
  static Fonts fonts;
  return fonts;
}

// Twice the signed area of the triangle o, a, b: the sign tells on which side of the line from o
// to a the point b lies, and zero means the three are in line. With o (0, 0), a (1, 0) and b (0,
// 1) it is 1; with a and b swapped it is -1.
double Cross(DesignPoint o, DesignPoint a, DesignPoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// True where each segment's ends lie strictly on opposite sides of the other. Touching ends and
// segments along one line give a zero and do not count. For (0,0)-(2,2) and (0,2)-(2,0) the four
// values are -4, 4, 4, -4, so they cross.
bool SegmentsCross(DesignPoint a, DesignPoint b, DesignPoint c, DesignPoint d) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Compares the edges pair by pair, edge i running from p[i] to p[i + 1]. Edges next to each other
// share a corner and are passed over, hence j starting at i + 2.
bool Simple(const std::vector<DesignPoint> &p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      // The last edge runs from p[n - 1] back to p[0], so it shares a corner with edge 0 although
      // their indices are far apart.
      if (i == 0 && j == n - 1)
        continue; // neighbours round the end
      if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
        return false;
    }
  return true;
}

// Counts how many edges a ray from q towards greater x meets: an odd count means inside. j trails
// i by one, starting at the last corner, so the closing edge is counted too. An empty polygon
// holds no point, since the loop does not run.
bool Inside(const std::vector<DesignPoint> &polygon, DesignPoint q) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const DesignPoint a = polygon[i], b = polygon[j];
    // Comparing with > on both ends counts a corner at the ray's height for one of its two edges
    // at most on each side, and leaves out level edges, so b.y - a.y is not zero in the division.
    // For the square (0,0)-(4,4) and q (1,1), only the right edge at x = 4 flips the answer.
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

bool InsideQuad(const std::array<DesignPoint, 4> &quad, DesignPoint p) {
  // The quad is convex: p on the inner side of every edge, give or take
  // rounding.
  double sign = 0;
  // The first edge that p is clearly off sets the sign and the later ones must agree with it, so
  // quads wound either way are accepted.
  for (int i = 0; i < 4; ++i) {
    const double c = Cross(quad[i], quad[(i + 1) % 4], p);
    // The cross product is the edge's length times p's distance from it, so for an edge of 20
    // pixels this forgives 0.00000005 of a pixel. Such a point counts as on the edge and does not
    // set the sign.
    if (std::abs(c) < 1e-6)
      continue;
    if (sign == 0)
      sign = c;
    else if ((c > 0) != (sign > 0))
      return false;
  }
  return true;
}

// Needs two polygons with at least one point each.
bool Disjoint(const std::vector<DesignPoint> &a, const std::vector<DesignPoint> &b) {
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j)
      if (SegmentsCross(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()]))
        return false;
  // With no edges crossing, the polygons are either apart or one lies wholly within the other, so
  // testing one corner of each settles it.
  return !Inside(a, b[0]) && !Inside(b, a[0]);
}

// Sets just the text, place and span; the other fields keep DesignLine's defaults. A test that
// wants a weight, start or size sets it on the returned line afterwards.
DesignLine Arc(const char32_t *text, LinePlace place, double span = kAuto) {
  DesignLine line;
  line.text = text;
  line.place = place;
  line.span = span;
  return line;
}

// The kind is left at DesignItem's default. DesignCases counts these items among those that give a
// region, so that default has to be the text kind.
DesignItem Text(const char32_t *text, double size = kAuto) {
  DesignItem item;
  item.text = text;
  item.size = size;
  return item;
}

// A picture: a ring with a bar across it, 60 x 40 pixels.
InkMask RingMask() {
  InkMask mask;
  mask.width = 60, mask.height = 40;
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      // Dividing the x offset by 1.5 stretches the ring into an ellipse: its outer edge reaches
      // 28.5 pixels sideways and 19 up and down from the middle at (29.5, 19.5), which fits the 60
      // x 40 mask.
      const double r = std::hypot((x - 29.5) / 1.5, y - 19.5);
      // Pixels are appended row by row, so y must stay the outer loop. The bar covers rows 18 to
      // 21 over the whole width.
      mask.ink.push_back((r > 12 && r < 19) || (y > 17 && y < 22));
    }
  return mask;
}

// One row of the table. The name becomes part of the gtest name, so it must be unique and hold
// only letters, digits and underscores.
struct Case {
  const char *name;
  SealShape shape;
  std::vector<DesignLine> lines;
  std::vector<DesignItem> centre;
  int font;      // 0 sans, 1 serif, 2 CJK, 3 the classic glyph font (with sans for what they lack)
  int frame = 0; // the classic frame: 1 single, 2 double
};

std::vector<Case> Cases() {
  DesignItem star;
  star.kind = ItemKind::Star;
  DesignItem emblem;
  emblem.kind = ItemKind::Emblem;
  emblem.size = 9;
  DesignItem picture;
  picture.kind = ItemKind::Picture;
  picture.size = 7;
  picture.maxWidth = 14;
  DesignItem smallStar = star;
  smallStar.size = 6;
  DesignItem column;
  column.kind = ItemKind::Column;
  column.text = U"山田";
  const SealShape circle{ShapeKind::Circle, 40, 40, 0}, oval{ShapeKind::Ellipse, 40, 30, 0},
      square{ShapeKind::Rectangle, 24, 24, 2}, wide{ShapeKind::Rectangle, 58, 24, 1},
      triangle{ShapeKind::Triangle, 44, 38, 0};
  const DesignLine top = Arc(U"ACME TRADING LIMITED", LinePlace::Top);
  const DesignLine bottom = Arc(U"LONDON", LinePlace::Bottom);
  // Copies, so the plain top and bottom lines stay unchanged for the other rows. A positive weight
  // thickens the strokes and a negative one thins them; the glyphs must stay inside their cells
  // either way.
  DesignLine boldTop = top, lightBottom = bottom;
  boldTop.weight = 0.35, lightBottom.weight = -0.15;
  DesignItem boldText = Text(U"FOR DOCUMENTS", 3);
  boldText.weight = 0.3;
  DesignLine arc = Arc(U"SINCE 1901", LinePlace::Arc, 80);
  arc.start = 50;
  // The row circle_padded_lines covers blanks: its top line must give a region without the outer
  // spaces, and its bottom line, three spaces, no region at all. The row square_columns_cjk uses
  // one column item twice, which must give two separate regions.
  return {
      {"circle_top_bottom_sans", circle, {top, bottom}, {star}, 0},
      {"circle_top_bottom_serif", circle, {top, bottom}, {Text(U"FOR DOCUMENTS")}, 1},
      {"circle_two_top_lines", circle, {top, Arc(U"REG 01234567", LinePlace::Top)}, {}, 0},
      {"circle_arc_and_accents", circle, {Arc(U"ÉCOLE ÑANDÚ ÅSA", LinePlace::Top), arc}, {}, 1},
      {"circle_padded_lines",
       circle,
       {Arc(U"  ACME  ", LinePlace::Top), Arc(U"   ", LinePlace::Bottom)},
       {},
       0},
      {"oval_top_bottom_centre", oval, {top, bottom}, {Text(U"91110000MA01234567", 2.6)}, 0},
      {"oval_cjk",
       oval,
       {Arc(U"某某市示例贸易有限公司", LinePlace::Top, 230)},
       {Text(U"发票专用章", 3.6)},
       2},
      {"square_columns_cjk", square, {}, {column, column}, 2},
      {"circle_emblem_star_and_text",
       circle,
       {top, bottom},
       {emblem, smallStar, Text(U"FOR DOCUMENTS", 2.4)},
       0},
      {"circle_bolder_and_lighter", circle, {boldTop, lightBottom}, {boldText}, 1},
      {"circle_classic_frame",
       circle,
       {top, Arc(U"REG 01234567", LinePlace::Top)},
       {Text(U"FOR DOCUMENTS", 2.5)},
       0,
       1},
      {"circle_classic_double_frame", circle, {top, bottom}, {star}, 1, 2},
      {"circle_classic_glyphs_in_the_classic_frame",
       circle,
       {Arc(U"ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ", LinePlace::Top), Arc(U"МОСКВА", LinePlace::Bottom)},
       {Text(U"«ВЕКТОР» №1", 3)},
       3,
       1},
      {"oval_classic_glyphs", oval, {top, bottom}, {Text(U"Script & g", 2.6)}, 3},
      {"oval_picture_and_text", oval, {top}, {picture, Text(U"91110000MA01234567", 2.2)}, 0},
      {"rectangle_picture_beside_lines", wide, {}, {picture, Text(U"ACME TRADING GMBH", 3.2)}, 1},
      {"rectangle_lines",
       wide,
       {},
       {Text(U"ACME TRADING GMBH", 3.6), Text(U"Hauptstraße 1, Berlin", 2.6)},
       0},
      {"rectangle_arc", wide, {Arc(U"ACME", LinePlace::Top, 40)}, {}, 1},
      {"triangle_top", triangle, {Arc(U"TRIANGLE SEAL CO", LinePlace::Top)}, {star}, 0},
      {"right_to_left",
       circle,
       {Arc(U"שלום עולם", LinePlace::Top, 120), Arc(U"مرحبا بالعالم", LinePlace::Bottom)},
       {},
       0},
  };
}

class DesignCases : public testing::TestWithParam<Case> {};

// Works from the geometry to the pixels: lay the case out, check pictures, then each region's
// glyphs and polygons, then each pair of regions, and last fill the outlines.
TEST_P(DesignCases, GlyphsInCellsPolygonsSimpleAndApart) {
  const Case &c = GetParam();
  Fonts &fonts = TheFonts();
  std::vector<TypeFace *> faces;
  if (c.font == 2) {
    // GTEST_SKIP returns from the test body, so nothing below runs for this row.
    if (!fonts.cjkOpened)
      GTEST_SKIP() << "no CJK font (fonts-noto-cjk)";
    faces = {&fonts.cjk, &fonts.sans};
  } else if (c.font == 3) {
    faces = {&fonts.classic, &fonts.sans};
  } else {
    faces = {c.font == 0 ? &fonts.sans : &fonts.serif};
  }
  DesignSpec spec;
  spec.shape = c.shape;
  spec.lines = c.lines;
  spec.centre = c.centre;
  // 600 dots an inch, about 23.6 pixels a millimetre, so a circle 40 mm wide is about 945 pixels
  // across.
  spec.pixelsPerMm = 600 / 25.4;
  // A text too long for its place is made smaller instead of failing the layout, so the rows test
  // geometry and not whether their texts happen to fit.
  spec.fit = FitMode::Shrink;
  // Given to each row alike, because the layout refuses a picture item when the spec has no
  // picture.
  spec.picture = RingMask();
  spec.frame = c.frame;
  const DesignResult result = LayOutDesign(spec, faces);
  ASSERT_TRUE(result.ok) << result.error;
  // The emblem and the picture lie inside the image, clear of every line.
  size_t pictures = 0;
  for (const DesignElement &e : result.elements) {
    if (e.kind != "emblem" && e.kind != "picture")
      continue;
    ++pictures;
    for (const DesignPoint &p : e.outline.points) {
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x <= result.width && p.y <= result.height) << e.kind;
      for (const DesignRegion &region : result.regions)
        ASSERT_FALSE(Inside(region.polygon, p)) << e.kind << " in the line " << Utf8(region.shown);
    }
  }
  // Guards the loop above: had the layout drawn no emblem or picture, that loop would have passed
  // without checking anything.
  EXPECT_EQ(pictures,
            static_cast<size_t>(std::count_if(c.centre.begin(), c.centre.end(), [](const DesignItem &i) {
              return i.kind == ItemKind::Emblem || i.kind == ItemKind::Picture;
            })));
  size_t inked = 0;
  // The comparison adds 1 for a line with at least one character other than a space, else 0. For
  // circle_padded_lines, "  ACME  " adds 1 and "   " adds 0, so one region is expected.
  for (const DesignLine &line : c.lines)
    inked += std::count_if(line.text.begin(), line.text.end(), [](char32_t ch) { return ch != U' '; }) > 0;
  // Stars, emblems and pictures carry no text and give no region.
  for (const DesignItem &item : c.centre)
    inked += item.kind == ItemKind::Text || item.kind == ItemKind::Column;
  EXPECT_EQ(result.regions.size(), inked);
  for (size_t r = 0; r < result.regions.size(); ++r) {
    const DesignRegion &region = result.regions[r];
    SCOPED_TRACE("region " + std::to_string(r));
    // Quads, characters and outlines run in parallel, one entry for each character, so the index q
    // below serves for both the quad and the outline.
    EXPECT_EQ(region.quads.size(), region.characters.size());
    EXPECT_EQ(region.shown.front() == U' ' || region.shown.back() == U' ', false);
    // Every point of a glyph's outline (so all its ink) lies in its quad.
    for (size_t q = 0; q < region.quads.size(); ++q) {
      // SIZE_MAX marks a character with no outline of its own. It has to be passed over before it
      // is used as an index into the elements.
      if (region.outlines[q] == SIZE_MAX)
        continue;
      for (const DesignPoint &p : result.elements[region.outlines[q]].outline.points)
        ASSERT_TRUE(InsideQuad(region.quads[q], p)) << "glyph " << q << " at " << p.x << ", " << p.y;
    }
    // 0 stands for the polygon the layout made itself; for 4 and 16 RegionPolygon makes one with
    // exactly that many points.
    for (int n : {0, 4, 16}) {
      const std::vector<DesignPoint> polygon = n == 0 ? region.polygon : RegionPolygon(spec, result, r, n);
      SCOPED_TRACE("points " + std::to_string(n));
      ASSERT_GE(polygon.size(), 4u);
      EXPECT_EQ(polygon.size() % 2, 0u);
      if (n > 0) {
        EXPECT_EQ(polygon.size(), static_cast<size_t>(n));
      }
      EXPECT_TRUE(Simple(polygon));
      // Four corners cannot follow a line bent along an arc, so for that pairing the glyphs need
      // not lie inside. The polygon must still be simple.
      if (n != 4 || !region.frame.arc) {
        for (const auto &quad : region.quads)
          for (const DesignPoint &p : quad) {
            EXPECT_TRUE(Inside(polygon, p)) << p.x << ", " << p.y;
          }
      }
    }
    // Starting at r + 1 compares each pair of regions once and no region with itself.
    for (size_t o = r + 1; o < result.regions.size(); ++o)
      EXPECT_TRUE(Disjoint(region.polygon, result.regions[o].polygon)) << "regions " << r << " and " << o;
  }
  Coverage coverage;
  ASSERT_TRUE(RasteriseDesign(result, coverage));
  EXPECT_EQ(coverage.pixels.size(), static_cast<size_t>(result.width) * static_cast<size_t>(result.height));
}

// The table is built when the tests are registered, before a test body runs. A Case therefore
// holds a font number, which is turned into faces inside the test, and not a pointer to an opened
// font.
INSTANTIATE_TEST_SUITE_P(Table, DesignCases, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case> &info) {
                           return std::string(info.param.name);
                         });

TEST(DesignRaster, SmoothEdgesTheSameBytesEveryTimeAndTheSizeAsked) {
  TypeFace *faces[] = {&TheFonts().sans};
  DesignSpec spec;
  spec.lines = {Arc(U"ACME TRADING LIMITED", LinePlace::Top), Arc(U"LONDON", LinePlace::Bottom)};
  // 40 mm at this scale is 4094 pixels, and the layout adds 2 to the size, which gives the 4096
  // expected below.
  spec.pixelsPerMm = 4094.0 / 40;
  const DesignResult result = LayOutDesign(spec, faces);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.width, 4096);
  Coverage a, b;
  ASSERT_TRUE(RasteriseDesign(result, a));
  // Laid out afresh for the second drawing, so the comparison covers the layout as well as the
  // filling.
  ASSERT_TRUE(RasteriseDesign(LayOutDesign(spec, faces), b));
  EXPECT_EQ(a.pixels, b.pixels);
  // Grey levels along the edges: many pixels neither paper nor full ink.
  const auto grey =
      std::count_if(a.pixels.begin(), a.pixels.end(), [](uint8_t v) { return v > 0 && v < 255; });
  // A floor, not an exact figure: for scale, the ring's outer edge alone is about 12,860 pixels
  // long (pi x 4094).
  EXPECT_GT(grey, 20000);
  // The ring's middle is full ink, the centre paper.
  EXPECT_EQ(a.at(2048, 20), 255);
  EXPECT_EQ(a.at(2048, 2048), 0);
  const std::vector<uint8_t> png = EncodeDesignPng(a, {});
  ASSERT_GT(png.size(), 8u);
  // A PNG file starts with the byte 0x89 and then the letters PNG.
  EXPECT_EQ(png[1], 'P');
}

// Each spec differs from the default in what its case is about, so the error can come from nothing
// else. Messages are matched as a part of the error, which may say more.
TEST(DesignErrors, EachBadFieldIsNamedWithItsReason) {
  TypeFace *faces[] = {&TheFonts().sans};
  struct Bad {
    const char *name;
    DesignSpec spec;
    const char *message;
  };
  DesignSpec span, small, tooLong, tooFewPixels, tooManyPixels, border, wideCentre;
  span.lines = {Arc(U"ACME", LinePlace::Top, 400)};
  small.lines = {Arc(U"ACME", LinePlace::Top)};
  // Less than one pixel at any scale below 100 pixels a millimetre.
  small.lines[0].size = 0.01;
  tooLong.lines = {
      Arc(U"A VERY LONG NAME OF A COMPANY THAT WILL NEVER FIT ON ITS ARC AT ALL", LinePlace::Top, 90)};
  // The default seal is 40 mm wide, so 1 pixel a millimetre gives 40 + 2 = 42 pixels a side, and
  // the 500 below gives 20000 + 2 = 20002. Both fall outside 64..16384.
  tooFewPixels.pixelsPerMm = 1;
  tooManyPixels.pixelsPerMm = 500;
  border.borders = {{0, 0, BorderStyle::Solid}};
  wideCentre.centre = {Text(U"A CENTRE LINE FAR TOO WIDE FOR ANY SEAL OF THIS SIZE", 4)};
  const Bad cases[] = {
      {"span", span, "line 1: the span 400° is not within 0..360°"},
      {"size", small, "line 1: the letter size 0.01 mm is below one pixel"},
      {"long", tooLong, "line 1 is too long for its span of 90°"},
      {"few pixels", tooFewPixels, "size: 42 x 42 pixels is not within 64..16384 pixels a side"},
      {"many pixels", tooManyPixels, "size: 20002 x 20002 pixels is not within 64..16384 pixels a side"},
      {"border", border, "border 1: the width must be above 0 mm"},
      {"centre", wideCentre, "centre item 1 is too wide for the room"},
  };
  for (const Bad &bad : cases) {
    SCOPED_TRACE(bad.name);
    const DesignResult result = LayOutDesign(bad.spec, faces);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(bad.message), std::string::npos) << result.error;
  }
  // The line too long fits with --fit shrink, in smaller letters.
  tooLong.fit = FitMode::Shrink;
  // The cases hold copies of the specs, so changing the fit here does not touch the case that had
  // to fail.
  EXPECT_TRUE(LayOutDesign(tooLong, faces).ok);
}

// The sans face is the only one given, so there is no second face to supply the character U+5C71.
// The error must name its code point.
TEST(DesignErrors, MissingGlyphsAreListed) {
  TypeFace *faces[] = {&TheFonts().sans};
  DesignSpec spec;
  spec.lines = {Arc(U"ACME 山", LinePlace::Top)};
  const DesignResult result = LayOutDesign(spec, faces);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("U+5C71"), std::string::npos) << result.error;
}

TEST(DesignOutput, SvgAndPdfCarryTheSameOutlines) {
  TypeFace *faces[] = {&TheFonts().sans};
  DesignSpec spec;
  spec.lines = {Arc(U"ACME", LinePlace::Top)};
  const DesignResult result = LayOutDesign(spec, faces);
  ASSERT_TRUE(result.ok);
  DesignLook look;
  // The outlines are in pixels, so the look has to carry the same scale as the spec they were laid
  // out with.
  look.pixelsPerMm = spec.pixelsPerMm;
  const std::string svg = EncodeDesignSvg(result, look);
  size_t paths = 0;
  for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
    ++paths;
  // One path for each element: none is dropped, and none is split or merged.
  EXPECT_EQ(paths, result.elements.size());
  test::TempDir dir;
  EXPECT_EQ(test::SvgInvalidity(dir.Write("design.svg", svg)), "");
  const std::vector<uint8_t> pdf = EncodeDesignPdf(result, look);
  ASSERT_GT(pdf.size(), 100u);
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
  EXPECT_EQ(EncodeDesignPdf(result, look), pdf); // no clock in the file
}

} // namespace
} // namespace zolvo

namespace zolvo {
namespace {

using Json = DesignJsonValue;

// Reads, writes, reads and writes again, then compares the two written forms. The input itself is
// no fit measure, since fields at their defaults are left out when written.
TEST(DesignJson, WrittenBackAsReadWithOnlyWhatDiffers) {
  const Json in = Json::parse(R"({"shape": "ellipse", "width": 40, "height": 30, "fit": "shrink",
    "borders": [{"width": 1.2}, {"inset": 1.6, "width": 0.4, "style": "rope"}],
    "top": [{"span": 230, "size": 4.2}], "bottom": [{"span": null}],
    "arcs": [{"text": "SINCE 1901", "place": "arc", "start": 40, "span": 60}],
    "centre": [{"kind": "star", "size": 12, "outlined": true}, {"size": 3.7, "y": 0, "max_width": 26}],
    "polygon_points": 16})");
  DesignFields fields;
  std::string at, reason;
  ASSERT_TRUE(ReadDesignJson(in, fields, at, reason)) << at << ": " << reason;
  EXPECT_EQ(fields.shape.kind, ShapeKind::Ellipse);
  EXPECT_EQ(fields.borders[1].style, BorderStyle::Rope);
  EXPECT_EQ(fields.centre[0].kind, ItemKind::Star);
  EXPECT_EQ(fields.arcs[0].text, U"SINCE 1901");
  const Json out = DesignJson(fields);
  DesignFields again;
  ASSERT_TRUE(ReadDesignJson(out, again, at, reason)) << at << ": " << reason;
  EXPECT_EQ(DesignJson(again), out);
  EXPECT_FALSE(out.contains("dpi")); // the default is left out
  // The inset and the style were not given for this border, so neither may appear in what is
  // written.
  EXPECT_EQ(out["borders"][0], Json::parse(R"({"width": 1.2})"));
  EXPECT_EQ(DesignJson(DesignFields{}), Json::object());
}

// The place is compared whole and the reason in part. Places start with a dot and count list
// entries from 0: with a good first top line and a bad second one, the fault is at .top[1].size.
TEST(DesignJson, EachFaultNamesItsFieldAndReason) {
  const struct {
    const char *json, *at, *reason;
  } cases[] = {
      {R"({"shape": "hexagon"})", ".shape", "must be 'circle', 'ellipse', 'rectangle' or 'triangle'"},
      {R"({"width": 0})", ".width", "0 is not within 0 (not at it)..2000"},
      {R"({"top": [{"span": 400}]})", ".top[0].span", "400 is not within 0 (not at it)..360"},
      {R"({"top": [{"span": 200}, {"size": "big"}]})", ".top[1].size", "must be a number"},
      {R"({"borders": [{"style": "wavy"}]})", ".borders[0].style",
       "must be 'solid', 'double', 'dotted' or 'rope'"},
      {R"({"borders": {"width": 1}})", ".borders", "must be a list"},
      {R"({"centre": [{"points": 2.5}]})", ".centre[0].points", "must be a whole number"},
      {R"({"colour": "red"})", ".colour", "no such field"},
      {R"({"arcs": [{"txt": "A"}]})", ".arcs[0].txt", "no such field"},
      {R"({"polygon_points": 7})", ".polygon_points", "7 is not an even number of 4 or more (or 0)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    DesignFields fields;
    std::string at, reason;
    EXPECT_FALSE(ReadDesignJson(Json::parse(c.json), fields, at, reason));
    EXPECT_EQ(at, c.at);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(DesignJson, SchemaHoldsEveryField) {
  const Json schema = DesignSchema();
  for (const char *name : {"shape", "width", "height", "corner_radius", "borders", "top", "bottom", "arcs",
                           "centre", "fit", "condense", "polygon_points"})
    EXPECT_TRUE(schema["properties"].contains(name)) << name;
  // The four styles are solid, double, dotted and rope, the same ones the message for a bad style
  // lists.
  EXPECT_EQ(schema["properties"]["borders"]["items"]["properties"]["style"]["enum"].size(), 4u);
}

// One top style serves two texts, so TWO takes over ONE's style. In the centre the star takes no
// text, the plain item takes FOUR, and FIVE has no item left and gets one added, which makes
// three.
TEST(DesignJson, TheSpecsTextsGoOnTheTopTheBottomAndTheCentre) {
  DesignFields fields;
  fields.top = {LineStyle{kAuto, 200, 3, kAuto, kAuto}};
  DesignItem star;
  star.kind = ItemKind::Star;
  fields.centre = {star, DesignItem{}};
  const DesignSpec spec =
      MakeDesignSpec(fields, {U"ONE", U"TWO"}, {U"THREE"}, {U"FOUR", U"FIVE"}, std::nullopt, 30.0);
  ASSERT_EQ(spec.lines.size(), 3u);
  EXPECT_EQ(spec.lines[1].span, 200); // the last style for the rest
  EXPECT_EQ(spec.lines[2].place, LinePlace::Bottom);
  ASSERT_EQ(spec.centre.size(), 3u);
  EXPECT_EQ(spec.centre[1].text, U"FOUR");
  EXPECT_EQ(spec.centre[2].text, U"FIVE");
  EXPECT_EQ(spec.shape.width, 30);
  // The optional value before the width was left empty, so the scale stays at 600 dots an inch.
  EXPECT_DOUBLE_EQ(spec.pixelsPerMm, 600 / 25.4);
}

// Every preset's design lays out with its own texts and font.
TEST(DesignPresets, EachLaysOut) {
  Fonts &fonts = TheFonts();
  for (const char *name :
       {"ru-company", "cn-company", "cn-invoice", "jp-name", "notary", "date-stamp", "eu-rect"}) {
    SCOPED_TRACE(name);
    const Json preset =
        Json::parse(ReadBytes(std::string(ZOLVO_SOURCE_DIR) + "/data/presets/" + name + ".json"));
    DesignFields fields;
    std::string at, reason;
    ASSERT_TRUE(ReadDesignJson(preset["design"], fields, at, reason)) << at << ": " << reason;
    // A key the preset does not have gives an empty list, not a failure.
    const auto texts = [&](const char *key) {
      std::vector<std::u32string> out;
      for (const Json &line : preset.value(key, Json::array()))
        out.push_back(*DecodeUtf8(line.get<std::string>()));
      return out;
    };
    std::vector<TypeFace *> faces{&fonts.sans};
    // Declared inside the loop, so each preset starts with a fresh face that lives until its
    // layout is done. It is put in front of the sans face, so the preset's own font comes first.
    TypeFace own;
    if (preset.contains("font")) {
      const std::vector<uint8_t> bytes = ReadBytes(preset["font"].get<std::string>());
      // Goes on to the next preset; GTEST_SKIP would end the test for the remaining ones too.
      if (bytes.empty())
        continue; // its font is not installed here
      ASSERT_EQ(OpenTypeFace(bytes, preset.value("font_index", 0), own), "");
      faces.insert(faces.begin(), &own);
    }
    const DesignSpec spec = MakeDesignSpec(fields, texts("line"), texts("ccw_line"), texts("centre_line"),
                                           std::nullopt, std::nullopt);
    const DesignResult result = LayOutDesign(spec, faces);
    EXPECT_TRUE(result.ok) << result.error;
    for (size_t a = 0; a < result.regions.size(); ++a)
      for (size_t b = a + 1; b < result.regions.size(); ++b)
        EXPECT_TRUE(Disjoint(result.regions[a].polygon, result.regions[b].polygon)) << a << " and " << b;
  }
}

} // namespace
} // namespace zolvo

namespace zolvo {
namespace {

// A BMP of the mask's pixels at 8 or 24 bits, bottom row first.
std::vector<uint8_t> MaskBmp(const InkMask &mask, int bits) {
  const size_t w = static_cast<size_t>(mask.width), h = static_cast<size_t>(mask.height);
  // BMP rows are padded to a multiple of 4 bytes. Five pixels at 24 bits are 15 bytes, so (15 + 3)
  // / 4 * 4 = 16. The 60-pixel ring needs no padding: its rows are 60 or 180 bytes.
  const size_t stride = (w * static_cast<size_t>(bits) / 8 + 3) / 4 * 4;
  // 14 bytes of file header and 40 of info header; an 8-bit file adds a palette of 256 entries of
  // 4 bytes, so its pixels start at 1078.
  const size_t header = 54 + (bits == 8 ? 1024 : 0);
  std::vector<uint8_t> b(header + stride * h, 0);
  // Writes the low n bytes of v, lowest first, as BMP stores its numbers: 1078 (0x436) in 4 bytes
  // becomes 36 04 00 00.
  const auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()), 4);
  put(10, static_cast<uint32_t>(header), 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  // A positive height means the bottom row is stored first, which the pixel loop below must match.
  // Header fields not written here stay 0, among them the compression, where 0 means none.
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, static_cast<uint32_t>(bits), 2);
  // Multiplying by 0x010101 repeats the level in the blue, green and red bytes and leaves the
  // fourth at 0: level 20 becomes 0x141414.
  if (bits == 8)
    for (size_t i = 0; i < 256; ++i) // grey levels, index i the grey i
      put(54 + 4 * i, static_cast<uint32_t>(i * 0x010101), 4);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      // Ink and paper lie well to either side of the threshold of 128 that the decoding calls
      // below use.
      const uint8_t grey = mask.at(static_cast<int>(x), static_cast<int>(y)) ? 20 : 230;
      uint8_t *p = &b[header + (h - 1 - y) * stride + x * static_cast<size_t>(bits) / 8];
      // One palette index at 8 bits, three equal colour bytes at 24.
      for (int i = 0; i < bits / 8; ++i)
        p[i] = grey;
    }
  return b;
}

TEST(DesignPictures, TracedWithTheirHolesAndReadFromEachKindOfFile) {
  const InkMask ring = RingMask();
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "polygons");
    DesignOutline traced = TraceInkMask(ring, smooth);
    ASSERT_FALSE(traced.empty());
    // Filled at four pixels a mask pixel: the ring and the bar ink, the
    // holes and the corners paper.
    DesignResult drawn;
    // The result is put together by hand, without a layout: a size and one element are enough for
    // the filling. The transform scales the outline by 4 to match.
    drawn.width = 4 * ring.width, drawn.height = 4 * ring.height;
    drawn.elements.push_back({"picture", Transformed(traced, {4, 0, 0, 4, 0, 0})});
    Coverage c;
    ASSERT_TRUE(RasteriseDesign(drawn, c));
    // Every pixel whose neighbours are all as it is comes out as it is
    // (the outline may cut a staircase's corners by up to half a pixel).
    int wrong = 0, checked = 0;
    // The outermost pixels are left out, as their neighbours would lie outside the mask.
    for (int y = 1; y + 1 < ring.height; ++y)
      for (int x = 1; x + 1 < ring.width; ++x) {
        bool uniform = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            uniform = uniform && ring.at(x + dx, y + dy) == ring.at(x, y);
        if (!uniform)
          continue;
        ++checked;
        // Samples near the middle of the 4 x 4 block that stands for the mask pixel, away from the
        // block's edges.
        wrong += (c.at(4 * x + 2, 4 * y + 2) >= 128) != ring.at(x, y);
      }
    // Keeps the check from passing with little compared: the loops visit 58 x 38 = 2204 pixels,
    // and more than 1000 must have uniform surroundings.
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, 0);
    // Mask pixel (30, 12) is about 7.5 from the middle, within the ring's inner radius of 12, and
    // above the bar's first row, 18. Ink here would mean the hole had been filled in.
    EXPECT_EQ(c.at(4 * 30, 4 * 12), 0); // inside the ring, above the bar
    EXPECT_EQ(c.at(2, 2), 0);
  }
  // The same ink from an 8-bit and a 24-bit BMP; inverted, the other pixels;
  // sampled down, the proportions kept.
  for (int bits : {8, 24}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    InkMask read, inverted, small;
    std::string error;
    ASSERT_TRUE(DecodeInkMask(MaskBmp(ring, bits), 128, false, 4096, read, error)) << error;
    EXPECT_EQ(read.ink, ring.ink);
    ASSERT_TRUE(DecodeInkMask(MaskBmp(ring, bits), 128, true, 4096, inverted, error)) << error;
    for (size_t i = 0; i < ring.ink.size(); ++i)
      ASSERT_NE(inverted.ink[i], ring.ink[i]);
    // The limit of 30 halves the 60 x 40 mask to 30 x 20.
    ASSERT_TRUE(DecodeInkMask(MaskBmp(ring, bits), 128, false, 30, small, error)) << error;
    EXPECT_EQ(small.width, 30);
    EXPECT_EQ(small.height, 20);
  }
  InkMask none;
  std::string error;
  // Half of the 7254 bytes is 3627: the headers are whole, but fewer than 20 of the 40 rows are
  // there, so the fault is found in the pixel data.
  std::vector<uint8_t> cut = MaskBmp(ring, 24);
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(DecodeInkMask(cut, 128, false, 4096, none, error));
  EXPECT_EQ(error, "the BMP file ends before its last row");
  EXPECT_FALSE(DecodeInkMask(std::vector<uint8_t>(100, 'x'), 128, false, 4096, none, error));
  EXPECT_EQ(error, "not a BMP or PNG picture");
  // The emblem: its 125 x 125 pixels, a good share of them ink.
  const InkMask emblem = EmblemMask();
  EXPECT_EQ(emblem.width, 125);
  const auto ink = std::count(emblem.ink.begin(), emblem.ink.end(), 1);
  EXPECT_GT(ink, 2000);
  // Together with the floor above, between about 13 and 50 percent of the 15625 pixels must be
  // ink, which rules out a blank or an inverted emblem.
  EXPECT_LT(ink, 125 * 125 / 2);
}

// The item asks for a picture while spec.picture stays unset. Centre items are counted from 1 in
// the message.
TEST(DesignPictures, APictureItemWithoutAPictureIsRefused) {
  TypeFace *faces[] = {&TheFonts().sans};
  DesignSpec spec;
  DesignItem item;
  item.kind = ItemKind::Picture;
  spec.centre = {item};
  const DesignResult result = LayOutDesign(spec, faces);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "centre item 1: no picture for it; give one (--picture)");
}

} // namespace
} // namespace zolvo

namespace zolvo {
namespace {

TEST(DesignInks, EachPartInItsOwnInkAndStrokesBolderOrLighter) {
  TypeFace *faces[] = {&TheFonts().sans};
  DesignSpec spec;
  spec.pixelsPerMm = 600 / 25.4;
  spec.borders = {{0, 1.2, BorderStyle::Solid, Rgba{0, 128, 0, 255}}};
  DesignItem text = Text(U"HHHH", 6);
  spec.centre = {text};
  const Rgba blue{0, 0, 200, 255};
  // Measures ink as the number of pixels at least half covered, and also hands back the coloured
  // pixels when asked for them.
  const auto inkOf = [&](const DesignSpec &s, std::vector<uint8_t> *colours = nullptr) {
    const DesignResult result = LayOutDesign(s, faces);
    EXPECT_TRUE(result.ok) << result.error;
    Coverage c;
    EXPECT_TRUE(RasteriseDesign(result, c));
    if (colours)
      *colours = ColourDesign(result, c, blue);
    return std::count_if(c.pixels.begin(), c.pixels.end(), [](uint8_t v) { return v >= 128; });
  };
  std::vector<uint8_t> rgba;
  const long plain = inkOf(spec, &rgba);
  // Laid out again to get the positions of what inkOf drew; this counts on the same spec giving
  // the same layout.
  const DesignResult result = LayOutDesign(spec, faces);
  ASSERT_EQ(rgba.size(), 4 * static_cast<size_t>(result.width) * static_cast<size_t>(result.height));
  const auto pixel = [&](int x, int y) {
    const uint8_t *p =
        &rgba[4 * (static_cast<size_t>(y) * static_cast<size_t>(result.width) + static_cast<size_t>(x))];
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  // The border's middle green, the middle of an H's bar the seal's blue,
  // the paper between them transparent.
  const int middle = result.width / 2;
  // 0.6 mm is half of the border's 1.2 mm, so this is the middle of its band: 14 pixels, plus 1
  // for the margin at the image's edge.
  EXPECT_EQ(pixel(middle, static_cast<int>(0.6 * spec.pixelsPerMm) + 1), (Rgba{0, 128, 0, 255}));
  const DesignRegion &h = result.regions[0];
  // Halfway along both sides from corner 0 is the middle of the cell of the first H, where its bar
  // runs.
  const DesignPoint bar{(h.quads[0][0].x + h.quads[0][1].x) / 2,
                        (h.quads[0][0].y + h.quads[0][3].y) / 2}; // an H's crossbar
  EXPECT_EQ(pixel(static_cast<int>(bar.x), static_cast<int>(bar.y)), blue);
  // 4 mm down is past the border, which ends at 1.2 mm, and well above the 6 mm letters in the
  // middle of the 40 mm seal.
  EXPECT_EQ(pixel(middle, static_cast<int>(4 * spec.pixelsPerMm)).alpha, 0);
  // The same seal in one ink of its own: the PNG in colour, the SVG's path
  // with its fill.
  DesignLook look;
  look.pixelsPerMm = spec.pixelsPerMm;
  const std::vector<uint8_t> png = EncodeDesignColourPng(result.width, result.height, rgba, look);
  ASSERT_GT(png.size(), 26u);
  // The colour type follows the 8-byte signature, 8 bytes of chunk length and name, width and
  // height of 4 bytes each, and the bit depth: 8 + 8 + 8 + 1 = 25.
  EXPECT_EQ(png[25], 6); // colour type RGBA
  // Made a band of rows at a time (bands of 1, 7 and 64 rows, rows asked
  // for downwards as a PNG takes them and upwards as a BMP does), the
  // pixels and the files are the same bytes.
  Coverage drawn;
  ASSERT_TRUE(RasteriseDesign(result, drawn));
  const size_t w = static_cast<size_t>(result.width);
  // The last argument of StartColourRows is a number of pixels, hence rows times the width.
  for (const size_t rows : {size_t{1}, size_t{7}, size_t{64}}) {
    ColourRows banded;
    ASSERT_TRUE(StartColourRows(result, drawn, blue, banded, rows * w));
    std::vector<uint8_t> line(4 * w);
    bool same = true;
    // Runs from the last row up to row 0, the order a BMP stores them in.
    for (int y = result.height; y-- > 0;) {
      ColourRow(banded, y, line.data());
      same =
          same && std::equal(line.begin(), line.end(), rgba.begin() + static_cast<std::ptrdiff_t>(4 * w * y));
    }
    EXPECT_TRUE(same) << rows << " rows a band";
    // Started once for both encoders: the PNG reads the rows downwards and the BMP then upwards
    // from the same object, so it must be possible to go over the rows again.
    ASSERT_TRUE(StartColourRows(result, drawn, blue, banded, rows * w));
    EXPECT_EQ(EncodeDesignColourPng(banded, look), png) << rows << " rows a band";
    EXPECT_EQ(EncodeDesignColourBmp(banded, look),
              EncodeDesignColourBmp(result.width, result.height, rgba, look))
        << rows << " rows a band";
  }
  EXPECT_NE(EncodeDesignSvg(result, look).find("class=\"border\" fill=\"#008000\""), std::string::npos);
  // Bolder letters take more ink, lighter ones less; each stays in its cell
  // (the table of cases checks that).
  DesignSpec bold = spec, light = spec;
  bold.centre[0].weight = 0.4;
  light.centre[0].weight = -0.2;
  // The ink of the border alone, from a copy of the spec without its centre. Border and letters do
  // not overlap, so taking it from the whole leaves the letters' ink.
  const long border = inkOf([&] {
    DesignSpec s = spec;
    s.centre.clear();
    return s;
  }());
  const long letters = plain - border;
  // The bolder letters must gain over 15 percent and the lighter ones lose over 10, so a weight
  // with hardly any effect fails too.
  EXPECT_GT(inkOf(bold) - border, letters * 1.15);
  EXPECT_LT(inkOf(light) - border, letters * 0.9);
}

} // namespace
} // namespace zolvo

namespace zolvo {
namespace {

// The classic frame as borders: at the classic seal's own size, its rings
// where the classic drawing has them, for none to five top lines.
TEST(DesignFrame, TheClassicRingsAsBorders) {
  for (bool doubleFrame : {false, true})
    for (int lines : {0, 2, 5}) {
      SCOPED_TRACE(std::to_string(lines) + (doubleFrame ? " double" : " single"));
      const SealGeometry g = ClassicGeometry(doubleFrame, lines);
      DesignSpec spec;
      spec.shape.width = spec.shape.height = 40;
      // Makes one pixel of the layout one pixel of the classic geometry, so the radii below can be
      // used without scaling.
      spec.pixelsPerMm = g.outerDiameter / 40;
      spec.borders = ClassicBorders(doubleFrame, lines, 40);
      ASSERT_EQ(spec.borders.size(), g.bands.size());
      // No faces are needed, as the spec has borders and no text.
      const DesignResult result = LayOutDesign(spec, {});
      ASSERT_TRUE(result.ok) << result.error;
      Coverage c;
      ASSERT_TRUE(RasteriseDesign(result, c));
      // Straight up from the centre: ink at every ring's radius, paper
      // between the bands.
      const auto up = [&](double radius) {
        // Reads the column through the centre, the given number of pixels above it.
        return c.at(static_cast<int>(result.centre.x),
                    static_cast<int>(std::floor(result.centre.y - radius)));
      };
      for (const RingBand &band : g.bands) {
        for (int r : band.radii)
          EXPECT_GE(up(r), 128) << r;
        // Three pixels further in than the band's last radius must be paper, which takes the radii
        // to run from the outside inwards.
        EXPECT_EQ(up(band.radii.back() - 3), 0) << band.radii.back();
      }
    }
}

} // namespace
} // namespace zolvo
