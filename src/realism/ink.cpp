#include "realism/realism.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "canvas/portable_math.h"
#include "engine/random.h"
#include "realism/raster_ops.h"
#include "realism/realism_internal.h"

namespace zolvo {
namespace {

using namespace realism_internal;
using P = RealismParam;

// The normal distribution's cumulative share, closely enough for an edge.
double NormalShare(double z) { return 1.0 / (1.0 + PortableExp(-1.702 * z)); }

// The columns from the first to the last nonzero byte of row[0 .. n - 1],
// eight at a time while they are all 0.
Span Inked(const uint8_t *row, int n) {
  const auto eight = [&](int at) {
    uint64_t word;
    std::memcpy(&word, row + at, sizeof word);
    return word;
  };
  int from = 0, to = n;
  while (to - from >= 8 && eight(from) == 0)
    from += 8;
  while (from < to && row[from] == 0)
    ++from;
  while (to - from >= 8 && eight(to - 8) == 0)
    to -= 8;
  while (to > from && row[to - 1] == 0)
    --to;
  return {from, to};
}

// Whether columns from .. to - 1 of a row of ink amounts (none below 0)
// hold no ink: the bits of them all 0.
bool NoInk(const float *v, int from, int to) {
  uint32_t bits = 0;
  for (int x = from; x < to; ++x) {
    uint32_t b;
    std::memcpy(&b, v + x, sizeof b);
    bits |= b;
  }
  return bits == 0;
}

double WeightSigma(double k, double weight) { return std::max(0.8 * k, std::fabs(weight)); }

// The stamp's ink a row at a time from the top: the coverage, its strokes
// thickened or thinned (the edge blurred, then cut at a level), then bled
// (blurred again, the more of the two kept). Each stage keeps only the
// rows the next one still needs.
class StampRows {
public:
  StampRows(const GreyImage &coverage, double k, double weight, double bleed, bool wide)
      : coverage_(coverage), wide_(wide), width_(coverage.width), height_(coverage.height),
        weighted_(weight != 0), bleeding_(bleed > 0),
        weight_(width_, height_, weighted_ ? BlurTaps(WeightSigma(k, weight)) : std::vector<float>{1}),
        bleed_(width_, height_, bleeding_ ? BlurTaps(bleed) : std::vector<float>{1}),
        line_(static_cast<size_t>(width_)), kept_(static_cast<size_t>(2 * bleed_.Reach() + 1)) {
    if (weighted_) {
      // The cut at the level that lies `weight` pixels out from (or in
      // from) the edge, steep enough that paper (nothing blurred in) stays
      // paper and a solid stroke stays solid, however far the level lies
      // from the middle.
      const double sigma = WeightSigma(k, weight);
      level_ = Float(NormalShare(-weight / sigma));
      gain_ = std::max({Float(2.5 * sigma / k), 0.5f / level_, 0.5f / (1 - level_)});
    }
    keptRows_.assign(kept_.size() * static_cast<size_t>(width_), 0.0f);
  }

  // Row y's ink (0..1) in out[x] for x in the span given back; outside it
  // out is left as it was or set to 0 (no ink there). Rows are asked for
  // from the top down.
  Span Row(int y, float *out) {
    if (!bleeding_)
      return WeightedRow(y, out);
    while (bleed_.Pushed() < std::min(height_, y + bleed_.Reach() + 1)) {
      const int next = bleed_.Pushed();
      float *row = KeptRow(next);
      Span &span = kept_[Slot(next)];
      std::fill(row + span.from, row + span.to, 0.0f);
      span = WeightedRow(next, row);
      bleed_.Push(row, span);
    }
    const Span all = bleed_.Row(y, out);
    ForColumns(wide_, all.from, all.to, [out](int x) { out[x] = std::min(1.0f, 1.3f * out[x]); });
    const float *own = KeptRow(y);
    const Span span = kept_[Slot(y)];
    ForColumns(wide_, span.from, span.to, [out, own](int x) { out[x] = std::max(own[x], out[x]); });
    return all;
  }

private:
  size_t Slot(int y) const { return static_cast<size_t>(y) % kept_.size(); }
  float *KeptRow(int y) { return keptRows_.data() + Slot(y) * static_cast<size_t>(width_); }

