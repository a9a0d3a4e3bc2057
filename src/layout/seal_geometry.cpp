#include "layout/seal_geometry.h"

#include "canvas/canvas.h"

namespace zolvo {
namespace {

constexpr int kCentre = 384;
constexpr int kLineStep = 55; // between the circles of two lines

} // namespace

SealGeometry ClassicGeometry(bool doubleFrame, int clockwiseCount) {
  SealGeometry g;
  g.canvasSize = kCanvasSize;
  g.centreX = kCentre;
  g.centreY = kCentre;
  // Each further clockwise line takes the inner ring one step in.
  const int inner = 375 - kLineStep * clockwiseCount;
  g.innerRingRadius = inner;
  int outerRadius = 0;
  if (doubleFrame) {
    g.rings = {{380, 11}, {381, 22}, {382, 33}, {383, 44}, {374, 55}, {375, 66}};
    g.bands = {{RingKind::OuterFrame, {383, 382, 381, 380}}, {RingKind::InnerFrame, {375, 374}}};
    g.rings.insert(g.rings.end(), {{inner, 77}, {inner - 1, 88}, {inner - 2, 100}});
    outerRadius = 383;
  } else {
    g.rings = {{374, 14}, {375, 28}, {376, 42}, {377, 56}};
    g.bands = {{RingKind::Frame, {377, 376, 375, 374}}};
    g.rings.insert(g.rings.end(), {{inner, 71}, {inner - 1, 86}, {inner - 2, 100}});
    outerRadius = 377;
  }
  g.bands.push_back({RingKind::Inner, {inner, inner - 1, inner - 2}});
  for (int line = 1; line <= 5; ++line)
    g.lineRadii.push_back(383 - kLineStep * line);
  // The ring of radius r is 2r pixels wide and 2r + 1 high: the diameter is
  // the mean of the two.
  g.outerDiameter = 2.0 * outerRadius + 0.5;
  return g;
}

} // namespace zolvo
