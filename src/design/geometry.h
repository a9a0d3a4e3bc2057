// The geometry of a designed seal: its shape, the same shape inset by any
// distance, borders and a star, as outlines.
//
// Coordinates are millimetres from the shape's centre, x to the right and y
// down. An outline is a list of closed contours filled by the non-zero rule;
// its verbs are those of the glyph outlines (Move, Line, Quad, Cubic,
// Close). Angles round a shape are degrees clockwise from 12 o'clock.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/colour.h"
#include "lettering/outline_font.h"

namespace zolvo {

using DesignPoint = PathPoint;

struct DesignOutline {
  std::vector<PathVerb> verbs;
  std::vector<DesignPoint> points;
  bool empty() const { return verbs.empty(); }
};

void MoveTo(DesignOutline &o, DesignPoint p);
void LineTo(DesignOutline &o, DesignPoint p);
void QuadTo(DesignOutline &o, DesignPoint c, DesignPoint p);
void CubicTo(DesignOutline &o, DesignPoint c1, DesignPoint c2, DesignPoint p);
void ClosePath(DesignOutline &o);
void Append(DesignOutline &to, const DesignOutline &from);
// The same contours run the other way round (a hole when added to a contour
// that runs the first way).
DesignOutline Reversed(const DesignOutline &o);
// x' = xx x + xy y + dx, y' = yx x + yy y + dy.
struct Affine {
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
  DesignPoint operator()(DesignPoint p) const { return {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy}; }
};
DesignOutline Transformed(const DesignOutline &o, const Affine &m);

enum class ShapeKind { Circle, Ellipse, Rectangle, Triangle };

struct SealShape {
  ShapeKind kind = ShapeKind::Circle;
  double width = 40, height = 40; // mm; a circle uses width
  double cornerRadius = 0;        // mm, rectangles
};

// Where the shape's centre lies from the top left corner of its bounding
// box: the middle, but the centre of the inscribed circle for a triangle.
DesignPoint ShapeCentre(const SealShape &shape);

// The shape's edge moved inwards by inset mm, as one contour running
// clockwise from its top. Empty where nothing is left of the shape.
DesignOutline ShapeOutline(const SealShape &shape, double inset);
// The band between the shape inset by outer and by inner (outer < inner).
DesignOutline ShapeBand(const SealShape &shape, double outer, double inner);

// A closed polyline along the shape's edge at an inset, clockwise from the
// point straight above the centre, for laying things along it by length.
struct EdgePath {
  std::vector<DesignPoint> points;
  std::vector<double> length; // from the first point; the last entry closes the loop
  std::vector<double> angle;  // of each point round the centre, increasing from 0
  double total() const { return length.empty() ? 0 : length.back(); }
};
EdgePath SampleEdge(const SealShape &shape, double inset);
// SampleEdge's answers kept to be given again: a layout samples the same
// edges over and over, and the seals of a batch the edges of the seals
// before them. The most recently used are kept, up to `most`; a cache
// serves one thread at a time.
struct EdgeCache {
  struct Entry {
    SealShape shape;
    double inset = 0;
    std::shared_ptr<const EdgePath> path;
  };
  std::vector<Entry> entries; // the most recently used last
  size_t most = 64;           // 0: no limit
};
std::shared_ptr<const EdgePath> CachedEdge(EdgeCache &cache, const SealShape &shape, double inset);
// The length along the path to the point at the given angle (0..360).
double LengthAtAngle(const EdgePath &path, double degrees);
// The point at length s (taken round the loop) and the unit direction of
// the path there.
DesignPoint PointAtLength(const EdgePath &path, double s);
DesignPoint DirectionAtLength(const EdgePath &path, double s);
// Half the width of the shape inset by inset at height y (0: outside it).
double HalfWidthAt(const SealShape &shape, double inset, double y);

enum class BorderStyle { Solid, Double, Dotted, Rope };

struct SealBorder {
  double inset = 0; // mm from the shape's edge to the border's outer edge
  double width = 1; // mm
  BorderStyle style = BorderStyle::Solid;
  std::optional<Rgba> ink = std::nullopt; // none: the seal's ink
};

DesignOutline BorderOutline(const SealShape &shape, const SealBorder &border);

// A star of `points` points inside a circle of the given diameter, one point
// straight up, about centre; outlined with a stroke of that width (0: solid).
DesignOutline StarOutline(DesignPoint centre, double diameter, int points, double stroke);

} // namespace zolvo
