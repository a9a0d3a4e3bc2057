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

// Narrows the columns [from, to) of a page row (its pixel centres at
// height py) to those whose point of the seal image (through the map m,
// page to seal) can take ink: within -0.5 .. width + 0.5 across and
// -0.5 .. height + 0.5 down, as LayRun reads. Along a row both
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

// Ink amounts laid, from none to full: an ink byte's 255 in quarters.
constexpr int kInkLevels = 255 << 2;
// Page columns between the exactly mapped ones.
constexpr int kStepBits = 3, kStep = 1 << kStepBits;
// Columns and rows of no ink round the seal image's bytes.
constexpr int kRim = 2;
// The side of the blocks of seal pixels whose distance from ink is known,
// and the most blocks counted.
constexpr int kBlockBits = 2, kBlock = 1 << kBlockBits, kFarBlocks = 15;
// Seal coordinates in 4096ths of a pixel, within 2^17 pixels either way.
constexpr int kFraction = 12;
constexpr int32_t kOne = 1 << kFraction, kHalf = kOne / 2;
constexpr double kFar = 1 << 17;

// What an ink laid at an opacity leaves of each channel at each amount, in
// 32768ths: 1 - amount * opacity * (1 - channel / 255).
// The three of an amount side by side (and a fourth unused).
struct InkFactors {
  std::array<std::array<uint16_t, 4>, kInkLevels + 1> keep{};
};

InkFactors MakeInkFactors(Rgb colour, double opacity) {
  InkFactors f;
  const double held = std::clamp(opacity, 0.0, 1.0);
  const int channel[3] = {colour.red, colour.green, colour.blue};
  for (size_t c = 0; c < 3; ++c)
    for (int a = 0; a <= kInkLevels; ++a)
      f.keep[static_cast<size_t>(a)][c] = static_cast<uint16_t>(
          std::lround(32768 * (1 - a / double{kInkLevels} * held * (1 - channel[c] / 255.0))));
  return f;
}

// The seal's ink as bytes with kRim columns and rows of none round them
// (so that a point near or past the edge reads no ink without a test),
// and for each block of kBlock x kBlock seal pixels how many blocks away
// (across or down, whichever is more; at most kFarBlocks) the nearest
// block with ink is.
struct InkPlane {
  int width = 0, height = 0;
  size_t stride = 0;
  std::vector<uint8_t> bytes;
  int blocksAcross = 0, blocksDown = 0;
  std::vector<uint8_t> blocksToInk;
  // The ink byte of pixel (0, 0).
  const uint8_t *Origin() const { return bytes.data() + kRim * stride + kRim; }
};

// A row of ink bytes copied, and gathered into `gathered`.
void InkBytes(const uint8_t *__restrict from, uint8_t *__restrict to, uint8_t *__restrict gathered, int n) {
  std::memcpy(to, from, static_cast<size_t>(n));
  for (int x = 0; x < n; ++x)
    gathered[x] |= from[x];
}

// out[x] = min(out[x], max(rise, row[x])): a row of distances met by one
// `rise` rows away.
void MeetRow(uint8_t *__restrict out, const uint8_t *__restrict row, uint8_t rise, int n) {
  for (int x = 0; x < n; ++x)
    out[x] = std::min(out[x], std::max(rise, row[x]));
}

