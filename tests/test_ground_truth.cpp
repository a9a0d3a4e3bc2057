// The ground truth is true: describing a seal changes no pixel; every glyph's
// ink drawn alone has exactly the box the description gives; the glyph
// boxes together cover all lettering ink; one glyph per character that is
// not a space; the JSON validates against docs/ground-truth.schema.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/compose.h"
#include "lettering/glyph_cells.h"
#include "support.h"
#include "truth/ground_truth.h"

namespace zolvo {
namespace {

// Seals are composed from a small table of cases, and the layout that the composer reports is held
// against the pixels it drew and against the JSON and label texts made from it. A case passes
// through Prepared(), which opens the outline font if it needs one, then RequestOf(), which
// gathers the glyphs, then Compose(), which draws and fills the layout. The request borrows its
// fonts and cells from a Glyphs object, which must outlive it. The tests find a glyph's ink by
// composing two seals that differ in that glyph and comparing the canvases.
const std::filesystem::path kSource(ZOLVO_SOURCE_DIR);
const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

// Widens byte by byte, without decoding UTF-8. The cast to unsigned char keeps bytes from 0x80 up
// in the range 128 to 255 where char is signed; without it 0x80 would become 0xFFFFFF80.
std::u32string Wide(const std::string &bytes) {
  std::u32string wide;
  for (const char c : bytes)
    wide.push_back(static_cast<unsigned char>(c));
  return wide;
}

// The bundled font, and an outline font's cells for the texts of a case.
struct Glyphs {
  std::unique_ptr<GlyphFont> classic = std::make_unique<GlyphFont>();
  OutlineFont outline;
  // Once prepared, the store points at the outline member beside it, and a request points at the
  // cells, so a Glyphs object must stay where it is while either is in use.
  GlyphCellStore store;
  std::unordered_map<char32_t, GlyphCell> cells;
  Glyphs() { GlyphFontFromBytes(*classic, test::ReadBytes(kSource / "data" / "script")); }
};

// One seal to try. The name serves in failure messages; the other fields are copied into the
// request by RequestOf(), except outline, which decides where the glyphs come from.
struct Case {
  const char *name;
  bool outline; // the lines are code points of DejaVu, else bytes of the classic font
  std::vector<std::u32string> clockwise, counterClockwise, centre;
  CentreKind centreKind;
  bool doubleFrame, secondStar;
};

std::vector<Case> Cases() {
  return {
      {"classic",
       false,
       {Wide("ZOLVO * SEAL OF TRUTH"), Wide("AB")},
       {Wide("Q")},
       {},
       CentreKind::Emblem,
       false,
       false},
      {"classic glyph star",
       false,
       {Wide("*X*")},
       {},
       {Wide("MID"), Wide("C D")},
       CentreKind::Text,
       true,
       true},
      {"outline",
       true,
       {U"ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ", U"Жёлудь · №7"},
       {U"ÅÇ ŒØ"},
       {U"ΣΦΡΑΓΙΣ"},
       CentreKind::Text,
       false,
       false},
  };
}

// Turns a case into a request. For an outline case Prepared() must have succeeded first, since the
// cells are collected from the fonts it put in the store.
SealRequest RequestOf(const Case &c, Glyphs &g) {
  SealRequest r;
  r.clockwise = c.clockwise;
  r.counterClockwise = c.counterClockwise;
  r.centre = c.centre;
  r.centreKind = c.centreKind;
  r.doubleFrame = c.doubleFrame;
  r.secondStar = c.secondStar;
  if (c.outline) {
    // The lines of all three groups are collected in one go, so that the cell map covers the whole
    // seal before the request points at it.
    std::vector<std::u32string> all = c.clockwise;
    all.insert(all.end(), c.counterClockwise.begin(), c.counterClockwise.end());
    all.insert(all.end(), c.centre.begin(), c.centre.end());
    std::vector<char32_t> missing;
    CollectCells(g.store, all, g.cells, missing);
    EXPECT_TRUE(missing.empty()) << c.name;
    r.glyphs = GlyphSet{nullptr, &g.cells};
  } else {
    r.glyphs = GlyphSet{g.classic.get(), nullptr};
  }
  return r;
}

// Draws on a fresh canvas, so that two results can be compared pixel by pixel. A null layout asks
// for no description.
std::unique_ptr<Canvas> Compose(const SealRequest &r, SealLayout *layout = nullptr) {
  auto canvas = std::make_unique<Canvas>();
  ComposeSeal(r, *canvas, {}, layout);
  return canvas;
}

// Every line's characters blanked (their count kept, so every place stays).
SealRequest Blanked(SealRequest r) {
  // The request came in by value, so blanking it here leaves the caller's own untouched.
  for (auto *group : {&r.clockwise, &r.counterClockwise, &r.centre})
    for (std::u32string &line : *group)
      std::fill(line.begin(), line.end(), U' ');
  return r;
}

PixelBox BoxOfDifference(const Canvas &base, const Canvas &with) { return AddedInkBox(base, with); }

// False means that an outline case has no usable font: the file is missing or did not open.
// Classic cases are ready as soon as Glyphs is constructed.
bool Prepared(const Case &c, Glyphs &g) {
  if (!c.outline)
    return true;
  if (!std::filesystem::exists(kDejaVu))
    return false;
  g.store.fonts = {&g.outline};
  return OpenOutlineFont(test::ReadBytes(kDejaVu), 0, kBundledFitting, g.outline).status ==
         OutlineFontStatus::Opened;
}

TEST(GroundTruth, DescribingASealChangesNoPixel) {
  for (const Case &c : Cases()) {
    Glyphs g;
    // A missing font passes over the case here; EveryGlyphsInkDrawnAloneHasItsBox is the test that
    // reports it as a failure.
    if (!Prepared(c, g))
      continue;
    const SealRequest r = RequestOf(c, g);
    SealLayout layout;
    // The two calls differ in nothing but the layout pointer, so a differing pixel can come only
    // from the describing.
    const auto plain = Compose(r), described = Compose(r, &layout);
    EXPECT_TRUE(*plain == *described) << c.name;
  }
}

TEST(GroundTruth, EveryGlyphsInkDrawnAloneHasItsBox) {
  for (const Case &c : Cases()) {
    Glyphs g;
    if (!Prepared(c, g)) {
      ADD_FAILURE() << kDejaVu << " is not installed (Debian package fonts-dejavu-core)";
      continue;
    }
    const SealRequest r = RequestOf(c, g);
    SealLayout layout;
    Compose(r, &layout);
    size_t nonSpace = 0;
    for (const auto *group : {&r.clockwise, &r.counterClockwise, &r.centre})
      for (const std::u32string &line : *group)
        nonSpace += static_cast<size_t>(
            std::count_if(line.begin(), line.end(), [](char32_t ch) { return ch != U' '; }));
    // The first case gives 17 + 2 + 1 = 20: its long line has 21 characters, four of them spaces,
    // and the star counts as a glyph. The loop below relies on one placement per character.
    ASSERT_EQ(layout.glyphs.size(), nonSpace) << c.name;

    // Each glyph alone: its line blank but for it, the centre kept only
    // when it is the centre's text, against the same seal with no glyph.
    SealRequest empty = Blanked(r);
    for (const GlyphPlacement &p : layout.glyphs) {
      SealRequest alone = empty;
      std::vector<std::u32string> *group = p.group == LineGroup::Clockwise          ? &alone.clockwise
                                           : p.group == LineGroup::CounterClockwise ? &alone.counterClockwise
                                                                                    : &alone.centre;
      const std::vector<std::u32string> &source = p.group == LineGroup::Clockwise ? r.clockwise
                                                  : p.group == LineGroup::CounterClockwise
                                                      ? r.counterClockwise
                                                      : r.centre;
      (*group)[static_cast<size_t>(p.line - 1)][static_cast<size_t>(p.index)] =
          source[static_cast<size_t>(p.line - 1)][static_cast<size_t>(p.index)];
      SealRequest base = empty;
      // The centre is changed in both requests alike, so that the glyph stays their sole
      // difference.
      if (p.group != LineGroup::Centre)
        alone.centreKind = base.centreKind = CentreKind::None;
      const PixelBox box = BoxOfDifference(*Compose(base), *Compose(alone));
      // Whether there is any ink is compared first; the edges are compared only when there is
      // some.
      EXPECT_EQ(box.Empty(), p.ink.Empty()) << c.name << " " << p.line << ":" << p.index;
      if (!box.Empty()) {
        EXPECT_EQ(box.left, p.ink.left) << c.name << " " << p.line << ":" << p.index;
        EXPECT_EQ(box.top, p.ink.top) << c.name << " " << p.line << ":" << p.index;
        EXPECT_EQ(box.right, p.ink.right) << c.name << " " << p.line << ":" << p.index;
        EXPECT_EQ(box.bottom, p.ink.bottom) << c.name << " " << p.line << ":" << p.index;
      }
      // The box lies within a pixel or two of the glyph's cell.
      double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
      // All four corners of the 40 x 45 cell are mapped, because turning changes which of them is
      // outermost: the cell's (0, 0) is top left when upright but bottom right when on its head.
      for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {40, 45}, {0, 45}}) {
        const ImagePoint q = MapCellPoint(p.cell, x, y);
        left = std::min(left, q.x), right = std::max(right, q.x);
        top = std::min(top, q.y), bottom = std::max(bottom, q.y);
      }
      // Placements drawn as something other than a glyph are not held to the cell, and an empty
      // box has no edges to check.
      if (p.drawing == GlyphDrawing::Glyph && !p.ink.Empty()) {
        EXPECT_GE(p.ink.left, left - 2) << c.name;
        EXPECT_LE(p.ink.right, right + 2) << c.name;
        EXPECT_GE(p.ink.top, top - 2) << c.name;
        EXPECT_LE(p.ink.bottom, bottom + 2) << c.name;
      }
    }
  }
}

