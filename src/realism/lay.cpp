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

} // namespace zolvo
