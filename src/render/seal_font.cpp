#include "render/seal_font.h"

namespace zolvo {

FontOpening OpenSealFont(std::vector<uint8_t> bytes, long faceIndex, SealFont &font) {
  const size_t size = bytes.size();
  std::vector<uint8_t> classicBytes;
  if (size == static_cast<size_t>(kGlyphFontBytes))
    classicBytes = bytes;
  const OutlineFontOpening opening =
      OpenOutlineFont(std::move(bytes), faceIndex, kBundledFitting, font.outlineFont);
  FontOpening out;
  out.reason = opening.reason;
  out.faceCount = opening.faceCount;
  if (opening.status == OutlineFontStatus::Opened) {
    font.outline = true;
    font.classic.reset();
    font.cells.fonts = {&font.outlineFont};
    font.faceName =
        font.outlineFont.family + (font.outlineFont.style.empty() ? "" : " " + font.outlineFont.style);
    out.status = FontOpenStatus::Opened;
    return out;
  }
  if (opening.status == OutlineFontStatus::NotAFont && !classicBytes.empty()) {
    // A classic glyph font: 255 glyphs of 225 bytes, no header.
    if (faceIndex != 0) {
      out.status = FontOpenStatus::ClassicHasOneFace;
      return out;
    }
    OpenClassicFont(classicBytes, font);
    out.status = FontOpenStatus::Opened;
    return out;
  }
  out.status = opening.status == OutlineFontStatus::NoSuchFace ? FontOpenStatus::NoSuchFace
               : opening.status == OutlineFontStatus::NotAFont ? FontOpenStatus::NotAFont
                                                               : FontOpenStatus::Unusable;
  return out;
}

size_t OpenClassicFont(std::span<const uint8_t> bytes, SealFont &font) {
  font.outline = false;
  font.classic = std::make_unique<GlyphFont>();
  font.faceName.clear();
  return static_cast<size_t>(GlyphFontFromBytes(*font.classic, bytes).bytesRead);
}

bool FontHasGlyph(const SealFont &font, char32_t c) {
  if (!font.outline)
    return true;
  return StoreGlyph(font.cells, c).found;
}

GlyphSet GlyphsFor(const SealFont &font, std::span<const std::u32string> lines,
                   std::unordered_map<char32_t, GlyphCell> &cells) {
  if (!font.outline)
    return GlyphSet{font.classic.get(), nullptr};
  std::vector<char32_t> missing;
  CollectCells(font.cells, lines, cells, missing);
  return GlyphSet{nullptr, &cells};
}

} // namespace zolvo
