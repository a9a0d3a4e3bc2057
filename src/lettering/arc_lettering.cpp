#include "lettering/arc_lettering.h"

#include <bit>
#include <climits>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/primitives.h"

namespace zolvo {
namespace {

constexpr unsigned char kSpace = 32;
constexpr unsigned char kStar = 42;

// The offsets of glyph columns 1..40 and rows 1..45 from the centre, before
// the turn: x0 = -round(s u - 20 s), y0 = -round(s j - 45 s - R). Several
// neighbouring columns (rows) share one offset, and each offset is kept
// once: x[column[u]] is the offset of column u, y[row[j]] that of row j.
struct GlyphOffsets {
  double x[kGlyphColumns];
  double y[kGlyphRows];
  int xCount = 0, yCount = 0;
  uint8_t column[kGlyphColumns + 1];
  uint8_t row[kGlyphRows + 1];
};

// The index of v in values[0..count), appended when it is not there yet.
template <int N> uint8_t IndexOf(double (&values)[N], int &count, double v) {
  for (int k = 0; k < count; ++k)
    if (values[k] == v)
      return static_cast<uint8_t>(k);
  values[count] = v;
  return static_cast<uint8_t>(count++);
}

GlyphOffsets MakeOffsets(double s, int16_t radius) {
  GlyphOffsets o{};
  const double r = radius;
  for (int u = 1; u <= kGlyphColumns; ++u)
    o.column[u] = IndexOf(o.x, o.xCount, -std::round(s * u - 20 * s));
  for (int j = 1; j <= kGlyphRows; ++j)
    o.row[j] = IndexOf(o.y, o.yCount, -std::round(s * j - 45 * s - r));
  return o;
}

// For each glyph byte position b (0..4) and byte value: the set of column
// offsets (bit i for x[i]) its ink bits fall on, upright or turned.
struct ColumnMasks {
  uint64_t of[kGlyphRowBytes][256];
};

void MakeColumnMasks(const GlyphOffsets &o, bool turned, ColumnMasks &m) {
  for (int b = 1; b <= kGlyphRowBytes; ++b)
    for (int v = 0; v < 256; ++v) {
      uint64_t mask = 0;
      for (int l = 1; l <= 8; ++l)
        if (v & (0x80 >> (l - 1))) {
          const int u = 8 * (b - 1) + l;
          mask |= uint64_t{1} << o.column[turned ? kGlyphColumns + 1 - u : u];
        }
      m.of[b - 1][v] = mask;
    }
}

// One letter's turn through angle a, as RotatePoint(x0, y0, 0, cx, cy, 0, 0,
// a) works it out: with the first two angles 0 the point reaches the third
// turn unchanged, so X = round(cx + (x0 cos a - y0 sin a)) and Y = round(cy +
// (x0 sin a + y0 cos a)), the same products and sums in the same order. The
// products of each column offset are formed once per letter, those of each
// row offset once per row. |cx + ...| stays far below 2^31 for 16-bit
// arguments, so the rounding needs no range check.
#if defined(__SSE2__)
// X and Y side by side in one register: {x0 cos a, x0 sin a} + {-(y0 sin a),
// y0 cos a} (adding the negated product is the subtraction, to the bit),
// then + {cx, cy}, then rounded halves away from zero: the truncation t plus
// the truncation of twice the fraction v - t. Both the fraction and its
// double are exact, and twice a fraction truncates to 1 where the fraction
// is at least a half, to -1 where it is at most minus a half, else to 0.
struct LetterTurn {
  __m128d columnTerm[kGlyphColumns];
  __m128d origin, rowTerm;

  LetterTurn(const GlyphOffsets &o, double cosA, double sinA, int16_t cx, int16_t cy) {
    for (int i = 0; i < o.xCount; ++i)
      columnTerm[i] = _mm_set_pd(o.x[i] * sinA, o.x[i] * cosA);
    origin = _mm_set_pd(cy, cx);
    rowTerm = _mm_setzero_pd();
  }
  void StartRow(double y0, double cosA, double sinA) { rowTerm = _mm_set_pd(y0 * cosA, -(y0 * sinA)); }
  // X and Y of column offset i in 32-bit lanes 0 and 1 (2 and 3 are 0).
  __m128i Rounded(int i) const {
    const __m128d v = _mm_add_pd(origin, _mm_add_pd(columnTerm[i], rowTerm));
    const __m128i whole = _mm_cvttpd_epi32(v);
    const __m128d fraction = _mm_sub_pd(v, _mm_cvtepi32_pd(whole));
    return _mm_add_epi32(whole, _mm_cvttpd_epi32(_mm_add_pd(fraction, fraction)));
  }
  CanvasPoint At(int i) const {
    const __m128i rounded = Rounded(i);
    return {static_cast<int16_t>(_mm_cvtsi128_si32(rounded)),
            static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(rounded, 4)))};
  }
};

