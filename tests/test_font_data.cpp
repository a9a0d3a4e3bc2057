// The bundled glyph font data/script: its shape facts, and that the font
// builder remakes it byte for byte from the face it was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace zolvo {
namespace {

const std::filesystem::path kScript = std::filesystem::path(ZOLVO_SOURCE_DIR) / "data" / "script";
const char *const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

struct Ink {
  int top = 99, bottom = 0, left = 99, right = 0, count = 0;
};

// Rows and columns (from 1) of the ink of the glyph of byte c.
Ink InkOf(const std::vector<uint8_t> &font, int c) {
  Ink k;
  for (int r = 1; r <= 45; ++r)
    for (int u = 1; u <= 40; ++u)
      if (font[(c - 1) * 225 + (r - 1) * 5 + (u - 1) / 8] & (0x80 >> ((u - 1) % 8))) {
        k.top = std::min(k.top, r);
        k.bottom = std::max(k.bottom, r);
        k.left = std::min(k.left, u);
        k.right = std::max(k.right, u);
        ++k.count;
      }
  return k;
}

TEST(BundledFont, LettersShareOneBaselineAndAreCentredInTheirCells) {
  const std::vector<uint8_t> font = test::ReadBytes(kScript);
  ASSERT_EQ(font.size(), 57375u);
  // Capitals without descenders, Latin and Cyrillic (code page 866 bytes).
  const int capitals[] = {'A',  'E',  'H',  'M',  'N',  'T',  'X',  0x80, 0x81,
                          0x82, 0x83, 0x85, 0x86, 0x88, 0x8F, 0x90, 0x9F};
  const Ink h = InkOf(font, 'H');
  EXPECT_GE(h.bottom - h.top + 1, 30) << "capitals fill most of the cell's 45 rows";
  for (int c : capitals) {
    const Ink k = InkOf(font, c);
    EXPECT_EQ(k.bottom, h.bottom) << c;
    EXPECT_EQ(k.top, h.top) << c;
    EXPECT_LE(std::abs((k.left - 1) - (40 - k.right)), 1) << c;
  }
  // Descenders and accents stay inside the cell, below and above the capitals.
  EXPECT_GT(InkOf(font, 0x84).bottom, h.bottom); // Д
  EXPECT_GT(InkOf(font, 0xE0).bottom, h.bottom); // р
  EXPECT_LT(InkOf(font, 0xF0).top, h.top);       // Ё
  EXPECT_LT(InkOf(font, 0x89).top, h.top);       // Й
  // Blanks, and the full block filling the cell so that block lines join.
  EXPECT_EQ(InkOf(font, ' ').count, 0);
  EXPECT_EQ(InkOf(font, 0xFF).count, 0); // no-break space
  EXPECT_EQ(InkOf(font, 0xDB).count, 40 * 45);
  // Every other byte value has a glyph.
  for (int c = 1; c <= 255; ++c) {
    if (c != ' ' && c != 0xFF) {
      EXPECT_GT(InkOf(font, c).count, 0) << c;
    }
  }
}

TEST(BundledFont, TheFontBuilderRemakesItByteForByte) {
  const std::filesystem::path tool = std::filesystem::path(ZOLVO_BINARY).parent_path() / "make_script_font";
  if (!std::filesystem::exists(kFace))
    GTEST_SKIP() << kFace << " is not installed (Debian package fonts-dejavu-core)";
  if (!std::filesystem::exists(tool))
    GTEST_SKIP() << "the font builder was not built (it needs FreeType)";
  test::TempDir dir;
  const std::filesystem::path out = dir.path / "script";
  // The command of data/README, section "script".
  const std::string command =
      tool.string() + " --face " + kFace + " --size 46 --baseline 37 --out " + out.string();
  ASSERT_EQ(test::Shell(command).code, 0) << command;
  EXPECT_TRUE(test::ReadBytes(out) == test::ReadBytes(kScript))
      << "data/script differs from what the builder makes now (another FreeType or face version?)";
}

} // namespace
} // namespace zolvo