TEST(GroundTruth, AnglesAreTheGlyphsTurnFromUpright) {
  Glyphs g;
  SealRequest r;
  r.clockwise = {Wide("ABCD")};
  r.counterClockwise = {Wide("EFGH")};
  r.centre = {Wide("I")};
  r.centreKind = CentreKind::Text;
  r.glyphs = GlyphSet{g.classic.get(), nullptr};
  SealLayout layout;
  Compose(r, &layout);
  // Clockwise from 6 o'clock: on its head, then 9 o'clock (turned a quarter
  // further), upright at 12 and on at 3; counter-clockwise upright at 6, then
  // 3, 12 (on its head) and 9; the centre upright.
  std::vector<int> angles;
  for (const GlyphPlacement &p : layout.glyphs)
    angles.push_back(p.angle);
  // The layout gives the centre first, then the clockwise ring, then the counter-clockwise one: 0
  // for I, then 180, 270, 0, 90 for A to D and 0, 270, 180, 90 for E to H.
  EXPECT_EQ(angles, (std::vector<int>{0, 180, 270, 0, 90, 0, 270, 180, 90}));
  // The cell's x axis points the way the angle says.
  for (const GlyphPlacement &p : layout.glyphs) {
    const double rad = p.angle * 3.14159265358979323846 / 180;
    // Ring letters are drawn at 0.8 of the cell's size and centre letters at full size, so the
    // factor is divided out for the rings alone. For B, at 270 degrees, yx is -0.8, which gives
    // the sine of -1.
    EXPECT_NEAR(p.cell.xx / 0.8 * (p.group == LineGroup::Centre ? 0.8 : 1), std::cos(rad), 1e-9);
    EXPECT_NEAR(p.cell.yx / 0.8 * (p.group == LineGroup::Centre ? 0.8 : 1), std::sin(rad), 1e-9);
  }
}

