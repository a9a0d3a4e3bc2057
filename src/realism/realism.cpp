#include "realism/realism.h"

#include <algorithm>
#include <cmath>

#include "canvas/portable_math.h"
#include "realism/realism_internal.h"

namespace zolvo {
namespace {

using namespace realism_internal;
using P = RealismParam;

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
