#include "lettering/centre_text.h"

namespace zolvo {
namespace {

constexpr int kCellWidth = 40;
constexpr int kLinePitch = 50;

void DrawUprightGlyph(Canvas &canvas, const uint8_t *glyph, int left, int top, PixelBox *ink) {
  for (int r = 1; r <= kGlyphRows; ++r) {
    for (int b = 1; b <= kGlyphRowBytes; ++b) {
      const uint8_t bits = glyph[(r - 1) * kGlyphRowBytes + (b - 1)];
      for (int l = 1; l <= 8; ++l)
        if (bits & (0x80 >> (l - 1))) {
          const int x = left + 8 * (b - 1) + l, y = top + r;
          SetPixel(canvas, static_cast<int16_t>(x), static_cast<int16_t>(y));
          if (ink && InCanvas(x, y))
            AddCanvasPixel(*ink, x, y);
        }
    }
  }
}

// Whether any column of the 40-pixel cell after `left` lies on the canvas.
bool CellOnCanvas(int left) { return left + kCellWidth >= 0 && left + 1 < kCanvasSize; }

} // namespace

void DrawCentreText(Canvas &canvas, const GlyphSet &glyphs, LetterProgress &progress,
                    const std::function<void(int)> &percent, std::u32string_view line, int16_t centreX,
                    int16_t centreY, int g, int n, const PlacementFn *placements) {
  const int length = static_cast<int>(line.size());
  const int left = centreX - 20 * length;
  const int top = centreY + kLinePitch * (g - n / 2) - 25;
  for (int m = 1; m <= length; ++m) {
    const char32_t c = line[static_cast<size_t>(m - 1)];
    const int cellLeft = left + kCellWidth * (m - 1);
    GlyphPlacement placement;
    PixelBox *ink = placements && c != U' ' ? &placement.ink : nullptr;
    const uint8_t *glyph = FindGlyph(glyphs, c);
    if (glyph && CellOnCanvas(cellLeft))
      DrawUprightGlyph(canvas, glyph, cellLeft, top, ink);
    if (ink) {
      placement.group = LineGroup::Centre;
      placement.index = m - 1;
      placement.c = c;
      placement.drawing = glyph ? GlyphDrawing::Glyph : GlyphDrawing::Blank;
      placement.cell = CentreCellMapping(cellLeft, top);
      (*placements)(placement);
    }
    StepLetterProgress(progress, percent);
  }
}

} // namespace zolvo
