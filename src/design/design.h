// A designed seal: a shape of any size, borders, lines of text along arcs of
// the shape or straight across it, and centre items, composed as outlines
// and rasterised with smooth edges at any resolution.
//
// Lengths are millimetres, angles degrees clockwise from 12 o'clock. No
// I/O: the fonts come as opened faces.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "design/geometry.h"
#include "design/ink_mask.h"
#include "design/raster.h"
#include "design/type.h"

namespace zolvo {

inline constexpr int kMinDesignPixels = 64;
inline constexpr int kMaxDesignPixels = 16384;
inline constexpr double kAuto = std::numeric_limits<double>::quiet_NaN();
inline bool IsAuto(double v) { return std::isnan(v); }

enum class LinePlace {
  Top,    // along the top of the shape, centred on 12 o'clock, left to right
  Bottom, // along the bottom, centred on 6 o'clock, upright, left to right
  Arc,    // from its start angle clockwise over its span, letters upright outwards
};

enum class FitMode { Error, Shrink };

// A line of text along an arc of the shape.
struct DesignLine {
  std::u32string text;
  LinePlace place = LinePlace::Top;
  double start = kAuto;                   // Arc: the angle where the line starts
  double span = kAuto;                    // degrees; automatic: the line's natural width (Top: the whole arc)
  double size = kAuto;                    // height of capitals, mm
  double sizePx = kAuto;                  // the same in pixels, read before the layout into size
  double spacing = kAuto;                 // mm between letters; automatic: spread over the span
  double inset = kAuto;                   // mm from the shape's edge to the line's outer edge
  double weight = 0;                      // mm added to the letters' strokes (below 0: taken off)
  std::optional<Rgba> ink = std::nullopt; // none: the seal's ink
};

enum class ItemKind { Text, Column, Star, Emblem, Picture };
enum class Align { Centre, Left, Right };

// A centre item: straight text, a vertical column of characters, a star,
// the built-in emblem (a state coat of arms) or the seal's picture, these
// two scaled into a box with their proportions kept. Items without a place
// of their own are stacked top to bottom about the centre.
struct DesignItem {
  ItemKind kind = ItemKind::Text;
  std::u32string text;
  double size = kAuto;   // text: capitals' height (a column: characters' height); star: across its points;
                         // emblem, picture: the box's height
  double sizePx = kAuto; // the same in pixels, read before the layout into size
  double y = kAuto;      // mm from the centre to the item's middle (down is positive)
  double x = kAuto;      // mm from the centre to the item's middle, or its left or right edge
  Align align = Align::Centre;
  double maxWidth = kAuto; // text: condensed to fit (automatic: the room inside the borders);
                           // emblem, picture: the box's width (automatic: its height)
  int points = 5;          // star
  bool outlined = false;   // star
  double weight = 0;       // text, column: mm added to the letters' strokes (below 0: taken off)
  std::optional<Rgba> ink = std::nullopt; // none: the seal's ink
};

struct DesignSpec {
  SealShape shape;
  std::vector<SealBorder> borders; // empty: one solid border at the edge
  std::vector<DesignLine> lines;
  std::vector<DesignItem> centre;
  double pixelsPerMm = 768.0 / 40.0;
  FitMode fit = FitMode::Error;
  double condenseLimit = 0.6; // letters may be narrowed to this share of their width
  double gap = kAuto;         // mm between borders, lines and items
  InkMask picture;            // what picture items show
  int frame = 0;              // 1, 2: the classic single or double frame instead of the borders
};

// What a region of text is: its characters and where they were drawn.
// Where a region lies, for drawing its polygon with any number of points:
// an arc between two insets from the shape's edge, or a box.
struct RegionFrame {
  bool arc = false;
  double topInset = 0, bottomInset = 0; // mm: the side of the letters' tops, of their feet
  double from = 0, to = 0;              // angles from the first letter to the last
  double radius = 1;                    // mm, about: for turning lengths into angles
  DesignPoint box[4];                   // not an arc: top left, top right, bottom right, bottom left (pixels)
};

struct DesignRegion {
  std::u32string text;  // the line as given
  std::u32string shown; // without the spaces at its ends
  std::string kind;     // "top", "bottom", "arc", "text", "column"
  int number = 0;       // 1.. within the spec's lines or centre items
  std::vector<std::array<DesignPoint, 4>>
      quads;                        // a glyph's cell: its base left, base right, top right, top left
  std::vector<char32_t> characters; // the character of each quad
  std::vector<size_t> outlines;     // the element holding each quad's glyph (none: SIZE_MAX)
  std::vector<DesignPoint> polygon; // top edge from the start, then the bottom edge back
  RegionFrame frame;
};

// What was drawn: each part's outline in image pixels (y down).
struct DesignElement {
  std::string kind; // "border", "line", "text", "column", "star", "emblem", "picture"
  DesignOutline outline;
  std::optional<Rgba> ink = std::nullopt; // none: the seal's ink
};

struct DesignResult {
  bool ok = false;
  std::string error; // the field and the reason in words
  int width = 0, height = 0;
  DesignPoint centre; // pixels
  std::vector<DesignElement> elements;
  std::vector<DesignRegion> regions;
};

// The classic seal's frame (one of four rings or a double one, the inner
// ring closer in for each clockwise line, 0..5) as the borders of a round
// seal diameterMm across the frame's outer edge.
std::vector<SealBorder> ClassicBorders(bool doubleFrame, int clockwiseLines, double diameterMm);

// The layout of the seal in pixels (no rasterising). faces[0] is the main
// face; characters it lacks come from the ones after it. The edges it
// samples are kept in edges when given (else for the layout alone).
DesignResult LayOutDesign(const DesignSpec &spec, std::span<TypeFace *const> faces,
                          EdgeCache *edges = nullptr);

// The elements filled into a coverage image of the result's size.
bool RasteriseDesign(const DesignResult &result, Coverage &coverage);

// The polygon of a region with exactly n points (n even, 4 or more); the
// region's own polygon has as few as keep every glyph's cell inside it.
std::vector<DesignPoint> RegionPolygon(const DesignSpec &spec, const DesignResult &result, size_t region,
                                       int n, EdgeCache *edges = nullptr);

} // namespace zolvo