TEST(GroundTruth, TheGlyphBoxesCoverAllLetteringInk) {
  for (const Case &c : Cases()) {
    Glyphs g;
    if (!Prepared(c, g))
      continue;
    const SealRequest r = RequestOf(c, g);
    SealLayout layout;
    const std::unique_ptr<Canvas> full = Compose(r, &layout);
    SealRequest empty = Blanked(r);
    // Centre text is lettering and must be missing from the base. An emblem stays in both seals,
    // so its ink is not counted as lettering.
    if (c.centreKind == CentreKind::Text)
      empty.centreKind = CentreKind::None;
    const std::unique_ptr<Canvas> base = Compose(empty);
    long lettering = 0, uncovered = 0;
    // Canvas rows run from 1 to kCanvasSize while the boxes count from 0, hence the y - 1 in the
    // comparison below.
    for (int y = 1; y <= kCanvasSize; ++y)
      for (int x = 0; x < kCanvasSize; ++x) {
        const auto X = static_cast<int16_t>(x), Y = static_cast<int16_t>(y);
        // Ink that the seal has without its letters is left out, even where a letter lies over it.
        if (!GetPixel(*full, X, Y) || GetPixel(*base, X, Y))
          continue;
        ++lettering;
        const bool covered =
            std::any_of(layout.glyphs.begin(), layout.glyphs.end(), [&](const GlyphPlacement &p) {
              // The boxes are half open: the left and top edges belong to them, the right and
              // bottom edges do not.
              return x >= p.ink.left && x < p.ink.right && y - 1 >= p.ink.top && y - 1 < p.ink.bottom;
            });
        uncovered += !covered;
      }
    // Without this floor a seal that drew no letters would pass, having nothing uncovered.
    EXPECT_GT(lettering, 1000) << c.name;
    EXPECT_EQ(uncovered, 0) << c.name;
  }
}

