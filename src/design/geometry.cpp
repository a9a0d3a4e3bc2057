#include "design/geometry.h"

#include <algorithm>
#include <cmath>

#include "canvas/portable_math.h"

namespace zolvo {

namespace {

// Curves are flattened into this many pieces to lay things along them.
constexpr int kCurvePieces = 64;
// A circle or an ellipse is drawn as this many cubic arcs: at 16384 pixels
// across they stay within a thousandth of a pixel of the true curve.
constexpr int kEllipseArcs = 16;

DesignPoint Lerp(DesignPoint a, DesignPoint b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// A cubic arc of the ellipse with semi-axes a, b about c from angle t0 to t1
// (radians, measured as the edge path measures: 0 at the top, clockwise).
void EllipseArc(DesignOutline &o, DesignPoint c, double a, double b, double t0, double t1) {
  const double k = 4.0 / 3.0 * PortableTan((t1 - t0) / 4);
  const auto at = [&](double t) { return DesignPoint{c.x + a * PortableSin(t), c.y - b * PortableCos(t)}; };
  const auto slope = [&](double t) { return DesignPoint{a * PortableCos(t), b * PortableSin(t)}; };
  const DesignPoint p0 = at(t0), p1 = at(t1), d0 = slope(t0), d1 = slope(t1);
  CubicTo(o, {p0.x + k * d0.x, p0.y + k * d0.y}, {p1.x - k * d1.x, p1.y - k * d1.y}, p1);
}

struct TriangleFrame {
  DesignPoint vertex[3]; // about the incentre
  double inradius = 0;
};

TriangleFrame Triangle(const SealShape &shape) {
  const double w = shape.width, h = shape.height;
  const double side = PortableHypot(w / 2, h);
  const double inradius = w * h / (w + 2 * side);
  // The incentre lies on the axis, inradius above the base.
  const double cy = h / 2 - inradius;
  return {{{0, -h / 2 - cy}, {w / 2, h / 2 - cy}, {-w / 2, h / 2 - cy}}, inradius};
}

double PolarAngle(DesignPoint p) {
  double a = PortableAtan2(p.x, -p.y) * 180 / kPi;
  if (a < 0)
    a += 360;
  return a;
}

} // namespace

void MoveTo(DesignOutline &o, DesignPoint p) {
  o.verbs.push_back(PathVerb::Move);
  o.points.push_back(p);
}
void LineTo(DesignOutline &o, DesignPoint p) {
  o.verbs.push_back(PathVerb::Line);
  o.points.push_back(p);
}
void QuadTo(DesignOutline &o, DesignPoint c, DesignPoint p) {
  o.verbs.push_back(PathVerb::Quad);
  o.points.push_back(c);
  o.points.push_back(p);
}
void CubicTo(DesignOutline &o, DesignPoint c1, DesignPoint c2, DesignPoint p) {
  o.verbs.push_back(PathVerb::Cubic);
  o.points.push_back(c1);
  o.points.push_back(c2);
  o.points.push_back(p);
}
void ClosePath(DesignOutline &o) { o.verbs.push_back(PathVerb::Close); }

void Append(DesignOutline &to, const DesignOutline &from) {
  to.verbs.insert(to.verbs.end(), from.verbs.begin(), from.verbs.end());
  to.points.insert(to.points.end(), from.points.begin(), from.points.end());
}

DesignOutline Transformed(const DesignOutline &o, const Affine &m) {
  DesignOutline out = o;
  for (DesignPoint &p : out.points)
    p = m(p);
  return out;
}

DesignOutline Reversed(const DesignOutline &o) {
  DesignOutline out;
  size_t v = 0, p = 0;
  while (v < o.verbs.size()) {
    // One contour: Move, its segments, an optional Close.
    const size_t firstVerb = v;
    ++v, ++p;
    while (v < o.verbs.size() && o.verbs[v] != PathVerb::Move && o.verbs[v] != PathVerb::Close) {
      p += o.verbs[v] == PathVerb::Line ? 1 : o.verbs[v] == PathVerb::Quad ? 2 : 3;
      ++v;
    }
    const size_t lastVerb = v; // one past the segments
    const bool closed = v < o.verbs.size() && o.verbs[v] == PathVerb::Close;
    if (closed)
      ++v;
    // Walk the segments backwards from the contour's last point.
    MoveTo(out, o.points[p - 1]);
    size_t end = p;
    for (size_t s = lastVerb; s-- > firstVerb + 1;) {
      const PathVerb verb = o.verbs[s];
      const size_t n = verb == PathVerb::Line ? 1 : verb == PathVerb::Quad ? 2 : 3;
      const size_t start = end - n; // the segment's points are start..end-1
      const DesignPoint from = o.points[start - 1];
      if (verb == PathVerb::Line)
        LineTo(out, from);
      else if (verb == PathVerb::Quad)
        QuadTo(out, o.points[start], from);
      else
        CubicTo(out, o.points[start + 1], o.points[start], from);
      end = start;
    }
    if (closed)
      ClosePath(out);
  }
  return out;
}

DesignPoint ShapeCentre(const SealShape &shape) {
  if (shape.kind == ShapeKind::Triangle) {
    return {shape.width / 2, shape.height - Triangle(shape).inradius};
  }
  return {shape.width / 2, shape.height / 2};
}

DesignOutline ShapeOutline(const SealShape &shape, double inset) {
  DesignOutline o;
  switch (shape.kind) {
  case ShapeKind::Circle:
  case ShapeKind::Ellipse: {
    const double a = shape.width / 2 - inset;
    const double b = (shape.kind == ShapeKind::Circle ? shape.width : shape.height) / 2 - inset;
    if (a <= 0 || b <= 0)
      return o;
    MoveTo(o, {0, -b});
    for (int i = 0; i < kEllipseArcs; ++i)
      EllipseArc(o, {0, 0}, a, b, 2 * kPi * i / kEllipseArcs, 2 * kPi * (i + 1) / kEllipseArcs);
    ClosePath(o);
    return o;
  }
  case ShapeKind::Rectangle: {
    const double hw = shape.width / 2 - inset, hh = shape.height / 2 - inset;
    if (hw <= 0 || hh <= 0)
      return o;
    const double r = std::clamp(shape.cornerRadius - inset, 0.0, std::min(hw, hh));
    MoveTo(o, {0, -hh});
    const DesignPoint corners[4] = {
        {hw - r, -hh + r}, {hw - r, hh - r}, {-hw + r, hh - r}, {-hw + r, -hh + r}};
    for (int i = 0; i < 4; ++i) {
      // The straight side up to the corner, then its quarter circle.
      const double t0 = kPi / 2 * i;
      const DesignPoint c = corners[i];
      LineTo(o, {c.x + r * PortableSin(t0), c.y - r * PortableCos(t0)});
      if (r > 0)
        EllipseArc(o, c, r, r, t0, t0 + kPi / 2);
    }
    LineTo(o, {0, -hh});
    ClosePath(o);
    return o;
  }
  case ShapeKind::Triangle: {
    const TriangleFrame t = Triangle(shape);
    if (inset >= t.inradius)
      return o;
    const double k = (t.inradius - inset) / t.inradius;
    MoveTo(o, {t.vertex[0].x * k, t.vertex[0].y * k});
    LineTo(o, {t.vertex[1].x * k, t.vertex[1].y * k});
    LineTo(o, {t.vertex[2].x * k, t.vertex[2].y * k});
    LineTo(o, {t.vertex[0].x * k, t.vertex[0].y * k});
    ClosePath(o);
    return o;
  }
  }
  return o;
}

DesignOutline ShapeBand(const SealShape &shape, double outer, double inner) {
  DesignOutline o = ShapeOutline(shape, outer);
  Append(o, Reversed(ShapeOutline(shape, inner)));
  return o;
}

EdgePath SampleEdge(const SealShape &shape, double inset) {
  EdgePath path;
  const DesignOutline o = ShapeOutline(shape, inset);
  if (o.empty())
    return path;
  // Flatten, long straight sides into short pieces too, so that every piece
  // turns through little of the angle round the centre.
  const double span = std::max(shape.width, shape.height);
  const double piece = span / 256;
  size_t p = 0;
  DesignPoint at{};
  for (PathVerb verb : o.verbs) {
    switch (verb) {
    case PathVerb::Move:
      at = o.points[p++];
      path.points.push_back(at);
      break;
    case PathVerb::Line: {
      const DesignPoint to = o.points[p++];
      const int n = std::max(1, static_cast<int>(std::ceil(PortableHypot(to.x - at.x, to.y - at.y) / piece)));
      for (int i = 1; i <= n; ++i)
        path.points.push_back(Lerp(at, to, static_cast<double>(i) / n));
      at = to;
      break;
    }
    case PathVerb::Quad:
    case PathVerb::Cubic: {
      const bool cubic = verb == PathVerb::Cubic;
      const DesignPoint c1 = o.points[p], c2 = cubic ? o.points[p + 1] : c1,
                        to = o.points[p + (cubic ? 2 : 1)];
      p += cubic ? 3 : 2;
      for (int i = 1; i <= kCurvePieces; ++i) {
        const double t = static_cast<double>(i) / kCurvePieces, u = 1 - t;
        DesignPoint q;
        if (cubic) {
          q = {u * u * u * at.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * to.x,
               u * u * u * at.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * to.y};
        } else {
          q = {u * u * at.x + 2 * u * t * c1.x + t * t * to.x,
               u * u * at.y + 2 * u * t * c1.y + t * t * to.y};
        }
        path.points.push_back(q);
      }
      at = to;
      break;
    }
    case PathVerb::Close:
      break;
    }
  }
  // The last point repeats the first: drop it, the loop closes by itself.
  if (path.points.size() > 1)
    path.points.pop_back();
  const size_t n = path.points.size();
  path.length.resize(n + 1);
  path.angle.resize(n);
  path.length[0] = 0;
  for (size_t i = 0; i < n; ++i) {
    const DesignPoint a = path.points[i], b = path.points[(i + 1) % n];
    path.length[i + 1] = path.length[i] + PortableHypot(b.x - a.x, b.y - a.y);
    const double polar = PolarAngle(a);
    path.angle[i] = i == 0 ? 0 : (polar < path.angle[i - 1] - 180 ? polar + 360 : polar);
  }
  return path;
}

std::shared_ptr<const EdgePath> CachedEdge(EdgeCache &cache, const SealShape &shape, double inset) {
  std::vector<EdgeCache::Entry> &entries = cache.entries;
  for (size_t i = entries.size(); i-- > 0;) {
    const EdgeCache::Entry &e = entries[i];
    if (e.inset == inset && e.shape.kind == shape.kind && e.shape.width == shape.width &&
        e.shape.height == shape.height && e.shape.cornerRadius == shape.cornerRadius) {
      std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(i),
                  entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end());
      return entries.back().path;
    }
  }
  if (cache.most > 0 && entries.size() >= cache.most)
    entries.erase(entries.begin());
  auto path = std::make_shared<const EdgePath>(SampleEdge(shape, inset));
  entries.push_back({shape, inset, path});
  return path;
}

double LengthAtAngle(const EdgePath &path, double degrees) {
  const size_t n = path.angle.size();
  if (n == 0)
    return 0;
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0)
    degrees += 360;
  const size_t i = static_cast<size_t>(std::upper_bound(path.angle.begin(), path.angle.end(), degrees) -
                                       path.angle.begin()) -
                   1;
  const double a0 = path.angle[i], a1 = i + 1 < n ? path.angle[i + 1] : 360.0;
  const double t = a1 > a0 ? (degrees - a0) / (a1 - a0) : 0;
  return path.length[i] + (path.length[i + 1] - path.length[i]) * t;
}

