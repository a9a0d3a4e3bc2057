#include "lettering/arc_lettering.h"

#include <bit>
#include <cmath>

#include "canvas/primitives.h"

namespace zolvo {
namespace {

constexpr unsigned char kSpace = 32;
constexpr unsigned char kStar = 42;

// The offsets of glyph columns 1..40 and rows 1..45 from the centre, before
// the turn: x0 = -round(s u - 20 s), y0 = -round(s j - 45 s - R). Several
// neighbouring columns (rows) share one offset; xFirst[u] (yFirst[j]) is the
// first column (row) with the same offset as u (j). Index 0 is unused.
struct GlyphOffsets {
  double x[kGlyphColumns + 1];
  double y[kGlyphRows + 1];
  uint8_t xFirst[kGlyphColumns + 1];
  uint8_t yFirst[kGlyphRows + 1];
};

template <int N> void MarkFirstOfEqual(const double (&v)[N + 1], uint8_t (&first)[N + 1]) {
  for (int i = 1; i <= N; ++i) {
    first[i] = static_cast<uint8_t>(i);
    for (int k = 1; k < i; ++k)
      if (v[k] == v[i]) {
        first[i] = static_cast<uint8_t>(k);
        break;
      }
  }
}

GlyphOffsets MakeOffsets(double s, int16_t radius) {
  GlyphOffsets o{};
  const double r = radius;
  for (int u = 1; u <= kGlyphColumns; ++u)
    o.x[u] = -std::round(s * u - 20 * s);
  for (int j = 1; j <= kGlyphRows; ++j)
    o.y[j] = -std::round(s * j - 45 * s - r);
  MarkFirstOfEqual<kGlyphColumns>(o.x, o.xFirst);
  MarkFirstOfEqual<kGlyphRows>(o.y, o.yFirst);
  return o;
}

// For each glyph byte position b (1..5) and byte value: the set of first
// columns (bit i for xFirst index i) its ink bits fall on, upright or turned.
struct ColumnMasks {
  uint64_t of[kGlyphRowBytes + 1][256];
};

void MakeColumnMasks(const GlyphOffsets &o, bool turned, ColumnMasks &m) {
  for (int b = 1; b <= kGlyphRowBytes; ++b)
    for (int v = 0; v < 256; ++v) {
      uint64_t mask = 0;
      for (int l = 1; l <= 8; ++l)
        if (v & (0x80 >> (l - 1))) {
          const int u = 8 * (b - 1) + l;
          mask |= uint64_t{1} << o.xFirst[turned ? kGlyphColumns + 1 - u : u];
        }
      m.of[b][v] = mask;
    }
}

// Glyph pixel (row r, column u) goes to the offsets of row r, column u; when
// `turned`, to those of row 46 - r, column 41 - u. Only set bits are placed,
// and bits that fall on the same offsets are turned once: the pixels set are
// the same.
void DrawTurnedGlyph(ArcPen &pen, const GlyphOffsets &o, const ColumnMasks &masks, const uint8_t *glyph,
                     int16_t cx, int16_t cy, int16_t angle, bool turned) {
  uint64_t columnsOfRow[kGlyphRows + 1] = {};
  for (int r = 1; r <= kGlyphRows; ++r) {
    uint64_t columns = 0;
    for (int b = 1; b <= kGlyphRowBytes; ++b)
      columns |= masks.of[b][glyph[(r - 1) * kGlyphRowBytes + (b - 1)]];
    columnsOfRow[o.yFirst[turned ? kGlyphRows + 1 - r : r]] |= columns;
  }
  for (int j = 1; j <= kGlyphRows; ++j)
    for (uint64_t columns = columnsOfRow[j]; columns != 0; columns &= columns - 1) {
      const int i = std::countr_zero(columns);
      const CanvasPoint p = RotatePoint(pen.tables, o.x[i], o.y[j], 0, cx, cy, 0, 0, angle);
      SetPixel(pen.canvas, p.x, p.y);
      SetPixel(pen.canvas, static_cast<int16_t>(p.x + 1), p.y);
    }
}

void DrawStarDot(ArcPen &pen, double s, int16_t radius, int16_t cx, int16_t cy, int16_t angle) {
  const double y0 = -std::round(22 * s - 45 * s - radius);
  const CanvasPoint p = RotatePoint(pen.tables, 0, y0, 0, cx, cy, 0, 0, angle);
  DrawDisk(pen.canvas, p.x, p.y, kStarDotRadius);
}

void DrawArcLine(ArcPen &pen, std::u32string_view line, int16_t radius, int16_t cx, int16_t cy, double s,
                 bool reversed) {
  const size_t length = line.size();
  if (length == 0)
    return;
  const GlyphOffsets offsets = MakeOffsets(s, radius);
  ColumnMasks masks;
  MakeColumnMasks(offsets, reversed, masks);
  const double step = 360.0 / static_cast<double>(length);
  for (size_t i = 0; i < length; ++i) {
    const int turn = static_cast<int>(std::round(static_cast<double>(i) * step));
    const int16_t angle = static_cast<int16_t>(reversed ? 360 - turn : turn);
    const char32_t c = line[i];
    if (c == kStar && !pen.secondStar)
      DrawStarDot(pen, s, radius, cx, cy, angle);
    else if (c != kSpace)
      if (const uint8_t *glyph = FindGlyph(pen.glyphs, c))
        DrawTurnedGlyph(pen, offsets, masks, glyph, cx, cy, angle, reversed);
    StepLetterProgress(pen.progress, pen.percent);
  }
}

} // namespace

void StartLetterProgress(LetterProgress &progress, const std::u32string_view *lines, int count) {
  long sum = 0;
  for (int i = 0; i < count; ++i)
    sum += static_cast<long>(lines[i].size());
  progress.remaining = static_cast<uint16_t>(sum > 65535 ? 65535 : sum);
  progress.total = progress.remaining;
}

void StepLetterProgress(LetterProgress &progress, const std::function<void(int)> &percent) {
  if (progress.total == 0 || progress.remaining == 0)
    return; // nothing was counted for this stage
  --progress.remaining;
  const int32_t p = 100 - (static_cast<int32_t>(progress.remaining) * 100) / progress.total;
  if (percent)
    percent(p);
}

void DrawArcText(ArcPen &pen, std::u32string_view line, int16_t radius, int16_t centreX, int16_t centreY,
                 double s) {
  DrawArcLine(pen, line, radius, centreX, centreY, s, false);
}

void DrawArcTextReversed(ArcPen &pen, std::u32string_view line, int16_t radius, int16_t centreX,
                         int16_t centreY, double s) {
  DrawArcLine(pen, line, radius, centreX, centreY, s, true);
}

} // namespace zolvo