TEST(GroundTruth, TheDocumentValidatesAgainstTheSchema) {
  // This skips the whole test, including the checks below that need no Python.
  if (test::Shell("python3 -c 'import jsonschema' 2>/dev/null").code != 0)
    GTEST_SKIP() << "python3-jsonschema is not installed";
  test::TempDir dir;
  int n = 0;
  for (const Case &c : Cases()) {
    Glyphs g;
    if (!Prepared(c, g))
      continue;
    const SealRequest r = RequestOf(c, g);
    SealLayout layout;
    auto canvas = Compose(r, &layout);
    GroundTruth truth;
    truth.layout = &layout;
    truth.centre = r.centreKind;
    truth.imageFile = "seal.png";
    // Classic lines hold code page 866 bytes and outline lines hold code points, so the writer
    // must be told which of the two to turn into UTF-8.
    truth.codePage866 = !c.outline;
    truth.inkBefore = truth.inkAfter = CountInk(*canvas);
    // A made-up effect, so that the schema is also tried on a filled effects list. Its first box
    // has -3 and 771, both outside an image 768 pixels wide.
    truth.effects.push_back({EffectRun{EffectKind::Smear, 2, 3, 9}, 7, {{-3, 10, 771, 700}, {5, 6, 7, 8}}});
    const std::string json = GroundTruthJson(truth);
    const nlohmann::json doc = nlohmann::json::parse(json);
    EXPECT_EQ(doc["glyphs"].size(), layout.glyphs.size());
    EXPECT_EQ(doc["lines"].size(), layout.lines.size());
    if (c.outline) {
      // The document puts the clockwise lines before the centre, unlike the layout, where the
      // centre comes first; so entry 0 is the first ring line even though this seal has centre
      // text.
      EXPECT_EQ(doc["lines"][0]["text"], "ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ");
      EXPECT_EQ(doc["glyphs"][0]["char"], "Ε");
      // U+0395 is the Greek capital epsilon, which looks like the Latin E (U+0045); the number
      // tells them apart.
      EXPECT_EQ(doc["glyphs"][0]["code_point"], 0x395);
    } else {
      std::string ascii;
      for (char32_t ch : c.clockwise[0])
        ascii += static_cast<char>(ch);
      EXPECT_EQ(doc["lines"][0]["text"], ascii);
    }
    dir.Write("truth" + std::to_string(n++) + ".json", json);
    // The PaddleOCR line: the image, a tab, one region per line of text.
    const std::string label = PaddleOcrLabel(layout, "images/seal.png", !c.outline);
    // The path has 15 characters and the tab is the 16th, so the JSON starts at offset 16.
    ASSERT_EQ(label.substr(0, 16), "images/seal.png\t");
    const nlohmann::json regions = nlohmann::json::parse(label.substr(16));
    ASSERT_EQ(regions.size(), layout.lines.size());
    EXPECT_EQ(regions[0]["transcription"], doc["lines"][0]["text"]);
    EXPECT_GE(regions[0]["points"].size(), 4u);
  }
  // The script stands in single quotes for the shell, so it may use only double quotes itself. The
  // first document that fails raises an exception, which gives a non-zero exit code and a
  // traceback that 2>&1 brings into the failure message.
  const std::string check = "python3 -c '"
                            "import json, sys, glob, jsonschema\n"
                            "schema = json.load(open(sys.argv[1]))\n"
                            "v = jsonschema.validators.validator_for(schema)(schema)\n"
                            "for f in sorted(glob.glob(sys.argv[2] + \"/*.json\")):\n"
                            "    v.validate(json.load(open(f)))\n"
                            "print(\"valid\")' " +
                            (kSource / "docs" / "ground-truth.schema.json").string() + " " +
                            dir.path.string() + " 2>&1";
  const test::ShellResult result = test::Shell(check);
  EXPECT_EQ(result.code, 0) << result.out;
  EXPECT_EQ(result.out, "valid\n");
}