namespace {
size_t PieceAt(const EdgePath &path, double &s) {
  const double total = path.total();
  s = std::fmod(s, total);
  if (s < 0)
    s += total;
  const size_t i =
      static_cast<size_t>(std::upper_bound(path.length.begin(), path.length.end(), s) - path.length.begin());
  return std::min(i == 0 ? 0 : i - 1, path.points.size() - 1);
}
} // namespace

DesignPoint PointAtLength(const EdgePath &path, double s) {
  if (path.points.empty())
    return {};
  const size_t i = PieceAt(path, s);
  const double l = path.length[i + 1] - path.length[i];
  return Lerp(path.points[i], path.points[(i + 1) % path.points.size()],
              l > 0 ? (s - path.length[i]) / l : 0);
}

DesignPoint DirectionAtLength(const EdgePath &path, double s) {
  if (path.points.empty())
    return {1, 0};
  // The chord over a short stretch either side: smooth over the pieces.
  const double h = path.total() / 1024;
  const DesignPoint a = PointAtLength(path, s - h), b = PointAtLength(path, s + h);
  const double d = PortableHypot(b.x - a.x, b.y - a.y);
  return d > 0 ? DesignPoint{(b.x - a.x) / d, (b.y - a.y) / d} : DesignPoint{1, 0};
}

