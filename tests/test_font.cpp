// Loading the glyph font "script" and addressing its bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classic/data_files.h"
#include "lettering/glyph_font.h"
#include "support.h"

namespace zolvo {
namespace {

// Byte i of a test file: a pattern that differs from one offset to the next.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

struct LoadCase {
  const char *name;
  long fileSize; // -1: no file
  FontSource source;
  long bytesRead;
};

TEST(GlyphFont, LoadsTheFirst57375BytesAndLeavesTheRestBlank) {
  const LoadCase cases[] = {
      {"exact", 57375, FontSource::Found, 57375}, {"longer", 60000, FontSource::Found, 57375},
      {"short", 1000, FontSource::Short, 1000},   {"empty", 0, FontSource::Short, 0},
      {"missing", -1, FontSource::Missing, 0},
  };
  for (const LoadCase &c : cases) {
    test::TempDir dir;
    const std::string content = c.fileSize < 0 ? "" : Pattern(static_cast<size_t>(c.fileSize));
    std::string path = (dir.path / "script").string();
    if (c.fileSize >= 0)
      dir.Write("script", content);
    auto font = std::make_unique<GlyphFont>();
    font->bytes.fill(0xAA); // whatever the block held before
    const FontLoadResult r = LoadGlyphFont(*font, {path});
    EXPECT_EQ(r.source, c.source) << c.name;
    EXPECT_EQ(r.bytesRead, c.bytesRead) << c.name;
    EXPECT_EQ(r.path, c.fileSize < 0 ? "" : path) << c.name;
    for (long i = 0; i < kGlyphFontBytes; ++i)
      ASSERT_EQ(font->bytes[i], i < c.bytesRead ? static_cast<uint8_t>(content[i]) : 0) << c.name << " " << i;
  }
}

TEST(GlyphFont, FirstFileThatOpensWins) {
  test::TempDir dir;
  const std::string installed = dir.Write("installed", std::string(kGlyphFontBytes, '\x11'));
  const std::string here = dir.Write("here", std::string(kGlyphFontBytes, '\x22'));
  std::filesystem::create_directory(dir.path / "folder");
  auto font = std::make_unique<GlyphFont>();
  struct Case {
    std::vector<std::string> candidates;
    std::string path;
    uint8_t byte;
  } cases[] = {
      {{here, installed}, here, 0x22},
      {{(dir.path / "none").string(), installed}, installed, 0x11},
      {{(dir.path / "folder").string(), installed}, installed, 0x11}, // a directory is no font
      {{"", installed}, installed, 0x11},
  };
  for (const Case &c : cases) {
    const FontLoadResult r = LoadGlyphFont(*font, c.candidates);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.source, FontSource::Found);
    EXPECT_EQ(font->bytes[kGlyphFontBytes - 1], c.byte);
  }
}

TEST(GlyphFont, GlyphByteAddressesRowsAndBytes) {
  auto font = std::make_unique<GlyphFont>();
  for (int i = 0; i < kGlyphFontBytes; ++i)
    font->bytes[i] = static_cast<uint8_t>(i % 251);
  struct Case {
    int c, r, b;
    int offset;
  } cases[] = {{1, 1, 1, 0},       {65, 1, 1, 14400},  {65, 45, 5, 14624}, {65, 2, 3, 14400 + 5 + 2},
               {255, 1, 1, 57150}, {255, 45, 5, 57374}};
  for (const Case &c : cases)
    EXPECT_EQ(GlyphByte(*font, c.c, c.r, c.b), c.offset % 251) << c.c << " " << c.r << " " << c.b;
}

} // namespace
} // namespace zolvo
