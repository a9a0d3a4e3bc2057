// Outline fonts fitted into glyph cells: the same cells the bundled font was
// made of, unusable files refused with their reason, missing characters, and
// the fitted outline lying where the ink is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lettering/outline_font.h"
#include "support.h"

namespace zolvo {
namespace {

// Opens real font files and compares the glyph cells rendered from them with known results. Most
// tests go through Open, which reads a file and applies the bundled fitting, then render
// characters and measure the cell with InkBox. The small fonts in the fuzz corpus supply the
// refusals and the missing characters, while the larger system fonts are used where they are
// installed. One test bypasses Open to feed in shortened copies of a font.
const std::filesystem::path kCorpus = std::filesystem::path(ZOLVO_SOURCE_DIR) / "fuzz" / "corpus" / "font";
const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
const char *const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

OutlineFontOpening Open(const std::filesystem::path &path, long index, OutlineFont &font) {
  return OpenOutlineFont(test::ReadBytes(path), index, kBundledFitting, font);
}

// Starts inside out, so the first pixel or point sets all four edges; a box of nothing keeps left
// greater than right.
struct Box {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};

// Scans the cell's bits, highest bit leftmost: column 10 is byte 1, mask 0x20. Right and bottom
// are the far edges of the last inked pixel, hence the + 1, so right - left is the width and the
// box compares directly with outline coordinates.
Box InkBox(const GlyphCell &cell) {
  Box b;
  for (int r = 0; r < kGlyphRows; ++r)
    for (int u = 0; u < kGlyphColumns; ++u)
      if (cell[r * kGlyphRowBytes + u / 8] & (0x80 >> (u % 8))) {
        b.left = std::min<double>(b.left, u);
        b.right = std::max<double>(b.right, u + 1);
        b.top = std::min<double>(b.top, r);
        b.bottom = std::max<double>(b.bottom, r + 1);
      }
  return b;
}

TEST(OutlineFont, FitsLettersAsTheBundledFontWasMade) {
  if (!std::filesystem::exists(kDejaVu))
    GTEST_SKIP() << kDejaVu << " is not installed (Debian package fonts-dejavu-core)";
  const std::vector<uint8_t> script =
      test::ReadBytes(std::filesystem::path(ZOLVO_SOURCE_DIR) / "data" / "script");
  // The size must be right before the loop below computes offsets into the data.
  ASSERT_EQ(script.size(), size_t{kGlyphFontBytes});
  OutlineFont font;
  ASSERT_EQ(Open(kDejaVu, 0, font).status, OutlineFontStatus::Opened);
  EXPECT_EQ(font.family + " " + font.style, "DejaVu Sans Condensed Bold");
  // Code point and the code page 866 byte that holds it in "script".
  const std::pair<char32_t, int> cases[] = {{U'A', 0x41}, {U'g', 0x67}, {U'Ж', 0x86}, {U'Й', 0x89},
                                            {U'р', 0xE0}, {U'Ё', 0xF0}, {U'█', 0xDB}, {U'╬', 0xCE}};
  for (const auto &[c, byte] : cases) {
    GlyphCell cell;
    ASSERT_TRUE(RenderOutlineCell(font, c, cell)) << byte;
    // The glyph of byte 1 comes first in the file: 'A', 0x41, is the glyph at index 64. The match
    // has to be exact to the bit.
    EXPECT_TRUE(std::equal(cell.begin(), cell.end(), script.begin() + (byte - 1) * kGlyphBytes)) << byte;
  }
}

TEST(OutlineFont, RefusesUnusableFilesWithTheReason) {
  struct Case {
    const char *file;
    long index;
    OutlineFontStatus status;
    const char *reason; // part of the reason
  };
  const Case cases[] = {
      {"sample.ttf", 0, OutlineFontStatus::Opened, ""},
      {"sample.ttc", 1, OutlineFontStatus::Opened, ""},
      {"sample.ttf", 1, OutlineFontStatus::NoSuchFace, "one face, number 0"},
      {"sample.ttc", 2, OutlineFontStatus::NoSuchFace, "2 faces, numbered 0 to 1"},
      {"sample.ttf", -1, OutlineFontStatus::NoSuchFace, "one face"},
      {"cut-half.ttf", 0, OutlineFontStatus::Truncated, "ends at byte 410"},
      {"cut-directory.ttf", 0, OutlineFontStatus::Truncated, "inside the table directory"},
      {"table-past-end.ttf", 0, OutlineFontStatus::Truncated, "table 'cmap' runs to byte"},
      {"bitmap-only.bdf", 0, OutlineFontStatus::NoOutlines, "bitmaps only"},
      {"not-a-font.txt", 0, OutlineFontStatus::NotAFont, "not a font"},
      {"empty.bin", 0, OutlineFontStatus::NotAFont, "empty"},
  };
  for (const Case &c : cases) {
    // A new font for each case, so that data left from an earlier opening cannot pass for this
    // one's.
    OutlineFont font;
    const OutlineFontOpening o = Open(kCorpus / c.file, c.index, font);
    EXPECT_EQ(o.status, c.status) << c.file << " " << c.index << ": " << o.reason;
    // An empty expected reason is found in any string, so the rows that open pass here whatever
    // the reason holds.
    EXPECT_NE(o.reason.find(c.reason), std::string::npos) << c.file << ": " << o.reason;
    // A refused file must leave the font without data.
    EXPECT_EQ(font.data != nullptr, c.status == OutlineFontStatus::Opened) << c.file;
  }
  OutlineFont second;
  Open(kCorpus / "sample.ttc", 1, second);
  EXPECT_EQ(second.family, "Zolvo Test B");
}

TEST(OutlineFont, ACharacterTheFontLacksIsBlankAndTakenFromTheNextFont) {
  OutlineFont sample, noMap;
  ASSERT_EQ(Open(kCorpus / "sample.ttf", 0, sample).status, OutlineFontStatus::Opened);
  // A font whose map holds no characters still opens; the lack shows when a glyph is asked for.
  ASSERT_EQ(Open(kCorpus / "empty-cmap.ttf", 0, noMap).status, OutlineFontStatus::Opened);
  GlyphCell cell;
  EXPECT_TRUE(HasOutlineGlyph(sample, U'中'));
  EXPECT_FALSE(HasOutlineGlyph(sample, U'B'));
  EXPECT_FALSE(RenderOutlineCell(sample, U'B', cell));
  // The cell is blanked even when rendering returns false, so a caller does not see old contents.
  EXPECT_TRUE(std::all_of(cell.begin(), cell.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_FALSE(HasOutlineGlyph(noMap, U'A'));
  // The chain is tried in order: noMap has no 'A', so the cell must equal the one sample gives by
  // itself.
  OutlineFont *chain[] = {&noMap, &sample};
  ASSERT_TRUE(RenderOutlineCell(chain, U'A', cell));
  GlyphCell direct;
  RenderOutlineCell(sample, U'A', direct);
  EXPECT_EQ(cell, direct);
  // The sample's "A" is a block 400 x 700 units: 18 x 32 pixels at 46 per em,
  // standing on the baseline under row 37 and centred.
  const Box ink = InkBox(cell);
  // InkBox gives the far edge, so the last inked row is 36.
  EXPECT_EQ(ink.bottom, 37);
  EXPECT_EQ(ink.right - ink.left, 18);
  // Equal margins in a cell 40 wide: 18 pixels of ink lie from 11 to 29.
  EXPECT_EQ(ink.left, 40 - ink.right);
}

TEST(OutlineFont, TheFittedOutlineLiesWhereTheInkIs) {
  // The corpus font is always tested; the others join when their files exist.
  std::vector<std::pair<std::string, std::u32string>> fonts = {{(kCorpus / "sample.ttf").string(), U"AOp中"}};
  if (std::filesystem::exists(kDejaVu))
    fonts.push_back({kDejaVu, U"HOЖΩgÉ█"});
  if (std::filesystem::exists(kNotoCjk))
    fonts.push_back({kNotoCjk, U"中國印"});
  for (const auto &[path, text] : fonts) {
    OutlineFont font;
    ASSERT_EQ(Open(path, 0, font).status, OutlineFontStatus::Opened) << path;
    for (char32_t c : text) {
      GlyphCell cell;
      CellOutline outline;
      ASSERT_TRUE(RenderOutlineCell(font, c, cell, &outline)) << path << " " << uint32_t(c);
      // Asserted because front and back need a non-empty list.
      ASSERT_FALSE(outline.verbs.empty());
      EXPECT_EQ(outline.verbs.front(), PathVerb::Move);
      EXPECT_EQ(outline.verbs.back(), PathVerb::Close);
      Box path_box;
      for (const PathPoint &p : outline.points) {
        path_box.left = std::min(path_box.left, p.x);
        path_box.right = std::max(path_box.right, p.x);
        path_box.top = std::min(path_box.top, p.y);
        path_box.bottom = std::max(path_box.bottom, p.y);
      }
      // The ink is the outline's area at half grey or more: within a pixel.
      const Box ink = InkBox(cell);
      // Both boxes measure from the cell's top left corner in pixels, so the edges compare without
      // conversion.
      EXPECT_NEAR(path_box.left, ink.left, 1.0) << path << " " << uint32_t(c);
      EXPECT_NEAR(path_box.right, ink.right, 1.0) << path << " " << uint32_t(c);
      EXPECT_NEAR(path_box.top, ink.top, 1.0) << path << " " << uint32_t(c);
      EXPECT_NEAR(path_box.bottom, ink.bottom, 1.0) << path << " " << uint32_t(c);
    }
  }
}

TEST(OutlineFont, EveryCutOfAFontIsRefusedOrRendersWithoutHarm) {
  const std::vector<uint8_t> whole = test::ReadBytes(kCorpus / "sample.ttc");
  // Guards against an empty or tiny file, with which the loop would prove little.
  ASSERT_GT(whole.size(), 1000u);
  int opened = 0;
  // Runs up to and including the full length, so the last round opens the whole file and opened
  // reaches at least 1.
  for (size_t n = 0; n <= whole.size(); ++n) {
    OutlineFont font;
    const OutlineFontOpening o =
        OpenOutlineFont({whole.begin(), whole.begin() + n}, 1, kBundledFitting, font);
    if (o.status != OutlineFontStatus::Opened) {
      EXPECT_FALSE(o.reason.empty());
      continue;
    }
    ++opened;
    // The loop also takes the literal's closing null, so code point 0 is rendered too.
    for (char32_t c : U"AOp中 ") {
      GlyphCell cell;
      // The result is ignored: a cut font may lack the glyph, and the point is that rendering
      // returns.
      RenderOutlineCell(font, c, cell);
    }
  }
  EXPECT_GE(opened, 1);
}

} // namespace
} // namespace zolvo