// A line of only spaces holds no text: no region, in the JSON or the
// labels. A centre line wider than the image is held to it in both, and is
// told as running over the rings.
TEST(GroundTruth, OnlyTextIsARegionAndEveryRegionLiesInTheImage) {
  Glyphs g;
  Case c{"spaces and a wide centre",
         false,
         {Wide("   "), Wide("AB")},
         {Wide("  ")},
         {Wide(" "), Wide(std::string(30, 'W'))},
         CentreKind::Text,
         false,
         false};
  const SealRequest r = RequestOf(c, g);
  SealLayout layout;
  // ComposeSeal() is called directly here, because the Compose() helper drops the result and the
  // overrun check below needs its geometry.
  ComposeResult composed;
  {
    auto canvas = std::make_unique<Canvas>();
    composed = ComposeSeal(r, *canvas, {}, &layout);
  }
  // Three of the five lines are only spaces and drop out. The two that stay keep their place in
  // their own group, so both are number 2.
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].group, LineGroup::Centre);
  EXPECT_EQ(layout.lines[0].number, 2);
  EXPECT_EQ(layout.lines[1].group, LineGroup::Clockwise);
  EXPECT_EQ(layout.lines[1].number, 2);
  GroundTruth truth;
  truth.layout = &layout;
  truth.centre = r.centreKind;
  truth.codePage866 = true;
  const nlohmann::json doc = nlohmann::json::parse(GroundTruthJson(truth));
  const nlohmann::json regions = nlohmann::json::parse(PaddleOcrLabel(layout, "s.png", true).substr(6));
  ASSERT_EQ(doc["lines"].size(), 2u);
  ASSERT_EQ(regions.size(), 2u);
  // A coordinate equal to kCanvasSize is allowed, since right and bottom edges lie one past the
  // last pixel.
  const auto inside = [](const nlohmann::json &points) {
    for (const auto &p : points)
      if (p[0] < 0 || p[0] > kCanvasSize || p[1] < 0 || p[1] > kCanvasSize)
        return false;
    return true;
  };
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(inside(doc["lines"][k]["polygon"])) << doc["lines"][k];
    EXPECT_TRUE(inside(regions[k]["points"])) << regions[k];
    EXPECT_EQ(regions[k]["transcription"], doc["lines"][k]["text"]);
  }
  // The centre line's region is its box, in both.
  const nlohmann::json box = doc["lines"][1]["box"];
  // Thirty letters of 40 pixels make 1200, cut here to the image's 0 to 768; the height, 454 -
  // 409, is the full 45 of a cell.
  EXPECT_EQ(box, nlohmann::json::parse("[0, 409, 768, 454]"));
  EXPECT_EQ(regions[1]["points"], nlohmann::json::parse("[[0, 409], [768, 409], [768, 454], [0, 454]]"));
  // It is told as running over the rings; a line that fits is not.
  const std::vector<CentreLineOverrun> overruns = CentreLinesOverrunning(r, composed.geometry);
  ASSERT_EQ(overruns.size(), 1u);
  EXPECT_EQ(overruns[0].number, 2);
  // The overrun tells the uncut width, 30 x 40, not the 768 that the box was held to.
  EXPECT_EQ(overruns[0].width, 1200);
  EXPECT_LT(overruns[0].room, 768);
  SealRequest fits = r;
  // The spaces around the word must not cause a report: the nine letters take 360 pixels, the
  // whole line of 15 characters 600.
  fits.centre = {Wide("   DOCUMENTS   "), Wide("FOR")};
  EXPECT_TRUE(CentreLinesOverrunning(fits, composed.geometry).empty());
  // Four clockwise lines leave the centre less room, so one of the same two lines now runs over.
  // The geometry is worked out afresh, since the composed one belongs to the earlier request.
  fits.clockwise = {Wide("A"), Wide("B"), Wide("C"), Wide("D")};
  EXPECT_EQ(CentreLinesOverrunning(fits, GeometryOf(fits)).size(), 1u);
}

} // namespace
} // namespace zolvo
