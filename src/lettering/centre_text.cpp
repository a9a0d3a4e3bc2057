#include "lettering/centre_text.h"

namespace zolvo {
namespace {

constexpr int kCellWidth = 40;
constexpr int kLinePitch = 50;

void DrawUprightGlyph(Canvas &canvas, const uint8_t *glyph, int left, int top) {
  for (int r = 1; r <= kGlyphRows; ++r) {
    for (int b = 1; b <= kGlyphRowBytes; ++b) {
      const uint8_t bits = glyph[(r - 1) * kGlyphRowBytes + (b - 1)];
      for (int l = 1; l <= 8; ++l)
        if (bits & (0x80 >> (l - 1)))
          SetPixel(canvas, static_cast<int16_t>(left + 8 * (b - 1) + l), static_cast<int16_t>(top + r));
    }
  }
}

// Whether any column of the 40-pixel cell after `left` lies on the canvas.
bool CellOnCanvas(int left) { return left + kCellWidth >= 0 && left + 1 < kCanvasSize; }

} // namespace

void DrawCentreText(Canvas &canvas, const GlyphSet &glyphs, LetterProgress &progress,
                    const std::function<void(int)> &percent, std::u32string_view line, int16_t centreX,
                    int16_t centreY, int g, int n) {
  const int length = static_cast<int>(line.size());
  const int left = centreX - 20 * length;
  const int top = centreY + kLinePitch * (g - n / 2) - 25;
  for (int m = 1; m <= length; ++m) {
    const int cellLeft = left + kCellWidth * (m - 1);
    if (CellOnCanvas(cellLeft))
      if (const uint8_t *glyph = FindGlyph(glyphs, line[m - 1]))
        DrawUprightGlyph(canvas, glyph, cellLeft, top);
    StepLetterProgress(progress, percent);
  }
}

} // namespace zolvo