double HalfWidthAt(const SealShape &shape, double inset, double y) {
  switch (shape.kind) {
  case ShapeKind::Circle:
  case ShapeKind::Ellipse: {
    const double a = shape.width / 2 - inset;
    const double b = (shape.kind == ShapeKind::Circle ? shape.width : shape.height) / 2 - inset;
    if (a <= 0 || b <= 0 || std::abs(y) >= b)
      return 0;
    return a * std::sqrt(1 - (y / b) * (y / b));
  }
  case ShapeKind::Rectangle: {
    const double hw = shape.width / 2 - inset, hh = shape.height / 2 - inset;
    if (hw <= 0 || hh <= 0 || std::abs(y) >= hh)
      return 0;
    const double r = std::clamp(shape.cornerRadius - inset, 0.0, std::min(hw, hh));
    const double into = std::abs(y) - (hh - r); // how far into the corner's rows
    return into <= 0 ? hw : hw - r + std::sqrt(std::max(0.0, r * r - into * into));
  }
  case ShapeKind::Triangle: {
    const TriangleFrame t = Triangle(shape);
    if (inset >= t.inradius)
      return 0;
    const double k = (t.inradius - inset) / t.inradius;
    const double top = t.vertex[0].y * k, bottom = t.vertex[1].y * k;
    if (y <= top || y >= bottom)
      return 0;
    return t.vertex[1].x * k * (y - top) / (bottom - top);
  }
  }
  return 0;
}

