// Where the lettering put each glyph: its cell's place and turn in image
// coordinates, and the box of the pixels it inked.
//
// Image coordinates: x to the right, y down, (0, 0) the top-left corner of
// the image's top-left pixel, so that canvas pixel (x, y), y counted from 1,
// is the unit square from (x, y - 1) to (x + 1, y). Cell coordinates: x 0..40
// from the glyph cell's left edge, y 0..45 from its top edge, as the upright
// glyph sees them.
#pragma once

#include <cstdint>
#include <functional>

#include "lettering/angles.h"

namespace zolvo {

enum class LineGroup : uint8_t { Clockwise, CounterClockwise, Centre };
enum class GlyphDrawing : uint8_t { Glyph, Dot, Blank };

// image = (xx * x + xy * y + dx, yx * x + yy * y + dy) for cell point (x, y).
struct CellMapping {
  double xx = 1, xy = 0, dx = 0;
  double yx = 0, yy = 1, dy = 0;
};

struct ImagePoint {
  double x = 0, y = 0;
};

inline ImagePoint MapCellPoint(const CellMapping &m, double x, double y) {
  return {m.xx * x + m.xy * y + m.dx, m.yx * x + m.yy * y + m.dy};
}

// A box of image pixels, right and bottom exclusive; empty while left >= right.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
};

// Grows the box by canvas pixel (x, y), y counted from 1.
inline void AddCanvasPixel(PixelBox &box, int x, int y) {
  if (box.Empty()) {
    box = {x, y - 1, x + 1, y};
    return;
  }
  if (x < box.left)
    box.left = x;
  if (x + 1 > box.right)
    box.right = x + 1;
  if (y - 1 < box.top)
    box.top = y - 1;
  if (y > box.bottom)
    box.bottom = y;
}

struct GlyphPlacement {
  LineGroup group = LineGroup::Clockwise;
  int line = 1;  // 1..5 within its group
  int index = 0; // position in the line, from 0
  char32_t c = 0;
  int angle = 0; // degrees the glyph is turned from upright, clockwise as seen, 0..359
  GlyphDrawing drawing = GlyphDrawing::Glyph;
  // The cell's place. Round the circle each glyph pixel is set twice, at
  // its turned place and one pixel to the right; the mapping gives the
  // middle of the two.
  CellMapping cell;
  PixelBox ink; // on the canvas, in image pixels
};

// Told of every glyph as it is laid (spaces are not).
using PlacementFn = std::function<void(const GlyphPlacement &)>;

// The cell mapping of a glyph laid round the circle at radius R, scale s,
// turned through table angle a (0..359) about canvas point (cx, cy);
// `turned` for counter-clockwise lines, whose glyphs stand on their heads
// in the turn.
CellMapping ArcCellMapping(const AngleTables &tables, int a, double radius, double s, double cx, double cy,
                           bool turned);
// The cell mapping of a glyph of a centre line whose cell starts right of
// canvas column `left` and below canvas row `top`.
CellMapping CentreCellMapping(int left, int top);

} // namespace zolvo
