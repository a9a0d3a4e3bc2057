/*
 * Helpers that relate a drawn seal to its description: its centre in image coordinates, a glyph's
 * line, and the box of newly added ink.
 */
#include "engine/seal_layout.h"

namespace zolvo {

ImagePoint ImageCentre(const SealGeometry &geometry) {
  return {geometry.centreX + 0.0, geometry.centreY - 0.5};
}

size_t LineOfGlyph(const SealLayout &layout, const GlyphPlacement &glyph) {
  // Both must match, since line numbers restart in each group.
  for (size_t i = 0; i < layout.lines.size(); ++i)
    if (layout.lines[i].group == glyph.group && layout.lines[i].number == glyph.line)
      return i;
  return layout.lines.size();
}

PixelBox AddedInkBox(const Canvas &before, const Canvas &after) {
  PixelBox box;
  // Byte i of a half holds row i mod kHalfRows (from 1) of byte-column i div
  // kHalfRows.
  const auto half = [&](const std::array<uint8_t, kHalfBytes> &b, const std::array<uint8_t, kHalfBytes> &a,
                        int firstRow) {
    for (size_t i = 0; i < a.size(); ++i) {
      // Keeps bits set after but not before: 0xF0 against 0xC0 leaves 0x30, pixels 2 and 3 of the
      // byte, counted from the left.
      const unsigned added = a[i] & ~b[i] & 0xFFu;
      if (added == 0)
        continue;
      const int column = static_cast<int>(i / kHalfRows), y = firstRow + static_cast<int>(i % kHalfRows);
      for (int bit = 0; bit < 8; ++bit)
        if (added & (0x80u >> bit))
          AddCanvasPixel(box, column * 8 + bit, y);
    }
  };
  half(before.upper, after.upper, 1);
  half(before.lower, after.lower, kHalfRows + 1);
  return box;
}

} // namespace zolvo