DesignOutline BorderOutline(const SealShape &shape, const SealBorder &border) {
  const double w = border.width, in = border.inset;
  switch (border.style) {
  case BorderStyle::Solid:
    return ShapeBand(shape, in, in + w);
  case BorderStyle::Double: {
    DesignOutline o = ShapeBand(shape, in, in + w / 3);
    Append(o, ShapeBand(shape, in + 2 * w / 3, in + w));
    return o;
  }
  case BorderStyle::Dotted: {
    // Beads on the border's middle line, a bead's width apart.
    const EdgePath middle = SampleEdge(shape, in + w / 2);
    DesignOutline o;
    const int beads = std::max(8, static_cast<int>(std::floor(middle.total() / (1.8 * w))));
    for (int i = 0; i < beads; ++i) {
      const DesignPoint c = PointAtLength(middle, middle.total() * i / beads);
      MoveTo(o, {c.x, c.y - w / 2});
      for (int k = 0; k < 4; ++k)
        EllipseArc(o, c, w / 2, w / 2, kPi / 2 * k, kPi / 2 * (k + 1));
      ClosePath(o);
    }
    return o;
  }
  case BorderStyle::Rope: {
    // Teeth along the outer edge: tips at the inset, notches half the
    // width in; the inner edge smooth.
    const EdgePath tips = SampleEdge(shape, in), notches = SampleEdge(shape, in + w / 2);
    DesignOutline o;
    if (tips.points.empty() || notches.points.empty())
      return o;
    const int teeth = std::max(12, static_cast<int>(std::floor(tips.total() / (1.2 * w))));
    for (int i = 0; i < teeth; ++i) {
      const DesignPoint tip = PointAtLength(tips, tips.total() * i / teeth);
      const DesignPoint notch = PointAtLength(notches, notches.total() * (i + 0.5) / teeth);
      if (i == 0)
        MoveTo(o, tip);
      else
        LineTo(o, tip);
      LineTo(o, notch);
    }
    LineTo(o, PointAtLength(tips, 0));
    ClosePath(o);
    Append(o, Reversed(ShapeOutline(shape, in + w)));
    return o;
  }
  }
  return {};
}

DesignOutline StarOutline(DesignPoint centre, double diameter, int points, double stroke) {
  DesignOutline o;
  points = std::max(points, 3);
  const double outer = diameter / 2;
  // A regular star: every point's edges lie on lines through other points.
  const double inner = outer * PortableCos(kPi * 2 / points) / PortableCos(kPi / points);
  const auto star = [&](double scale) {
    DesignOutline s;
    for (int i = 0; i < 2 * points; ++i) {
      const double r = (i % 2 == 0 ? outer : std::max(inner, outer * 0.2)) * scale;
      const double t = kPi * i / points;
      const DesignPoint p{centre.x + r * PortableSin(t), centre.y - r * PortableCos(t)};
      if (i == 0)
        MoveTo(s, p);
      else
        LineTo(s, p);
    }
    LineTo(s, s.points.front());
    ClosePath(s);
    return s;
  };
  o = star(1);
  if (stroke > 0) {
    // The hole: the same star, smaller by the stroke measured across an edge.
    const double sine =
        PortableSin(kPi / points) * inner /
        PortableHypot(outer - inner * PortableCos(kPi / points), inner * PortableSin(kPi / points));
    const double scale = 1 - stroke / (outer * sine);
    if (scale > 0.05)
      Append(o, Reversed(star(scale)));
  }
  return o;
}

} // namespace zolvo