// SetPixelPair for two points, X1, Y1, X2, Y2 in the four 32-bit lanes, both
// pairs at once where both lie on the canvas away from its right edge (0 <=
// x < 760, 1 <= y <= 768, tested unsigned on the values as they are); the
// others one by one through SetPixelPair, which takes their low 16 bits.
void SetTwoPixelPairs(Canvas &canvas, __m128i xy) {
  const __m128i sign = _mm_set1_epi32(INT32_MIN);
  const __m128i fromLow = _mm_xor_si128(_mm_sub_epi32(xy, _mm_set_epi32(1, 0, 1, 0)), sign);
  const __m128i limit = _mm_xor_si128(_mm_set_epi32(kCanvasSize, 760, kCanvasSize, 760), sign);
  if (_mm_movemask_epi8(_mm_cmpgt_epi32(limit, fromLow)) != 0xFFFF) {
    alignas(16) int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(v), xy);
    SetPixelPair(canvas, static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]));
    SetPixelPair(canvas, static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3]));
    return;
  }
  // Byte (x div 8) * kHalfRows + y - 1 of the upper half, or of the lower
  // half (y - kHalfRows for y), both halves taken as one run of bytes: the column part
  // is worked out in the x lanes, the row part in the y lanes, and the two
  // added in lanes 0 and 2.
  const __m128i column = _mm_srai_epi32(xy, 3);
  const __m128i columnPart = _mm_add_epi32(_mm_slli_epi32(column, 7), _mm_slli_epi32(column, 8));
  const __m128i rowPart = _mm_add_epi32(
      _mm_sub_epi32(xy, _mm_set1_epi32(1)),
      _mm_and_si128(_mm_cmpgt_epi32(xy, _mm_set1_epi32(kHalfRows)), _mm_set1_epi32(kHalfBytes - kHalfRows)));
  const __m128i offset = _mm_add_epi32(columnPart, _mm_shuffle_epi32(rowPart, _MM_SHUFFLE(2, 3, 0, 1)));
  uint8_t *bytes = CanvasBytes(canvas);
  const int o1 = _mm_cvtsi128_si32(offset), o2 = _mm_cvtsi128_si32(_mm_unpackhi_epi64(offset, offset));
  const int x1 = _mm_cvtsi128_si32(xy), x2 = _mm_cvtsi128_si32(_mm_unpackhi_epi64(xy, xy));
  const unsigned pair1 = 0xC000u >> (x1 & 7), pair2 = 0xC000u >> (x2 & 7);
  bytes[o1] = static_cast<uint8_t>(bytes[o1] | (pair1 >> 8));
  bytes[o1 + kHalfRows] = static_cast<uint8_t>(bytes[o1 + kHalfRows] | pair1);
  bytes[o2] = static_cast<uint8_t>(bytes[o2] | (pair2 >> 8));
  bytes[o2 + kHalfRows] = static_cast<uint8_t>(bytes[o2 + kHalfRows] | pair2);
}
#else
struct LetterTurn {
  double xCos[kGlyphColumns], xSin[kGlyphColumns];
  double originX, originY, ySin = 0, yCos = 0;

  LetterTurn(const GlyphOffsets &o, double cosA, double sinA, int16_t cx, int16_t cy)
      : originX(cx), originY(cy) {
    for (int i = 0; i < o.xCount; ++i) {
      xCos[i] = o.x[i] * cosA;
      xSin[i] = o.x[i] * sinA;
    }
  }
  void StartRow(double y0, double cosA, double sinA) {
    ySin = y0 * sinA;
    yCos = y0 * cosA;
  }
  static int16_t Round(double v) {
    const auto whole = static_cast<int32_t>(v);
    const double fraction = v - static_cast<double>(whole);
    return static_cast<int16_t>(whole + static_cast<int32_t>(fraction + fraction));
  }
  CanvasPoint At(int i) const {
    return {Round(originX + (xCos[i] - ySin)), Round(originY + (xSin[i] + yCos))};
  }
};
#endif

