#include "engine/seal_layout.h"

namespace zolvo {

size_t LineOfGlyph(const SealLayout &layout, const GlyphPlacement &glyph) {
  for (size_t i = 0; i < layout.lines.size(); ++i)
    if (layout.lines[i].group == glyph.group && layout.lines[i].number == glyph.line)
      return i;
  return layout.lines.size();
}

PixelBox AddedInkBox(const Canvas &before, const Canvas &after) {
  PixelBox box;
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int column = 0; column < kCanvasSize / 8; ++column) {
      const unsigned added = CanvasByte(after, column, y) & ~CanvasByte(before, column, y) & 0xFFu;
      if (added == 0)
        continue;
      for (int bit = 0; bit < 8; ++bit)
        if (added & (0x80u >> bit))
          AddCanvasPixel(box, column * 8 + bit, y);
    }
  return box;
}

} // namespace zolvo
