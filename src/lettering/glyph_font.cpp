#include "lettering/glyph_font.h"

#include <algorithm>

namespace zolvo {

FontLoadResult GlyphFontFromBytes(GlyphFont &font, std::span<const uint8_t> bytes) {
  font.bytes.fill(0);
  const size_t n = std::min(bytes.size(), font.bytes.size());
  std::copy_n(bytes.begin(), n, font.bytes.begin());
  FontLoadResult result;
  result.bytesRead = static_cast<long>(n);
  result.source = n == font.bytes.size() ? FontSource::Found : FontSource::Short;
  return result;
}

const uint8_t *FindGlyph(const GlyphSet &set, char32_t c) {
  if (c == 0)
    return nullptr;
  if (set.cells) {
    const auto found = set.cells->find(c);
    if (found != set.cells->end())
      return found->second.data();
  }
  if (set.font && c <= kGlyphCount)
    return set.font->bytes.data() + (c - 1) * kGlyphBytes;
  return nullptr;
}

} // namespace zolvo