// The plane of the impression's ink.
InkPlane MakeInkPlane(const SealImpression &impression) {
  InkPlane plane;
  const int w = impression.width, h = impression.height;
  plane.width = w;
  plane.height = h;
  plane.stride = static_cast<size_t>(w) + 2 * kRim;
  plane.bytes.assign(plane.stride * (static_cast<size_t>(h) + 2 * kRim), 0);
  const int across = (w + kBlock - 1) / kBlock, down = (h + kBlock - 1) / kBlock;
  const size_t columns = static_cast<size_t>(across);
  plane.blocksAcross = across;
  plane.blocksDown = down;
  // Each block's distance along its row of blocks first.
  std::vector<uint8_t> along(columns * static_cast<size_t>(down));
  std::vector<uint8_t> band(columns * kBlock);
  for (int by = 0; by < down; ++by) {
    // The band's rows as bytes, and their columns' ink gathered in one row.
    std::fill(band.begin(), band.end(), uint8_t{0});
    for (int y = by * kBlock; y < std::min(h, (by + 1) * kBlock); ++y)
      InkBytes(impression.ink.data() + static_cast<size_t>(y) * w,
               plane.bytes.data() + (static_cast<size_t>(y) + kRim) * plane.stride + kRim, band.data(), w);
    uint8_t *d = along.data() + static_cast<size_t>(by) * columns;
    int run = kFarBlocks;
    for (size_t bx = 0; bx < columns; ++bx) {
      uint8_t any = 0;
      for (size_t k = 0; k < kBlock; ++k)
        any |= band[bx * kBlock + k];
      run = any ? 0 : std::min(run + 1, kFarBlocks);
      d[bx] = static_cast<uint8_t>(run);
    }
    run = kFarBlocks;
    for (size_t bx = columns; bx-- > 0;) {
      run = d[bx] == 0 ? 0 : std::min(run + 1, kFarBlocks);
      d[bx] = static_cast<uint8_t>(std::min<int>(d[bx], run));
    }
  }
  // Then the rows of blocks up and down met.
  plane.blocksToInk.assign(along.size(), kFarBlocks);
  for (int by = 0; by < down; ++by) {
    uint8_t *out = plane.blocksToInk.data() + static_cast<size_t>(by) * columns;
    for (int j = std::max(0, by - kFarBlocks); j <= std::min(down - 1, by + kFarBlocks); ++j)
      MeetRow(out, along.data() + static_cast<size_t>(j) * columns, static_cast<uint8_t>(std::abs(j - by)),
              across);
  }
  return plane;
}

// How far (across or down) a seal point is at least from every pixel with
// ink: from its block (a point off the image: the nearest block, no
// nearer to any ink than the point) blocks away b, more than (b - 1)
// blocks.
int32_t ClearOfInk(const InkPlane &plane, int32_t x, int32_t y) {
  const int i = std::clamp(x >> (kFraction + kBlockBits), 0, plane.blocksAcross - 1);
  const int j = std::clamp(y >> (kFraction + kBlockBits), 0, plane.blocksDown - 1);
  const int b = plane.blocksToInk[static_cast<size_t>(j) * plane.blocksAcross + static_cast<size_t>(i)];
  return b > 0 ? (b - 1) * kBlock * kOne : 0;
}

