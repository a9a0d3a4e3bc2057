// Where a seal's parts stand: the centre, the rings, the circles the lines
// are laid on, the size of the whole. Made once for a seal by its layout
// (today the classic one) and handed to every stage that draws, describes or
// sizes the seal, so that no stage holds a number of its own for them.
#pragma once

#include <vector>

namespace zolvo {

enum class RingKind { Frame, OuterFrame, InnerFrame, Inner };

// A band of rings one pixel apart, as the description of a seal names it.
struct RingBand {
  RingKind kind = RingKind::Frame;
  std::vector<int> radii; // outermost first
};

// One ring as the rings' stage draws it: its radius, and the stage's
// percentage once it is drawn.
struct RingStep {
  int radius = 0;
  int percent = 0;
};

struct SealGeometry {
  int canvasSize = 0;          // the image's width and height in pixels
  int centreX = 0;             // the rings' common centre, in canvas
  int centreY = 0;             // coordinates (x from 0, y from 1)
  std::vector<RingStep> rings; // in the order drawn
  std::vector<RingBand> bands; // the same rings as bands, outermost first
  int innerRingRadius = 0;     // the outermost radius of the inner ring
  std::vector<int> lineRadii;  // round the circle: the inner edge of line g's glyphs at [g - 1]
  double outerDiameter = 0;    // pixels across the outer edge of the outer ring
};

// The classic seal's: 768 x 768 pixels about (384, 384), a single frame of
// four rings or a double one of six, the inner ring closer in for every
// clockwise line (0..5), and five circles for the lines.
SealGeometry ClassicGeometry(bool doubleFrame, int clockwiseCount);

} // namespace zolvo
