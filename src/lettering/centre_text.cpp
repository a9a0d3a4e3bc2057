#include "lettering/centre_text.h"

namespace zolvo {
namespace {

constexpr int kCellWidth = 40;
constexpr int kLinePitch = 50;

void DrawUprightGlyph(Canvas &canvas, const GlyphFont &font, int c, int left, int top) {
  for (int r = 1; r <= kGlyphRows; ++r) {
    for (int b = 1; b <= kGlyphRowBytes; ++b) {
      const uint8_t bits = GlyphByte(font, c, r, b);
      for (int l = 1; l <= 8; ++l)
        if (bits & (0x80 >> (l - 1)))
          SetPixel(canvas, static_cast<int16_t>(left + 8 * (b - 1) + l), static_cast<int16_t>(top + r));
    }
  }
}

// Whether any column of the 40-pixel cell after `left` lies on the canvas.
bool CellOnCanvas(int left) { return left + kCellWidth >= 0 && left + 1 < kCanvasSize; }

} // namespace

void DrawCentreText(Canvas &canvas, const GlyphFont &font, LetterProgress &progress, Console &console,
                    std::string_view line, int16_t centreX, int16_t centreY, int g, int n) {
  const int length = static_cast<int>(line.size());
  const int left = centreX - 20 * length;
  const int top = centreY + kLinePitch * (g - n / 2) - 25;
  for (int m = 1; m <= length; ++m) {
    const int c = static_cast<unsigned char>(line[m - 1]);
    const int cellLeft = left + kCellWidth * (m - 1);
    if (c != 0 && CellOnCanvas(cellLeft)) // code 0 has no glyph
      DrawUprightGlyph(canvas, font, c, cellLeft, top);
    StepLetterProgress(progress, console, kCentrePercentColumn, kCentrePercentRow);
  }
}

} // namespace zolvo