// A run of page pixels laid: their seal points (from x, y by steps; pixel
// centres at half-integers) sampled bilinearly from the ink bytes, the
// amount in ink levels, each channel multiplied by the ink's factor for it
// (the opacity in it), rounded. Inside: every point's four pixels lie
// within the plane and its rim, unheld.
template <bool Several, bool Inside>
void LayRun(uint8_t *p, int32_t x, int32_t y, int32_t stepX, int32_t stepY, int n, const InkPlane &plane,
            const std::vector<InkFactors> &factors, const uint8_t *index) {
  // (In locals: the page's bytes written could be anything to the compiler.)
  const int w = plane.width, h = plane.height;
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(plane.stride);
  const uint8_t *ink = plane.Origin();
  const InkFactors *inks = factors.data();
  const size_t count = factors.size();
  for (int i = 0; i < n; ++i, x += stepX, y += stepY, p += 3) {
    const int32_t fx = x - kHalf, fy = y - kHalf;
    int ix = fx >> kFraction, iy = fy >> kFraction;
    if constexpr (!Inside) {
      ix = std::clamp(ix, -kRim, w);
      iy = std::clamp(iy, -kRim, h);
    }
    const uint8_t *q = ink + iy * stride + ix;
    if ((q[0] | q[1] | q[stride] | q[stride + 1]) == 0)
      continue;
    const int q00 = q[0], q01 = q[1], q10 = q[stride], q11 = q[stride + 1];
    const int tx = (fx >> (kFraction - 8)) & 255, ty = (fy >> (kFraction - 8)) & 255;
    const int upper = (q00 << 8) + (q01 - q00) * tx, lower = (q10 << 8) + (q11 - q10) * tx;
    const int v = (upper << 8) + (lower - upper) * ty;
    const size_t a = static_cast<size_t>((v + (1 << 13)) >> 14);
    size_t g = 0;
    if constexpr (Several) {
      const int cx = std::clamp(x >> kFraction, 0, w - 1), cy = std::clamp(y >> kFraction, 0, h - 1);
      g = index[static_cast<size_t>(cy) * w + static_cast<size_t>(cx)];
      g = g < count ? g : 0;
    }
    const uint16_t *keep = inks[g].keep[a].data();
    for (size_t c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>((p[c] * keep[c] + 16384) >> 15);
  }
}

// A coordinate in fixed point, far outside (or not a number) held at kFar.
int32_t Fixed(double v) {
  // Scaled first (exactly), which lets GCC convert whole vectors of them;
  // std::max(-kFar, NaN) is -kFar.
  return static_cast<int32_t>(std::min(kFar * kOne, std::max(-kFar * kOne, v * kOne)));
}

// The seal points of page columns from + i + 0.5 of the row at height py
// (i = 0, kStep, 2 kStep, ... below n, then n - 1), in fixed point, and
// the map's denominators there.
int MapColumns(const std::array<double, 9> &m, double py, int from, int n, std::vector<int32_t> &xs,
               std::vector<int32_t> &ys, std::vector<double> &ws) {
  const int count = (n - 1 + kStep - 1) / kStep + 1;
  xs.resize(static_cast<size_t>(count));
  ys.resize(xs.size());
  ws.resize(xs.size());
  const double rx = m[1] * py + m[2], ry = m[4] * py + m[5], rw = m[7] * py + m[8];
  int32_t *sx = xs.data(), *sy = ys.data();
  double *sw = ws.data();
  // (The last point apart, so that the others' loop keeps to vector
  // registers.)
  const auto map = [&](int k, double px) {
    sw[k] = m[6] * px + rw;
    const double across = 1 / sw[k];
    sx[k] = Fixed((m[0] * px + rx) * across);
    sy[k] = Fixed((m[3] * px + ry) * across);
  };
  for (int k = 0; k + 1 < count; ++k)
    map(k, from + k * kStep + 0.5);
  map(count - 1, from + (n - 1) + 0.5);
  return count;
}

} // namespace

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
  if (x0 >= x1 || y0 >= y1)
    return;
  const Placement back = InversePlacement(placement);
  const auto &m = back.m;
  // What each ink leaves of the paper's light for each ink amount. A seal
  // in several inks takes at each page pixel the ink of the seal pixel its
  // point falls in.
  const bool several = !impression.inks.index.empty();
  std::vector<InkFactors> factors(1, MakeInkFactors(impression.colour, opacity));
  if (several && !impression.inks.inks.empty()) {
    factors.clear();
    for (const Rgb &c : impression.inks.inks)
      factors.push_back(MakeInkFactors(c, opacity));
  }
  const uint8_t *index = several ? impression.inks.index.data() : nullptr;
  const InkPlane plane = MakeInkPlane(impression);
  const auto lay = [&](uint8_t *run, int32_t x, int32_t y, int32_t stepX, int32_t stepY, int count,
                       bool inside) {
    if (several)
      (inside ? LayRun<true, true> : LayRun<true, false>)(run, x, y, stepX, stepY, count, plane, factors,
                                                          index);
    else
      (inside ? LayRun<false, true> : LayRun<false, false>)(run, x, y, stepX, stepY, count, plane, factors,
                                                            index);
  };
  // Where a run's points may go unheld: the point less a half within
  // -1 .. width (height) of the pixels.
  const auto inside = [&](int32_t x, int32_t y) {
    return x - kHalf >= -kOne && x - kHalf < w * kOne && y - kHalf >= -kOne && y - kHalf < h * kOne;
  };
  const auto chebyshev = [](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return std::max(std::abs(bx - ax), std::abs(by - ay));
  };
  std::vector<int32_t> xs, ys;
  std::vector<double> ws;
  std::vector<int32_t> oneX, oneY;
  std::vector<double> oneW;
  for (int y = y0; y < y1; ++y) {
    const double py = y + 0.5;
    int from = x0, to = x1;
    InkedColumns(m, py, w, h, from, to);
    const int n = to - from;
    if (n <= 0)
      continue;
    uint8_t *row = page.rgb.data() + (static_cast<size_t>(y) * page.width + from) * 3;
    // The next row's paper asked for while this one is laid (the paper
    // was made long before and is far from the processor by now).
    if (y + 1 < y1)
      for (int i = 0; i < n * 3; i += 64)
        __builtin_prefetch(row + static_cast<size_t>(page.width) * 3 + i, 1);
    // A row of the page is a straight line across the seal image, unless
    // it crosses the map's horizon: then each pixel is mapped.
    const double rw = m[7] * py + m[8], first = m[6] * (from + 0.5) + rw, last = m[6] * (to - 0.5) + rw;
    if (!((first > 0 && last > 0) || (first < 0 && last < 0))) {
      for (int i = 0; i < n; ++i) {
        MapColumns(m, py, from + i, 1, xs, ys, ws);
        lay(row + static_cast<size_t>(i) * 3, xs[0], ys[0], 0, 0, 1, false);
      }
      continue;
    }
    // The seal point of each page pixel: exactly at every kStep-th column
    // and at the span's last, in even steps between them where the map
    // bends too little over the run to show. Points far from ink are
    // passed over: from a point clear of ink by some distance, the next
    // exact points on the line while they are nearer than it (less the
    // 1.5 pixels each pixel reads about its point), then each run whose
    // pixels, each within half the run of one end, are clear.
    const int count = MapColumns(m, py, from, n, xs, ys, ws);
    constexpr int32_t kReads = 2 * kOne;
    int k = 0;
    while (k + 1 < count) {
      const int32_t ax = xs[static_cast<size_t>(k)], ay = ys[static_cast<size_t>(k)];
      const int32_t clear = ClearOfInk(plane, ax, ay);
      int next = k + 1;
      while (next < count &&
             chebyshev(ax, ay, xs[static_cast<size_t>(next)], ys[static_cast<size_t>(next)]) + kReads < clear)
        ++next;
      if (next - 1 > k) {
        k = next - 1;
        continue;
      }
      const int32_t bx = xs[static_cast<size_t>(k) + 1], by = ys[static_cast<size_t>(k) + 1];
      const int32_t reach = chebyshev(ax, ay, bx, by) / 2 + kReads;
      if (clear <= reach || ClearOfInk(plane, bx, by) <= reach) {
        const int i = k * kStep, steps = std::min(kStep, n - 1 - i),
                  pixels = k + 2 == count ? steps + 1 : steps;
        // Even steps stray from the map's points by at most a quarter of
        // the run's length times the change of the map's denominator over
        // the smaller end: where that is more than a 256th of a pixel, each
        // pixel is mapped.
        const double wa = std::fabs(ws[static_cast<size_t>(k)]),
                     wb = std::fabs(ws[static_cast<size_t>(k) + 1]);
        if (0.25 * chebyshev(ax, ay, bx, by) * std::fabs(wb - wa) > std::min(wa, wb) * (kOne / 256.0)) {
          for (int j = 0; j < pixels; ++j) {
            MapColumns(m, py, from + i + j, 1, oneX, oneY, oneW);
            lay(row + static_cast<size_t>(i + j) * 3, oneX[0], oneY[0], 0, 0, 1, false);
          }
        } else {
          // A whole run's steps by a shift; the last run takes its end
          // pixel too.
          const int32_t stepX = steps == kStep ? (bx - ax) >> kStepBits : (bx - ax) / steps;
          const int32_t stepY = steps == kStep ? (by - ay) >> kStepBits : (by - ay) / steps;
          lay(row + static_cast<size_t>(i) * 3, ax, ay, stepX, stepY, pixels,
              inside(ax, ay) && inside(bx, by));
        }
      }
      ++k;
    }
    if (count == 1)
      lay(row, xs[0], ys[0], 0, 0, 1, false);
  }
}

} // namespace zolvo
