#include "lettering/centre_text.h"

namespace zolvo {
namespace {

constexpr int kCellWidth = 40;
constexpr int kLinePitch = 50;

// The 45 rows of the glyph, each as its 40 pixels at once: pixel x (left + 1
// .. left + 40) of row y goes to bit 7 - (x mod 8) of the byte of column x
// div 8, so a row lands in six byte-columns from (left + 1) div 8, shifted
// right by (left + 1) mod 8. Columns and rows off the canvas are left out,
// as SetPixel leaves their pixels.
void SetGlyphRows(Canvas &canvas, const uint8_t *glyph, int left, int top) {
  const int x0 = left + 1;
  const int firstColumn = x0 >> 3, shift = x0 & 7; // floor division, also left of the canvas
  for (int r = 1; r <= kGlyphRows; ++r) {
    const int y = top + r;
    if (!InCanvas(0, y))
      continue;
    const uint8_t *bytes = glyph + (r - 1) * kGlyphRowBytes;
    uint64_t bits = 0; // the row's 40 pixels in bits 47..8, then shifted
    for (int b = 0; b < kGlyphRowBytes; ++b)
      bits = bits << 8 | bytes[b];
    bits = (bits << 8) >> shift;
    for (int k = 0; k < 6; ++k) {
      const int column = firstColumn + k;
      const auto value = static_cast<uint8_t>(bits >> (40 - 8 * k));
      if (value != 0 && column >= 0 && column < kCanvasSize / 8)
        *CanvasBytePointer(canvas, column * 8, y) |= value;
    }
  }
}

void DrawUprightGlyph(Canvas &canvas, const uint8_t *glyph, int left, int top, PixelBox *ink) {
  // Far from the ends of the 16-bit range SetPixel's coordinates are these
  // values themselves.
  if (!ink && left > -30000 && left < 30000 && top > -30000 && top < 30000) {
    SetGlyphRows(canvas, glyph, left, top);
    return;
  }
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