// Glyph pixel (row r, column u) goes to the offsets of row r, column u; when
// `turned`, to those of row 46 - r, column 41 - u. Only set bits are placed,
// and bits that fall on the same offsets are turned once: the pixels set are
// the same.
void DrawTurnedGlyph(ArcPen &pen, const GlyphOffsets &o, const ColumnMasks &masks, const uint8_t *glyph,
                     int16_t cx, int16_t cy, int16_t angle, bool turned, PixelBox *ink) {
  uint64_t columnsOfRow[kGlyphRows] = {};
  for (int r = 1; r <= kGlyphRows; ++r) {
    const uint8_t *bytes = glyph + (r - 1) * kGlyphRowBytes;
    columnsOfRow[o.row[turned ? kGlyphRows + 1 - r : r]] |= masks.of[0][bytes[0]] | masks.of[1][bytes[1]] |
                                                            masks.of[2][bytes[2]] | masks.of[3][bytes[3]] |
                                                            masks.of[4][bytes[4]];
  }
  const int a = ReduceAngle(angle);
  const double cosA = pen.tables.CosTable[static_cast<size_t>(a)];
  const double sinA = pen.tables.SinTable[static_cast<size_t>(a)];
  LetterTurn turn(o, cosA, sinA, cx, cy);
  for (int j = 0; j < o.yCount; ++j) {
    uint64_t columns = columnsOfRow[j];
    if (columns == 0)
      continue;
    turn.StartRow(o.y[j], cosA, sinA);
#if defined(__SSE2__)
    if (!ink) {
      // Two bits at a time; an odd last one goes with itself.
      while (columns != 0) {
        const int first = std::countr_zero(columns);
        columns &= columns - 1;
        const int second = columns != 0 ? std::countr_zero(columns) : first;
        columns &= columns - 1;
        SetTwoPixelPairs(pen.canvas, _mm_unpacklo_epi64(turn.Rounded(first), turn.Rounded(second)));
      }
      continue;
    }
#endif
    for (; columns != 0; columns &= columns - 1) {
      const CanvasPoint p = turn.At(std::countr_zero(columns));
      SetPixelPair(pen.canvas, p.x, p.y);
      if (ink) {
        if (InCanvas(p.x, p.y))
          AddCanvasPixel(*ink, p.x, p.y);
        if (InCanvas(p.x + 1, p.y))
          AddCanvasPixel(*ink, p.x + 1, p.y);
      }
    }
  }
}

void DrawStarDot(ArcPen &pen, double s, int16_t radius, int16_t cx, int16_t cy, int16_t angle,
                 PixelBox *ink) {
  const double y0 = -std::round(22 * s - 45 * s - radius);
  const CanvasPoint p = RotatePoint(pen.tables, 0, y0, 0, cx, cy, 0, 0, angle);
  DrawDisk(pen.canvas, p.x, p.y, kStarDotRadius);
  // The rings of radius 1..r about (x, y) take columns x - r .. x + r - 1
  // and rows y - r .. y + r.
  if (ink)
    for (int x = p.x - kStarDotRadius; x <= p.x + kStarDotRadius - 1; ++x)
      for (int y = p.y - kStarDotRadius; y <= p.y + kStarDotRadius; y += 2 * kStarDotRadius)
        if (InCanvas(x, y))
          AddCanvasPixel(*ink, x, y);
}

void DrawArcLine(ArcPen &pen, std::u32string_view line, int16_t radius, int16_t cx, int16_t cy, double s,
                 bool reversed) {
  const size_t length = line.size();
  if (length == 0)
    return;
  const GlyphOffsets offsets = MakeOffsets(s, radius);
  ColumnMasks masks;
  MakeColumnMasks(offsets, reversed, masks);
  for (size_t i = 0; i < length; ++i) {
    const int16_t angle = static_cast<int16_t>(ArcGlyphAngle(i, length, reversed));
    const char32_t c = line[i];
    GlyphPlacement placement;
    PixelBox *ink = pen.placements && c != kSpace ? &placement.ink : nullptr;
    if (c == kStar && !pen.secondStar) {
      DrawStarDot(pen, s, radius, cx, cy, angle, ink);
      placement.drawing = GlyphDrawing::Dot;
    } else if (c != kSpace) {
      if (const uint8_t *glyph = FindGlyph(pen.glyphs, c))
        DrawTurnedGlyph(pen, offsets, masks, glyph, cx, cy, angle, reversed, ink);
      else
        placement.drawing = GlyphDrawing::Blank;
    }
    if (ink) {
      placement.index = static_cast<int>(i);
      placement.c = c;
      // A clockwise line's glyph stands on its head at angle 0 (6 o'clock); a
      // counter-clockwise line's is turned once more and stands upright there.
      placement.angle = ReduceAngle(reversed ? angle : angle + 180);
      placement.cell = ArcCellMapping(pen.tables, ReduceAngle(angle), radius, s, cx, cy, reversed);
      (*pen.placements)(placement);
    }
    StepLetterProgress(pen.progress, pen.percent);
  }
}

} // namespace

int ArcGlyphAngle(size_t i, size_t length, bool reversed) {
  const double step = 360.0 / static_cast<double>(length);
  const int turn = static_cast<int>(std::round(static_cast<double>(i) * step));
  return reversed ? 360 - turn : turn;
}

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
