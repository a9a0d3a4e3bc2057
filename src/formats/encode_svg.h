// The seal as an SVG vector image: rings as circles, outline glyphs as
// their font's paths placed and turned as the lettering laid them, and
// whatever has no outline of its own (the emblem, a picture, glyphs of a
// bitmap font) traced from its pixels. Writing the text is the caller's job.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "engine/compose.h"
#include "engine/seal_layout.h"
#include "formats/encode_png.h"
#include "lettering/outline_font.h"

namespace zolvo {

struct SvgGlyph {
  CellMapping cell;                     // from the glyph's placement
  const CellOutline *outline = nullptr; // its fitted outline
  bool doubled = false;                 // round the circle: set again one pixel to the right
};

// One part of the seal a designer selects as a whole: a band of rings, a
// line, or the centre (which holds its lines as groups of their own).
struct SvgGroup {
  std::string id;             // "frame", "inner-ring", "line-cw-1", "line-ccw-2", "centre", "line-centre-1"
  std::vector<int> ringRadii; // a band of rings about the seal's centre, one pixel wide each
  std::vector<SvgGlyph> glyphs;
  std::vector<PixelBox> dots;     // the ink boxes of the round dots that stand for "*"
  const Canvas *traced = nullptr; // its ink drawn as traced paths
  std::vector<SvgGroup> groups;   // within it
};

struct SvgSeal {
  int size = 0;      // the image's width and height in pixels
  ImagePoint centre; // the rings' centre in image coordinates
  // In drawing order: the rings outermost first, the centre, the lines
  // clockwise then counter-clockwise, outermost first.
  std::vector<SvgGroup> groups;
  // Effects carried as pixels: ink knocked out of the drawing (a mask) and
  // ink added to it (an image), both optional.
  const Canvas *knockedOut = nullptr;
  const Canvas *addedInk = nullptr;
};

// What EncodeSvg draws for a composed seal: the rings and dots of the
// layout, every glyph that outlineOf gives an outline for (null: it has
// none), and the rest of the composed ink traced, each in the group of the
// ring, line or centre it belongs to. worn, when given, is the canvas after
// the effects: what they knocked out and added is carried as pixels. The
// canvases the seal points to live in parts.
struct SvgParts {
  SvgSeal seal;
  std::vector<std::unique_ptr<Canvas>> traced;
  std::unique_ptr<Canvas> knockedOut, addedInk;
};
void DescribeSvg(const SealRequest &request, const SealLayout &layout, const Canvas &composed,
                 const Canvas *worn, const std::function<const CellOutline *(char32_t)> &outlineOf,
                 SvgParts &parts);

// millimetresPerPixel > 0 gives the image its print size as width and height
// in millimetres; the paper is a rectangle unless it is transparent.
std::string EncodeSvg(const SvgSeal &seal, const ImageLook &look, double millimetresPerPixel);

} // namespace zolvo
