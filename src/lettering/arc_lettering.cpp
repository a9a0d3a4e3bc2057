#include "lettering/arc_lettering.h"

#include <cmath>

#include "canvas/primitives.h"

namespace zolvo {
namespace {

constexpr unsigned char kSpace = 32;
constexpr unsigned char kStar = 42;

// The offsets of glyph columns 1..40 and rows 1..45 from the centre, before
// the turn: x0 = -round(s u - 20 s), y0 = -round(s j - 45 s - R). Index 0 is
// unused.
struct GlyphOffsets {
  double x[kGlyphColumns + 1];
  double y[kGlyphRows + 1];
};

GlyphOffsets MakeOffsets(double s, int16_t radius) {
  GlyphOffsets o{};
  const double r = radius;
  for (int u = 1; u <= kGlyphColumns; ++u)
    o.x[u] = -std::round(s * u - 20 * s);
  for (int j = 1; j <= kGlyphRows; ++j)
    o.y[j] = -std::round(s * j - 45 * s - r);
  return o;
}

// One ink bit: two canvas pixels side by side where the offset turns to.
void PlaceBit(ArcPen &pen, double x0, double y0, int16_t cx, int16_t cy, int16_t angle) {
  const CanvasPoint p = RotatePoint(pen.tables, x0, y0, 0, cx, cy, 0, 0, angle);
  SetPixel(pen.canvas, p.x, p.y);
  SetPixel(pen.canvas, static_cast<int16_t>(p.x + 1), p.y);
}

// Glyph pixel (row r, column u) goes to the offsets of row r, column u; when
// `turned`, to those of row 46 - r, column 41 - u. Only set bits are placed.
void DrawTurnedGlyph(ArcPen &pen, const GlyphOffsets &o, int c, int16_t cx, int16_t cy, int16_t angle,
                     bool turned) {
  for (int r = 1; r <= kGlyphRows; ++r) {
    const double y0 = o.y[turned ? kGlyphRows + 1 - r : r];
    for (int b = 1; b <= kGlyphRowBytes; ++b) {
      const uint8_t bits = GlyphByte(pen.font, c, r, b);
      if (bits == 0)
        continue;
      for (int l = 1; l <= 8; ++l) {
        if (!(bits & (0x80 >> (l - 1))))
          continue;
        const int u = 8 * (b - 1) + l;
        PlaceBit(pen, o.x[turned ? kGlyphColumns + 1 - u : u], y0, cx, cy, angle);
      }
    }
  }
}

void DrawStarDot(ArcPen &pen, double s, int16_t radius, int16_t cx, int16_t cy, int16_t angle) {
  const double y0 = -std::round(22 * s - 45 * s - radius);
  const CanvasPoint p = RotatePoint(pen.tables, 0, y0, 0, cx, cy, 0, 0, angle);
  DrawDisk(pen.canvas, p.x, p.y, kStarDotRadius);
}

void DrawArcLine(ArcPen &pen, std::string_view line, int16_t radius, int16_t cx, int16_t cy, double s,
                 bool reversed) {
  const size_t length = line.size();
  if (length == 0)
    return;
  const GlyphOffsets offsets = MakeOffsets(s, radius);
  const double step = 360.0 / static_cast<double>(length);
  for (size_t i = 0; i < length; ++i) {
    const int turn = static_cast<int>(std::round(static_cast<double>(i) * step));
    const int16_t angle = static_cast<int16_t>(reversed ? 360 - turn : turn);
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == kStar && !pen.secondStar)
      DrawStarDot(pen, s, radius, cx, cy, angle);
    else if (c != kSpace && c != 0) // code 0 has no glyph
      DrawTurnedGlyph(pen, offsets, c, cx, cy, angle, reversed);
    StepLetterProgress(pen.progress, pen.console, kArcPercentColumn, kArcPercentRow);
  }
}

} // namespace

void StartLetterProgress(LetterProgress &progress, const std::string_view *lines, int count) {
  long sum = 0;
  for (int i = 0; i < count; ++i)
    sum += static_cast<long>(lines[i].size());
  progress.remaining = static_cast<uint16_t>(sum > 65535 ? 65535 : sum);
  progress.total = progress.remaining;
}

void StepLetterProgress(LetterProgress &progress, Console &console, int column, int row) {
  if (progress.total == 0 || progress.remaining == 0)
    return; // nothing was counted for this stage
  --progress.remaining;
  const int32_t p = 100 - (static_cast<int32_t>(progress.remaining) * 100) / progress.total;
  WritePercent(console, column, row, p);
}

void DrawArcText(ArcPen &pen, std::string_view line, int16_t radius, int16_t centreX, int16_t centreY,
                 double s) {
  DrawArcLine(pen, line, radius, centreX, centreY, s, false);
}

void DrawArcTextReversed(ArcPen &pen, std::string_view line, int16_t radius, int16_t centreX, int16_t centreY,
                         double s) {
  DrawArcLine(pen, line, radius, centreX, centreY, s, true);
}

} // namespace zolvo
