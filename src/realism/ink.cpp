#include "realism/realism.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

} // namespace

// ---- Ink ----------------------------------------------------------------

SealImpression InkImpression(const GreyImage &coverage, Rgb ink, const RealismValues &values, uint64_t seed,
                             const SealInks *inks) {
  const int w = coverage.width, h = coverage.height;
  const size_t n = static_cast<size_t>(w) * h;
  const double k = std::max(w, h) / 768.0; // pixels of a 768-pixel seal to this seal's
  SealImpression out{w, h, std::vector<float>(n), ink, {}};
  if (inks && !inks->inks.empty() && inks->index.size() == n)
    out.inks = *inks;
  {
    const uint8_t *from = coverage.pixels.data();
    float *to = out.ink.data();
    for (size_t i = 0; i < n; ++i)
      to[i] = from[i] * (1.0f / 255);
  }
  if (n == 0)
    return out;

  const double weight = values[P::InkWeight] * k;
  if (weight != 0) {
    // The stroke's edge blurred, then cut at the level that lies `weight`
    // pixels out from (or in from) the edge.
    const double sigma = std::max(0.8 * k, std::fabs(weight));
    BlurPlane(out.ink, w, h, 1, sigma);
    const float level = Float(NormalShare(-weight / sigma));
    // Steep enough that paper (nothing blurred in) stays paper and a solid
    // stroke stays solid, however far the level lies from the middle.
    const float gain = std::max({Float(2.5 * sigma / k), 0.5f / level, 0.5f / (1 - level)});
    for (float &v : out.ink)
      v = Clamp01((v - level) * gain + 0.5f);
  }
  const double bleed = values[P::InkBleed] * k;
  if (bleed > 0) {
    std::vector<float> blurred = out.ink;
    BlurPlane(blurred, w, h, 1, bleed);
    for (size_t i = 0; i < n; ++i)
      out.ink[i] = std::max(out.ink[i], std::min(1.0f, 1.3f * blurred[i]));
  }
  const float ghost = Float(values[P::InkGhost]);
  std::vector<float> stamp; // the stamp's ink before the density, for the ghost
  if (ghost > 0)
    stamp = out.ink;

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
  if (plain) {
    if (density != 1)
      for (float &v : out.ink)
        v *= density;
  } else {
    const ValueNoise m1 = MakeValueNoise(w, h, 0.12 * w, Key(seed, kMottle));
    const ValueNoise m2 = MakeValueNoise(w, h, 0.05 * w, Key(seed, kMottleFine));
    const ValueNoise b1 = MakeValueNoise(w, h, 0.07 * w, Key(seed, kBlotches));
    const ValueNoise b2 = MakeValueNoise(w, h, 0.025 * w, Key(seed, kBlotchesFine));
    const ValueNoise br = MakeValueNoise(w, h, 0.012 * w, Key(seed, kBreaks));
    const ValueNoise gc = MakeValueNoise(w, h, 2.5 * k, Key(seed, kGrainCell));
    const uint64_t grainKey = Key(seed, kGrain);
    std::vector<float> rm1(static_cast<size_t>(w)), rm2(rm1), rb1(rm1), rb2(rm1), rbr(rm1), rgc(rm1);
    const float thin = 1 - 0.55f * blotches, breaks = 1 - 0.3f * blotches;
    const float cut = 1 - 2 * partial;
    std::vector<float> rg(static_cast<size_t>(w));
    const float thinBy = 1 / 0.12f, breaksBy = 1 / 0.05f, fullBy = 1 / (0.35f * blotches + 0.01f);
    const float grainLow = 1 - 0.45f * grain, grainBy = 1 / ((1 - 0.4f * grain) - grainLow);
    const float partialBy = 1 / 0.06f, inverseHalf = 1 / half;
    for (int y = 0; y < h; ++y) {
      float *row = out.ink.data() + static_cast<size_t>(y) * w;
      // Only the span of the row that has ink.
      int from = 0, to = w;
      while (from < to && row[from] == 0)
        ++from;
      while (to > from && row[to - 1] == 0)
        --to;
      if (from == to)
        continue;
      NoiseSpan(m1, y, from, to, rm1.data());
      NoiseSpan(m2, y, from, to, rm2.data());
      NoiseSpan(b1, y, from, to, rb1.data());
      NoiseSpan(b2, y, from, to, rb2.data());
      NoiseSpan(br, y, from, to, rbr.data());
      if (grain > 0) {
        NoiseSpan(gc, y, from, to, rgc.data());
        // A byte of draw a pixel, eight from each 64 bits.
        const uint64_t rowKey = HashBits(grainKey, static_cast<uint64_t>(y));
        for (int x = from & ~7; x < to; x += 8) {
          uint64_t bits = MixBits(rowKey + 0x9E3779B97F4A7C15u * (static_cast<uint64_t>(x) / 8 + 1));
          for (int q = x; q < std::min(to, x + 8); ++q, bits >>= 8)
            rg[static_cast<size_t>(q)] = static_cast<float>(bits & 0xFF) * (1.0f / 256);
        }
      }
      const float dy = (Float(y + 0.5) - cy) * inverseHalf;
      for (int x = from; x < to; ++x) {
        const size_t i = static_cast<size_t>(x);
        if (row[x] == 0)
          continue;
        const float dx = (Float(x + 0.5) - cx) * inverseHalf;
        float f = density;
        f *= 1 - mottle * (0.65f * rm1[i] + 0.35f * rm2[i]);
        f *= 1 - pressure * Clamp01((dx * pdx + dy * pdy + 1) * 0.5f);
        if (blotches > 0) {
          const float b = 0.7f * rb1[i] + 0.3f * rb2[i];
          f *= 1 - 0.9f * SmoothStepBy(thin, thinBy, b);
          f *= 1 + 0.25f * blotches * (1 - SmoothStepBy(0.0f, fullBy, b));
          f *= 1 - 0.92f * SmoothStepBy(breaks, breaksBy, rbr[i]);
        }
        if (grain > 0) {
          const float g = 0.5f * rg[i] + 0.5f * rgc[i];
          f *= 1 - 0.3f * grain * g;
          f *= 1 - 0.85f * SmoothStepBy(grainLow, grainBy, g);
        }
        if (partial > 0) {
          const float s = dx * qdx + dy * qdy;
          const float edge = cut + 0.12f * (rb2[i] - 0.5f);
          f *= 1 - SmoothStepBy(edge - 0.03f, partialBy, s);
        }
        row[x] = Clamp01(row[x] * f);
      }
    }
  }

  if (ghost > 0) {
    const double ga = DegreesToRadians(values[P::InkGhostAngle]);
    const double off = values[P::InkGhostOffset] * w;
    const int ox = static_cast<int>(std::round(off * PortableCos(ga)));
    const int oy = static_cast<int>(std::round(off * PortableSin(ga)));
    const ValueNoise gn = MakeValueNoise(w, h, 0.1 * w, Key(seed, kGhostNoise));
    std::vector<float> rg(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      const int sy = y - oy;
      if (sy < 0 || sy >= h)
        continue;
      NoiseRow(gn, y, w, rg.data());
      float *row = out.ink.data() + static_cast<size_t>(y) * w;
      const float *from = stamp.data() + static_cast<size_t>(sy) * w;
      for (int x = 0; x < w; ++x) {
        const int sx = x - ox;
        if (sx < 0 || sx >= w)
          continue;
        const float g = from[sx] * ghost * (0.4f + 0.6f * rg[static_cast<size_t>(x)]);
        row[x] = row[x] + g * (1 - row[x]);
      }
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
  double sum = 0;
  long count = 0;
  const int left = std::max(box.left, 0), top = std::max(box.top, 0);
  const int right = std::min({box.right, drawn.width, impression.width});
  const int bottom = std::min({box.bottom, drawn.height, impression.height});
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (drawn.At(x, y) >= 128) {
        sum += impression.ink[static_cast<size_t>(y) * impression.width + x] >= kVisibleInk ? 1 : 0;
        ++count;
      }
  return count == 0 ? 1.0 : sum / static_cast<double>(count);
}

} // namespace zolvo
