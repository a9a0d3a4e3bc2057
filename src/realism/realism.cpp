#include "realism/realism.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/portable_math.h"
#include "engine/random.h"
#include "formats/encode_jpeg.h"
#include "realism/capture_ops.h"
#include "realism/raster_ops.h"

namespace zolvo {
namespace {

using P = RealismParam;

// Purposes of the random streams of the rendering stages.
enum Purpose : uint64_t {
  kMottle = 1,
  kMottleFine,
  kBlotches,
  kBlotchesFine,
  kBreaks,
  kGrain,
  kGrainCell,
  kGhostNoise,
  kInkColour,
  kPaperTone,
  kPaperBroad,
  kPaperFine,
  kPaperSpeck,
  kFibres,
  kToneCast,
  kNoiseRows,
};

uint64_t Key(uint64_t seed, Purpose purpose) { return RandomStream(seed, 0x696D7072u * 1000 + purpose).key; }

float Float(double v) { return static_cast<float>(v); }

// Without branches, so that a plane converts in vector registers: below 0
// (or not a number) 0, from 255 on 255, else rounded half up.
uint8_t ToByte(float v) {
  const float within = std::min(255.0f, std::max(0.0f, v)); // std::max(0, NaN) is 0
  return static_cast<uint8_t>(static_cast<int>(within + 0.5f));
}

// The ink amount at a point of the seal image (its pixel centres at
// half-integers), bilinear, 0 outside.
float SampleInk(const SealImpression &s, double x, double y) {
  const double fx = x - 0.5, fy = y - 0.5;
  const double flx = std::floor(fx), fly = std::floor(fy);
  const int x0 = static_cast<int>(flx), y0 = static_cast<int>(fly);
  if (x0 < -1 || y0 < -1 || x0 >= s.width || y0 >= s.height)
    return 0;
  const float tx = Float(fx - flx), ty = Float(fy - fly);
  auto at = [&](int px, int py) {
    return px < 0 || py < 0 || px >= s.width || py >= s.height
               ? 0.0f
               : s.ink[static_cast<size_t>(py) * s.width + px];
  };
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

// Narrows the columns [from, to) of a page row (its pixel centres at
// height py) to those whose point of the seal image (through the map m,
// page to seal) can take ink: within -0.5 .. width + 0.5 across and
// -0.5 .. height + 0.5 down, as SampleInk reads. Along a row both
// coordinates are ratios of linear functions of x, so each bound is a
// linear inequality in x; the span found is widened by two pixels, and a
// row near the map's horizon, or a bound too flat to trust, keeps every
// column. The pixels left out are exactly pixels without ink.
void InkedColumns(const std::array<double, 9> &m, double py, int width, int height, int &from, int &to) {
  const double left = from + 0.5, right = to - 0.5;
  const double c = m[6], d = m[7] * py + m[8];
  if (!(c * left + d > 0 && c * right + d > 0))
    return;
  double a = left, b = right;
  // k x >= r for every page x of the span kept.
  const auto bound = [&](double k, double r, double size) {
    if (!(std::fabs(k) > 1e-9 * size))
      return;
    const double at = r / k;
    if (k > 0)
      a = std::max(a, at);
    else
      b = std::min(b, at);
  };
  const auto within = [&](double p, double q, double low, double high) {
    // low (c x + d) <= p x + q and p x + q <= high (c x + d)
    bound(p - low * c, low * d - q, std::fabs(p) + std::fabs(low * c));
    bound(high * c - p, q - high * d, std::fabs(p) + std::fabs(high * c));
  };
  within(m[0], m[1] * py + m[2], -0.5, width + 0.5);
  within(m[3], m[4] * py + m[5], -0.5, height + 0.5);
  if (!std::isfinite(a) || !std::isfinite(b))
    return;
  if (a > b + 4) {
    to = from;
    return;
  }
  const double first = std::floor(std::min(a, b) - 0.5) - 2, last = std::ceil(std::max(a, b) - 0.5) + 3;
  from = std::max(from, static_cast<int>(std::max(first, from - 1.0)));
  to = std::min(to, static_cast<int>(std::min(last, to + 1.0)));
}

// The normal distribution's cumulative share, closely enough for an edge.
double NormalShare(double z) { return 1.0 / (1.0 + PortableExp(-1.702 * z)); }

} // namespace

// ---- Placement ----------------------------------------------------------

Placement MakePlacement(const RealismValues &values, int sealWidth, int sealHeight, int pageWidth,
                        int pageHeight) {
  const double cx = sealWidth / 2.0, cy = sealHeight / 2.0;
  const double s = values[P::Scale];
  const double a = DegreesToRadians(values[P::Rotation]);
  const double ca = PortableCos(a), sa = PortableSin(a);
  const double tx = DegreesToRadians(values[P::TiltX]), ty = DegreesToRadians(values[P::TiltY]);
  const double cX = PortableCos(tx), sX = PortableSin(tx), cY = PortableCos(ty), sY = PortableSin(ty);
  const double distance = 2.0 * std::max(sealWidth, sealHeight) * s;
  const double px = values[P::PositionX] * pageWidth, py = values[P::PositionY] * pageHeight;
  // A seal point (x, y): from the centre, scaled and turned in its plane
  //   u = s (ca dx - sa dy), v = s (sa dx + ca dy),
  // the plane turned about the vertical axis, then the horizontal one
  //   X = cY u, Z1 = -sY u; Y = cX v - sX Z1, Z = sX v + cX Z1,
  // seen from the distance: page = centre + distance (X, Y) / (distance + Z).
  // Each of X, Y, Z is linear in (x, y, 1); the projection makes the map.
  auto lin = [&](double kx, double ky) { return std::array<double, 3>{kx, ky, -(kx * cx + ky * cy)}; };
  const auto u = lin(s * ca, -s * sa), v = lin(s * sa, s * ca);
  std::array<double, 3> X{}, Y{}, Z{};
  for (size_t i = 0; i < 3; ++i) {
    const double z1 = -sY * u[i];
    X[i] = cY * u[i];
    Y[i] = cX * v[i] - sX * z1;
    Z[i] = sX * v[i] + cX * z1;
  }
  Placement p;
  for (size_t i = 0; i < 3; ++i) {
    const double w = Z[i] + (i == 2 ? distance : 0);
    p.m[i] = distance * X[i] + px * w;
    p.m[3 + i] = distance * Y[i] + py * w;
    p.m[6 + i] = w;
  }
  return p;
}

ImagePoint PlacePoint(const Placement &placement, ImagePoint q) {
  const auto &m = placement.m;
  const double w = m[6] * q.x + m[7] * q.y + m[8];
  return {(m[0] * q.x + m[1] * q.y + m[2]) / w, (m[3] * q.x + m[4] * q.y + m[5]) / w};
}

Placement InversePlacement(const Placement &placement) {
  const auto &m = placement.m;
  Placement inv;
  auto &r = inv.m;
  r[0] = m[4] * m[8] - m[5] * m[7];
  r[1] = m[2] * m[7] - m[1] * m[8];
  r[2] = m[1] * m[5] - m[2] * m[4];
  r[3] = m[5] * m[6] - m[3] * m[8];
  r[4] = m[0] * m[8] - m[2] * m[6];
  r[5] = m[2] * m[3] - m[0] * m[5];
  r[6] = m[3] * m[7] - m[4] * m[6];
  r[7] = m[1] * m[6] - m[0] * m[7];
  r[8] = m[0] * m[4] - m[1] * m[3];
  // A projective map is the same map scaled; keep its numbers near 1.
  const double scale = r[8] != 0 ? 1.0 / r[8] : 1.0;
  for (double &e : r)
    e *= scale;
  return inv;
}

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

// ---- Paper --------------------------------------------------------------

PageImage PageFromRgb(const RgbImage &image) { return {image.width, image.height, image.pixels}; }

RgbImage RgbFromPage(PageImage page) { return {page.width, page.height, std::move(page.rgb)}; }

PageImage GeneratedPaper(int width, int height, Rgb paper, const RealismValues &values, uint64_t seed) {
  PageImage page{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  const float tone = Float(values[P::PaperTone]);
  const float texture = Float(values[P::PaperTexture]);
  const float fibres = Float(values[P::PaperFibres]);
  CounterRandom random{Key(seed, kPaperTone), 0};
  // Greyed and yellowed: less blue than red.
  const float grey = Float(NextBetween(random, 4, 22)) * tone;
  const float yellow = Float(NextBetween(random, 0, 26)) * tone;
  const float base[3] = {paper.red - grey - 0.25f * yellow, paper.green - grey - 0.45f * yellow,
                         paper.blue - grey - yellow};
  const double side = std::max(1, std::min(width, height));
  const uint64_t speckKey = Key(seed, kPaperSpeck);
  const size_t n = static_cast<size_t>(width);
  std::vector<float> rb(n), rf(n), d(n);
  ValueNoise broad, fine;
  if (texture > 0) {
    broad = MakeValueNoise(width, height, 0.18 * side, Key(seed, kPaperBroad));
    fine = MakeValueNoise(width, height, 3.0, Key(seed, kPaperFine));
  }
  // The texture moves the paper at most 7.5 levels either way.
  constexpr int kShifts = 8 * 16;
  std::vector<std::array<uint8_t, 3>> shades(kShifts + 1);
  for (int k = 0; k <= kShifts; ++k)
    for (size_t c = 0; c < 3; ++c)
      shades[static_cast<size_t>(k)][c] = ToByte(base[c] + static_cast<float>(k - kShifts / 2) / 8);
  for (int y = 0; y < height; ++y) {
    uint8_t *row = page.rgb.data() + static_cast<size_t>(y) * n * 3;
    if (texture > 0) {
      NoiseRow(broad, y, width, rb.data());
      NoiseRow(fine, y, width, rf.data());
      // The specks: a byte of draw a pixel, eight from each 64 bits.
      const uint64_t rowKey = HashBits(speckKey, static_cast<uint64_t>(y));
      for (size_t x = 0; x < n; x += 8) {
        uint64_t bits = MixBits(rowKey + 0x9E3779B97F4A7C15u * (x / 8 + 1));
        for (size_t k = x; k < std::min(n, x + 8); ++k, bits >>= 8)
          d[k] = static_cast<float>(bits & 0xFF) * (1.0f / 256) - 0.5f;
      }
      for (size_t x = 0; x < n; ++x)
        d[x] = texture * (7 * (rb[x] - 0.5f) + 5 * (rf[x] - 0.5f) + 3 * d[x]);
    }
    // The paper's colour for the texture's shift in eighths of a level:
    // a table of the three bytes.
    for (size_t x = 0; x < n; ++x) {
      const int k = std::clamp(static_cast<int>(d[x] * 8 + (kShifts / 2 + 0.5f)), 0, kShifts);
      std::memcpy(row + x * 3, shades[static_cast<size_t>(k)].data(), 3);
    }
  }
  if (fibres > 0) {
    // Short curved fibres, a little darker or lighter than the paper.
    CounterRandom f{Key(seed, kFibres), 0};
    const long count = std::lround(fibres * static_cast<double>(width) * height / 2500.0);
    for (long i = 0; i < count; ++i) {
      double x = NextBetween(f, 0, width), y = NextBetween(f, 0, height);
      const double angle = NextBetween(f, 0, 2 * kPi);
      const double bend = NextBetween(f, -0.08, 0.08);
      const int steps = static_cast<int>(NextBetween(f, 12, 70));
      const float shade = Float(NextBetween(f, -1, 0.5)) * 14 * fibres;
      // Half-pixel steps, each turned by the bend from the last.
      double dx = 0.5 * PortableCos(angle), dy = 0.5 * PortableSin(angle);
      const double cb = PortableCos(bend), sb = PortableSin(bend);
      for (int s = 0; s < steps; ++s) {
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        if (px >= 0 && py >= 0 && px < width && py < height) {
          uint8_t *p = page.rgb.data() + (static_cast<size_t>(py) * width + px) * 3;
          for (int c = 0; c < 3; ++c)
            p[c] = ToByte(p[c] + shade);
        }
        x += dx;
        y += dy;
        const double turned = dx * cb - dy * sb;
        dy = dx * sb + dy * cb;
        dx = turned;
      }
    }
  }
  return page;
}

void LayPrint(PageImage &page, const GreyImage &print, Rgb ink) {
  const float keep[3] = {1.0f - ink.red / 255.0f, 1.0f - ink.green / 255.0f, 1.0f - ink.blue / 255.0f};
  const size_t n = std::min(print.pixels.size(), page.rgb.size() / 3);
  for (size_t i = 0; i < n; ++i)
    if (const uint8_t v = print.pixels[i])
      for (size_t c = 0; c < 3; ++c)
        page.rgb[3 * i + c] = ToByte(page.rgb[3 * i + c] * (1.0f - static_cast<float>(v) / 255.0f * keep[c]));
}

// ---- The impression on the page ----------------------------------------

void LayImpression(PageImage &page, const SealImpression &impression, const Placement &placement,
                   double opacity) {
  const int w = impression.width, h = impression.height;
  if (page.width <= 0 || page.height <= 0 || w <= 0 || h <= 0)
    return;
  // The page pixels the seal image can reach: the box of its placed corners.
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  for (ImagePoint corner :
       {ImagePoint{0, 0}, ImagePoint{static_cast<double>(w), 0}, ImagePoint{0, static_cast<double>(h)},
        ImagePoint{static_cast<double>(w), static_cast<double>(h)}}) {
    const ImagePoint p = PlacePoint(placement, corner);
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
  const int x1 = std::min(page.width, static_cast<int>(std::ceil(right)) + 1);
  const int y1 = std::min(page.height, static_cast<int>(std::ceil(bottom)) + 1);
  const Placement back = InversePlacement(placement);
  const auto &m = back.m;
  const float op = Float(opacity);
  // What each ink keeps of the paper's light; a seal in several inks takes
  // at each page pixel the ink of the seal pixel its point falls in.
  std::vector<std::array<float, 3>> keeps;
  const bool several = !impression.inks.index.empty();
  for (const Rgb &c : several ? impression.inks.inks : std::vector<Rgb>{impression.colour})
    keeps.push_back({1 - c.red / 255.0f, 1 - c.green / 255.0f, 1 - c.blue / 255.0f});
  // The ink as bytes: a quarter of the memory, read where the turned rows
  // cross it.
  std::vector<uint8_t> bytes(impression.ink.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = ToByte(impression.ink[i] * 255);
  const uint8_t *ink = bytes.data();
  const float scale = op / 255;
  // Each row's seal points first, in a loop of its own the compiler can
  // keep in vector registers, then the branching work on them.
  std::vector<double> xs(static_cast<size_t>(std::max(0, x1 - x0))), ys(xs.size());
  for (int y = y0; y < y1; ++y) {
    const double py = y + 0.5;
    int from = x0, to = x1;
    InkedColumns(m, py, w, h, from, to);
    const double rx = m[1] * py + m[2], ry = m[4] * py + m[5], rw = m[7] * py + m[8];
    uint8_t *row = page.rgb.data() + static_cast<size_t>(y) * page.width * 3;
    const int n = to - from;
    double *pxs = xs.data(), *pys = ys.data();
    for (int i = 0; i < n; ++i) {
      const double px = (from + i) + 0.5;
      const double across = 1 / (m[6] * px + rw);
      pxs[i] = (m[0] * px + rx) * across;
      pys[i] = (m[3] * px + ry) * across;
    }
    for (int x = from; x < to; ++x) {
      const double sx = pxs[x - from], sy = pys[x - from];
      // The four seal pixels about the point (centres at half-integers).
      const double fx = sx - 0.5, fy = sy - 0.5;
      // Truncation is the floor from 0 on, where the four lie inside.
      const int ix = fx >= 0 ? static_cast<int>(fx) : -1, iy = fy >= 0 ? static_cast<int>(fy) : -1;
      float a;
      if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
        const double flx = ix, fly = iy;
        const uint8_t *q = ink + static_cast<size_t>(iy) * w + ix;
        const int q00 = q[0], q01 = q[1], q10 = q[w], q11 = q[w + 1];
        if ((q00 | q01 | q10 | q11) == 0)
          continue;
        const float tx = Float(fx - flx), ty = Float(fy - fly);
        const float upper = static_cast<float>(q00) + static_cast<float>(q01 - q00) * tx;
        const float lower = static_cast<float>(q10) + static_cast<float>(q11 - q10) * tx;
        a = (upper + (lower - upper) * ty) * scale;
      } else {
        a = SampleInk(impression, sx, sy) * op;
      }
      if (a <= 0)
        continue;
      size_t g = 0;
      if (several) {
        const int cx = std::clamp(static_cast<int>(std::floor(sx)), 0, w - 1);
        const int cy = std::clamp(static_cast<int>(std::floor(sy)), 0, h - 1);
        g = impression.inks.index[static_cast<size_t>(cy) * w + cx];
        g = g < keeps.size() ? g : 0;
      }
      const float *keep = keeps[g].data();
      uint8_t *p = row + static_cast<size_t>(x) * 3;
      for (int c = 0; c < 3; ++c)
        p[c] = ToByte(p[c] * (1 - a * keep[c]));
    }
  }
}

// ---- Capture ------------------------------------------------------------

bool CapturePage(RgbImage &page, const RealismValues &values, uint64_t seed, std::string &error) {
  const int w = page.width, h = page.height;
  if (w <= 0 || h <= 0)
    return true;
  const double motion = values[P::MotionBlur];
  if (motion >= 2) {
    const double a = DegreesToRadians(values[P::MotionAngle]);
    MotionBlurBytes(page.pixels, w, h, 3, motion, PortableCos(a), PortableSin(a));
  }
  BlurBytes(page.pixels, w, h, 3, values[P::Blur]);
  const double curve = values[P::ToneCurve];
  ToneTables tables{};
  if (curve > 0) {
    // Black point raised, contrast steepened, mid-tones darkened, a colour
    // cast: a table for each channel.
    CounterRandom random{Key(seed, kToneCast), 0};
    const double black = 0.07 * curve, white = 1 - 0.04 * curve, gamma = 1 + 0.45 * curve;
    for (size_t c = 0; c < 3; ++c) {
      const double cast = 1 + NextBetween(random, -0.035, 0.035) * curve;
      for (size_t i = 0; i < 256; ++i) {
        const double v = std::clamp((static_cast<double>(i) / 255 - black) / (white - black), 0.0, 1.0);
        tables[c][i] = ToByte(Float(std::clamp(PortablePow(v, gamma) * cast, 0.0, 1.0) * 255));
      }
    }
  }
  // The tone curve is the scanner's: on the page as captured, before it
  // is scaled back.
  const double resample = values[P::Resample];
  const int sw = resample < 1 ? std::max(1, static_cast<int>(std::round(w * resample))) : w;
  const int sh = resample < 1 ? std::max(1, static_cast<int>(std::round(h * resample))) : h;
  if (sw < w || sh < h) {
    // Shrunk and toned, then grown back into the page with the sensor's
    // noise added row by row.
    const std::vector<uint8_t> small =
        ShrinkAreaBytes(page.pixels, w, h, 3, sw, sh, curve > 0 ? &tables : nullptr);
    Noise noise = MakeNoise(w, values[P::Noise], Key(seed, kNoiseRows));
    GrowBilinearBytes(small, sw, sh, 3, w, h, page.pixels, &noise);
  } else {
    if (curve > 0)
      ApplyToneTables(page.pixels, tables);
    AddNoiseBytes(page.pixels, w, h, values[P::Noise], Key(seed, kNoiseRows));
  }
  const double recompression = values[P::JpegRecompression];
#ifdef ZOLVO_HAVE_JPEG
  if (recompression > 0) {
    const int quality = 95 - static_cast<int>(std::round(80 * recompression));
    std::vector<uint8_t> jpeg;
    RgbImage decoded;
    if (!EncodeJpeg(page, quality, jpeg, error) || !DecodeJpeg(jpeg, decoded, error))
      return false;
    page = std::move(decoded);
  }
#else
  // Without a JPEG library (the page) there is nothing to re-compress with.
  if (recompression > 0)
    error = "JPEG re-compression is not built in";
#endif
  return true;
}

RealisticSeal RenderRealistic(const GreyImage &coverage, Rgb ink, Rgb paper, const RealismSettings &settings,
                              uint64_t seed, const RgbImage *background) {
  RealisticSeal out;
  out.values = DrawRealism(settings, seed);
  // Generated paper is a sheet with room round the seal (a quarter of its
  // size), unless the page's size is given; without realism the seal's own.
  const double room = RealismIsNone(settings) ? 1.0 : 1.25;
  int pageWidth =
      settings.pageWidth > 0 ? settings.pageWidth : static_cast<int>(std::lround(coverage.width * room));
  int pageHeight =
      settings.pageHeight > 0 ? settings.pageHeight : static_cast<int>(std::lround(coverage.height * room));
  PageImage page;
  if (background) {
    page = PageFromRgb(*background);
    pageWidth = background->width;
    pageHeight = background->height;
  } else {
    page = GeneratedPaper(pageWidth, pageHeight, paper, out.values, seed);
  }
  out.placement = MakePlacement(out.values, coverage.width, coverage.height, pageWidth, pageHeight);
  out.impression = InkImpression(coverage, ink, out.values, seed);
  LayImpression(page, out.impression, out.placement, out.values[P::InkOpacity]);
  out.image = RgbFromPage(std::move(page));
  if (!CapturePage(out.image, out.values, seed, out.error))
    return out;
  out.ok = true;
  return out;
}

} // namespace zolvo