  Span CoverageRow(int y, float *out) const {
    const uint8_t *row = coverage_.pixels.data() + static_cast<size_t>(y) * width_;
    const Span span = Inked(row, width_);
    ForColumns(wide_, span.from, span.to, [out, row](int x) { out[x] = row[x] * (1.0f / 255); });
    return span;
  }

  Span WeightedRow(int y, float *out) {
    if (!weighted_)
      return CoverageRow(y, out);
    while (weight_.Pushed() < std::min(height_, y + weight_.Reach() + 1)) {
      const int next = weight_.Pushed();
      weight_.Push(line_.data(), CoverageRow(next, line_.data()));
    }
    Span span = weight_.Row(y, out);
    ForColumns(wide_, span.from, span.to, [out, level = level_, gain = gain_](int x) {
      out[x] = Clamp01((out[x] - level) * gain + 0.5f);
    });
    while (!span.Empty() && out[span.from] == 0)
      ++span.from;
    while (!span.Empty() && out[span.to - 1] == 0)
      --span.to;
    return span;
  }

  const GreyImage &coverage_;
  bool wide_;
  int width_, height_;
  bool weighted_, bleeding_;
  float level_ = 0, gain_ = 1;
  RowBlur weight_, bleed_;
  std::vector<float> line_;
  // The weighted rows the bleed still needs, 0 outside their spans.
  std::vector<Span> kept_;
  std::vector<float> keptRows_;
};

// The ink values the factors read.
struct Factors {
  float density, mottle, pressure, grain, blotches, partial;
  float pdx, qdx, thin, breaks, cut, thinBy, breaksBy, fullBy, grainLow, grainBy, partialBy;
};

// What they read of one row: its noises, its part of the pressure's and
// the partial impression's slopes, each column's distance across from the
// middle and the grain's draws.
struct FactorRow {
  NoiseLine m1, m2, b1, b2, br, gc;
  float pressureAlong, partialAlong;
  const float *dx;
  const uint8_t *draws;
};

// The ink of columns from .. to - 1 times the factors the template's
// flags name, into bytes: one loop without branches for each stretch of
// kStretch columns, its bytes made on the stack (where nothing the loop
// reads can lie) and copied out.
constexpr int kStretch = 64;
template <bool kMottle, bool kPressure, bool kBlotches, bool kGrain, bool kPartial>
[[gnu::always_inline]] inline void InkTimesFactors(const Factors &values, const FactorRow &row, int from,
                                                   int to, const float *v, uint8_t *into) {
  const Factors c = values;
  const FactorRow r = row;
  uint8_t bytes[kStretch];
  for (int start = from; start < to; start += kStretch) {
    const int n = std::min(kStretch, to - start);
    for (int i = 0; i < n; ++i) {
      const int x = start + i;
      float f = c.density;
      if constexpr (kMottle)
        f *= 1 - c.mottle * (0.65f * r.m1.At(x) + 0.35f * r.m2.At(x));
      if constexpr (kPressure)
        f *= 1 - c.pressure * Clamp01((r.dx[x] * c.pdx + r.pressureAlong + 1) * 0.5f);
      if constexpr (kBlotches) {
        const float b = 0.7f * r.b1.At(x) + 0.3f * r.b2.At(x);
        f *= 1 - 0.9f * SmoothStepBy(c.thin, c.thinBy, b);
        f *= 1 + 0.25f * c.blotches * (1 - SmoothStepBy(0.0f, c.fullBy, b));
        f *= 1 - 0.92f * SmoothStepBy(c.breaks, c.breaksBy, r.br.At(x));
      }
      if constexpr (kGrain) {
        const float g = 0.5f * (static_cast<float>(r.draws[x]) * (1.0f / 256)) + 0.5f * r.gc.At(x);
        f *= 1 - 0.3f * c.grain * g;
        f *= 1 - 0.85f * SmoothStepBy(c.grainLow, c.grainBy, g);
      }
      if constexpr (kPartial) {
        const float s = r.dx[x] * c.qdx + r.partialAlong;
        const float edge = c.cut + 0.12f * (r.b2.At(x) - 0.5f);
        f *= 1 - SmoothStepBy(edge - 0.03f, c.partialBy, s);
      }
      bytes[i] = ToByte(Clamp01(v[x] * f) * 255);
    }
    std::memcpy(into + start, bytes, static_cast<size_t>(n));
  }
}

using FactorLoop = void (*)(const Factors &, const FactorRow &, int, int, const float *, uint8_t *);
template <int kFlags>
void FactorsNarrow(const Factors &c, const FactorRow &r, int from, int to, const float *v, uint8_t *into) {
  InkTimesFactors<(kFlags & 1) != 0, (kFlags & 2) != 0, (kFlags & 4) != 0, (kFlags & 8) != 0,
                  (kFlags & 16) != 0>(c, r, from, to, v, into);
}
#if ZOLVO_WIDE_VECTORS
template <int kFlags>
ZOLVO_WIDE void FactorsWide(const Factors &c, const FactorRow &r, int from, int to, const float *v,
                            uint8_t *into) {
  InkTimesFactors<(kFlags & 1) != 0, (kFlags & 2) != 0, (kFlags & 4) != 0, (kFlags & 8) != 0,
                  (kFlags & 16) != 0>(c, r, from, to, v, into);
}
#endif
template <int... kFlags>
constexpr std::array<FactorLoop, 2 * sizeof...(kFlags)> FactorLoops(std::integer_sequence<int, kFlags...>) {
#if ZOLVO_WIDE_VECTORS
  return {&FactorsNarrow<kFlags>..., &FactorsWide<kFlags>...};
#else
  return {&FactorsNarrow<kFlags>..., &FactorsNarrow<kFlags>...};
#endif
}
// By the flags mottle 1, pressure 2, blotches 4, grain 8, partial 16, and
// 32 for the wide vectors'.
constexpr auto kFactorLoops = FactorLoops(std::make_integer_sequence<int, 32>{});

} // namespace

// ---- Ink ----------------------------------------------------------------

SealImpression InkImpression(const GreyImage &coverage, Rgb ink, const RealismValues &values, uint64_t seed,
                             const SealInks *inks) {
  const int w = std::max(coverage.width, 0), h = std::max(coverage.height, 0);
  const size_t n = static_cast<size_t>(w) * h;
  const double k = std::max(w, h) / 768.0; // pixels of a 768-pixel seal to this seal's
  SealImpression out{w, h, std::vector<uint8_t>(n), ink, {}};
  if (inks && !inks->inks.empty() && inks->index.size() == n)
    out.inks = *inks;
  if (n == 0)
    return out;

  const bool wide = WideVectors();
  StampRows stamp(coverage, k, values[P::InkWeight] * k, values[P::InkBleed] * k, wide);
  const float ghost = Float(values[P::InkGhost]);
  // The stamp's ink before the density, for the ghost.
  // (Only the rows' spans are written and read.)
  std::unique_ptr<uint8_t[]> stamped;
  std::vector<Span> stampedSpans;
  if (ghost > 0) {
    stamped.reset(new uint8_t[n]);
    stampedSpans.resize(static_cast<size_t>(h));
  }

  const float density = Float(values[P::InkDensity]);
  const float mottle = Float(values[P::InkMottle]);
  const float pressure = Float(values[P::InkPressure]);
  const float grain = Float(values[P::InkGrain]);
  const float blotches = Float(values[P::InkBlotches]);
  const float partial = Float(values[P::InkPartial]);
  const double pa = DegreesToRadians(values[P::InkPressureAngle]);
  const float pdx = Float(PortableCos(pa)), pdy = Float(PortableSin(pa));
  const double qa = DegreesToRadians(values[P::InkPartialAngle]);
  const float qdx = Float(PortableCos(qa)), qdy = Float(PortableSin(qa));
  const float cx = Float(w / 2.0), cy = Float(h / 2.0), half = Float(std::max(w, h) / 2.0);
  const bool plain = mottle == 0 && pressure == 0 && grain == 0 && blotches == 0 && partial == 0;

  // The noises the factors read, each made a row at a time.
  NoiseRows m1, m2, b1, b2, br, gc;
  if (mottle > 0) {
    m1 = MakeNoiseRows(w, h, 0.12 * w, Key(seed, kMottle));
    m2 = MakeNoiseRows(w, h, 0.05 * w, Key(seed, kMottleFine));
  }
  if (blotches > 0) {
    b1 = MakeNoiseRows(w, h, 0.07 * w, Key(seed, kBlotches));
    br = MakeNoiseRows(w, h, 0.012 * w, Key(seed, kBreaks));
  }
  if (blotches > 0 || partial > 0)
    b2 = MakeNoiseRows(w, h, 0.025 * w, Key(seed, kBlotchesFine));
  if (grain > 0)
    gc = MakeNoiseRows(w, h, 2.5 * k, Key(seed, kGrainCell));
  const uint64_t grainKey = Key(seed, kGrain);
  const size_t row = static_cast<size_t>(w);
  std::vector<float> inkRow(row), across(row);
  std::vector<uint8_t> draws(row + 8); // the grain's
  const float inverseHalf = 1 / half;
  for (int x = 0; x < w; ++x)
    across[static_cast<size_t>(x)] = (Float(x + 0.5) - cx) * inverseHalf;
  const Factors factors{density,
                        mottle,
                        pressure,
                        grain,
                        blotches,
                        partial,
                        pdx,
                        qdx,
                        1 - 0.55f * blotches,
                        1 - 0.3f * blotches,
                        1 - 2 * partial,
                        1 / 0.12f,
                        1 / 0.05f,
                        1 / (0.35f * blotches + 0.01f),
                        1 - 0.45f * grain,
                        1 / ((1 - 0.4f * grain) - (1 - 0.45f * grain)),
                        1 / 0.06f};
  const int flags = (mottle > 0 ? 1 : 0) | (pressure > 0 ? 2 : 0) | (blotches > 0 ? 4 : 0) |
                    (grain > 0 ? 8 : 0) | (partial > 0 ? 16 : 0) | (wide ? 32 : 0);
  // The partial impression's edge lies at least this far along its
  // direction (the fine blotches' noise at 0): a run whose points all lie
  // short of it keeps all its ink, its factor 1 exactly (every step of it
  // rounds monotonically).
  const float partialLow = (factors.cut + 0.12f * -0.5f) - 0.03f;
  FactorRow at{};
  at.dx = across.data();
  at.draws = draws.data();
  int lineOf = -1; // the row `at` holds
  int spanTo = 0;  // the end of that row's span with ink
  // The factors of row y over the columns from .. to - 1.
  const auto inkRun = [&](int y, int from, int to, const float *v, uint8_t *into) {
    if (lineOf != y) {
      // The row's noises over all of its span with ink, at its first run.
      lineOf = y;
      const float dy = (Float(y + 0.5) - cy) * inverseHalf;
      at.pressureAlong = dy * pdy;
      at.partialAlong = dy * qdy;
      const int end = spanTo;
      if (mottle > 0) {
        at.m1 = NoiseRowsLine(m1, y, from, end);
        at.m2 = NoiseRowsLine(m2, y, from, end);
      }
      if (blotches > 0) {
        at.b1 = NoiseRowsLine(b1, y, from, end);
        at.br = NoiseRowsLine(br, y, from, end);
      }
      if (blotches > 0 || partial > 0)
        at.b2 = NoiseRowsLine(b2, y, from, end);
      if (grain > 0)
        at.gc = NoiseRowsLine(gc, y, from, end);
    }
    if (grain > 0) {
      // A byte of draw a pixel, eight from each 64 bits, the lowest first.
      const uint64_t rowKey = HashBits(grainKey, static_cast<uint64_t>(y));
      for (int x = from & ~7; x < to; x += 8) {
        const uint64_t bits = MixBits(rowKey + 0x9E3779B97F4A7C15u * (static_cast<uint64_t>(x) / 8 + 1));
        for (int q = 0; q < 8; ++q)
          draws[static_cast<size_t>(x + q)] = static_cast<uint8_t>(bits >> (8 * q));
      }
    }
    int use = flags;
    if (partial > 0) {
      const float ends[2] = {across[static_cast<size_t>(from)] * qdx + at.partialAlong,
                             across[static_cast<size_t>(to - 1)] * qdx + at.partialAlong};
      if (std::max(ends[0], ends[1]) <= partialLow)
        use &= ~16;
    }
    kFactorLoops[static_cast<size_t>(use)](factors, at, from, to, v, into);
  };

  for (int y = 0; y < h; ++y) {
    const Span span = stamp.Row(y, inkRow.data());
    if (span.Empty())
      continue;
    const float *v = inkRow.data();
    uint8_t *into = out.ink.data() + static_cast<size_t>(y) * row;
    if (ghost > 0) {
      uint8_t *s = stamped.get() + static_cast<size_t>(y) * row;
      ForColumns(wide, span.from, span.to, [s, v](int x) { s[x] = ToByte(v[x] * 255); });
      stampedSpans[static_cast<size_t>(y)] = span;
    }
    if (plain) {
      ForColumns(wide, span.from, span.to,
                 [into, v, density](int x) { into[x] = ToByte(v[x] * density * 255); });
      continue;
    }
    spanTo = span.to;
    // The factors only over the runs of the span with ink: blocks of eight
    // columns, two blocks without ink ending a run.
    constexpr int kBlock = 8;
    const auto empty = [&](int column) { return NoInk(v, column, std::min(column + kBlock, span.to)); };
    for (int x = span.from; x < span.to;) {
      while (x < span.to && empty(x))
        x += kBlock;
      if (x >= span.to)
        break;
      const int from = x;
      int end = std::min(x + kBlock, span.to);
      x += kBlock;
      for (int gap = 0; x < span.to && gap < 2; x += kBlock)
        if (empty(x)) {
          ++gap;
        } else {
          gap = 0;
          end = std::min(x + kBlock, span.to);
        }
      inkRun(y, from, end, v, into);
    }
  }

  if (ghost > 0) {
    const double ga = DegreesToRadians(values[P::InkGhostAngle]);
    const double off = values[P::InkGhostOffset] * w;
    const int ox = static_cast<int>(std::round(off * PortableCos(ga)));
    const int oy = static_cast<int>(std::round(off * PortableSin(ga)));
    NoiseRows gn = MakeNoiseRows(w, h, 0.1 * w, Key(seed, kGhostNoise));
    const float ghostBy = ghost * (1.0f / 255);
    for (int y = std::max(0, oy); y < std::min(h, h + oy); ++y) {
      const int sy = y - oy;
      const Span span = stampedSpans[static_cast<size_t>(sy)];
      const int from = std::max(0, span.from + ox), to = std::min(w, span.to + ox);
      if (from >= to)
        continue;
      const NoiseLine noise = NoiseRowsLine(gn, y, from, to);
      uint8_t *into = out.ink.data() + static_cast<size_t>(y) * row;
      const uint8_t *s = stamped.get() + static_cast<size_t>(sy) * row;
      ForColumns(wide, from, to, [into, s = s - ox, noise, ghostBy](int x) {
        const float g = static_cast<float>(s[x]) * ghostBy * (0.4f + 0.6f * noise.At(x));
        const float o = into[x];
        into[x] = ToByte(o + g * (255 - o));
      });
    }
  }

  const double shift = values[P::InkColour];
  if (shift > 0) {
    CounterRandom random{Key(seed, kInkColour), 0};
    // Darker or lighter as a whole, and a little toward another hue.
    const double tone = NextBetween(random, -1, 1) * shift * 50;
    const double red = NextBetween(random, -1, 1) * shift * 40;
    const double green = NextBetween(random, -1, 1) * shift * 40;
    const double blue = NextBetween(random, -1, 1) * shift * 40;
    auto move = [&](Rgb &c) {
      c = {ToByte(Float(c.red + tone + red)), ToByte(Float(c.green + tone + green)),
           ToByte(Float(c.blue + tone + blue))};
    };
    move(out.colour);
    for (Rgb &c : out.inks.inks)
      move(c);
  }
  return out;
}

double InkSurvival(const GreyImage &drawn, const SealImpression &impression, const PixelBox &box) {
  long kept = 0, count = 0;
  const int left = std::max(box.left, 0), top = std::max(box.top, 0);
  const int right = std::min({box.right, drawn.width, impression.width});
  const int bottom = std::min({box.bottom, drawn.height, impression.height});
  for (int y = top; y < bottom; ++y) {
    const uint8_t *d = drawn.pixels.data() + static_cast<size_t>(y) * drawn.width;
    const uint8_t *v = impression.ink.data() + static_cast<size_t>(y) * impression.width;
    for (int x = left; x < right; ++x) {
      const int inked = d[x] >= 128;
      count += inked;
      kept += inked & (v[x] >= kVisibleInk);
    }
  }
  return count == 0 ? 1.0 : static_cast<double>(kept) / static_cast<double>(count);
}

} // namespace zolvo
