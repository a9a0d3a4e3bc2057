// The glyph font "script": 255 glyphs of 40 x 45 pixels for the codes 1..255.
//
// The glyph of code c is bytes (c - 1) * 225 .. (c - 1) * 225 + 224 of the
// block: 45 rows of 5 bytes, the top row first, the leftmost pixel of each
// byte in its most significant bit. A set bit is ink. Code 0 has no glyph.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

namespace zolvo {

inline constexpr int kGlyphCount = 255;
inline constexpr int kGlyphRows = 45;
inline constexpr int kGlyphRowBytes = 5;
inline constexpr int kGlyphColumns = 40;
inline constexpr int kGlyphBytes = kGlyphRows * kGlyphRowBytes;   // 225
inline constexpr int kGlyphFontBytes = kGlyphCount * kGlyphBytes; // 57375

struct GlyphFont {
  std::array<uint8_t, kGlyphFontBytes> bytes{};
};
static_assert(sizeof(GlyphFont) == kGlyphFontBytes, "the font block is the file, byte for byte");

enum class FontSource { Found, Short, Missing };

struct FontLoadResult {
  FontSource source = FontSource::Missing;
  std::string path; // the file read ("" when none was found)
  long bytesRead = 0;
};

// Reads a classic glyph font from its bytes: the first 57375 go into the
// font, and what a short buffer leaves out stays blank.
FontLoadResult GlyphFontFromBytes(GlyphFont &font, std::span<const uint8_t> bytes);

// One glyph: 45 rows of 5 bytes, as in the font block.
using GlyphCell = std::array<uint8_t, kGlyphBytes>;

// What the lettering draws from: cells rendered at run time by code point
// (an outline font), looked up first, then the classic font by byte value.
struct GlyphSet {
  const GlyphFont *font = nullptr;
  const std::unordered_map<char32_t, GlyphCell> *cells = nullptr;
};

// The 225 bytes of the glyph of c, or null where the set has none (code 0
// never has one): such a character is left blank.
const uint8_t *FindGlyph(const GlyphSet &set, char32_t c);

// Row r (1..45), byte b (1..5) of the glyph of code c (1..255).
inline uint8_t GlyphByte(const GlyphFont &font, int c, int r, int b) {
  return font.bytes[(c - 1) * kGlyphBytes + (r - 1) * kGlyphRowBytes + (b - 1)];
}

} // namespace zolvo
