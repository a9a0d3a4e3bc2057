// The seal as drawn, for a description beside the image: the rings, the
// lines with their text regions, every glyph's place and ink, the centre's
// ink. Image coordinates as in lettering/placement.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "layout/seal_geometry.h"
#include "lettering/placement.h"

namespace zolvo {

struct LineLayout {
  LineGroup group = LineGroup::Clockwise;
  int number = 1; // 1..5 within its group
  std::u32string text;
  int radius = 0; // round the circle: the inner edge of the glyph band
  PixelBox box;   // centre lines: their glyph cells, held to the image
  // The text region in reading order: round the circle the top edge of the
  // glyph cells (as the letters stand: the outer edge for a clockwise line,
  // the inner for a counter-clockwise one) from the first to the last, then
  // their bottom edge back; a centre line its box's corners.
  std::vector<ImagePoint> polygon;
};

struct SealLayout {
  SealGeometry geometry;              // where the parts stand
  ImagePoint centre;                  // the rings' common centre, ImageCentre(geometry)
  std::vector<RingBand> rings;        // the rings drawn, as bands
  std::vector<LineLayout> lines;      // in the order drawn: centre lines first
  std::vector<GlyphPlacement> glyphs; // in the order drawn
  PixelBox centreInk;                 // the ink the centre added to the rings
};

// The geometry's centre in image coordinates: a ring about the canvas
// point (x, y) spans the pixel rows up to y, whose centres lie half a pixel
// above their lower edges.
ImagePoint ImageCentre(const SealGeometry &geometry);

// The index in layout.lines of the line a glyph belongs to, or lines.size().
size_t LineOfGlyph(const SealLayout &layout, const GlyphPlacement &glyph);

// The box of the pixels inked in `after` and not in `before`.
PixelBox AddedInkBox(const Canvas &before, const Canvas &after);

} // namespace zolvo
