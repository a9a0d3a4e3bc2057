#include "design/design.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "canvas/portable_math.h"
#include "engine/utf8.h"
#include "layout/seal_geometry.h"

namespace zolvo {

namespace {

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", v);
  return buffer;
}

std::u32string Trimmed(const std::u32string &text) {
  size_t a = 0, b = text.size();
  while (a < b && text[a] == U' ')
    ++a;
  while (b > a && text[b - 1] == U' ')
    --b;
  return text.substr(a, b - a);
}

double MinSide(const SealShape &shape) {
  return shape.kind == ShapeKind::Circle ? shape.width : std::min(shape.width, shape.height);
}

// Millimetres about the shape's centre to image pixels.
struct ToPixels {
  double scale = 1;
  DesignPoint origin;
  DesignPoint operator()(DesignPoint p) const { return {origin.x + p.x * scale, origin.y + p.y * scale}; }
  Affine After(const Affine &m) const {
    return {m.xx * scale,           m.xy * scale, m.yx * scale, m.yy * scale, origin.x + m.dx * scale,
            origin.y + m.dy * scale};
  }
};

double Wrap180(double a) {
  a = std::fmod(a, 360.0);
  if (a > 180)
    a -= 360;
  if (a <= -180)
    a += 360;
  return a;
}

double Polar(DesignPoint p) {
  double a = PortableAtan2(p.x, -p.y) * 180 / kPi;
  return a < 0 ? a + 360 : a;
}

bool Inside(const std::vector<DesignPoint> &polygon, DesignPoint p) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const DesignPoint a = polygon[i], b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

// The cell of a glyph in its face's units: its advance and the face's
// height, widened to its ink where that reaches further.
struct Cell {
  double x0, x1, y0, y1;
};
Cell GlyphCell(TypeFace &face, const ShapedGlyph &g, const TypeFace &main) {
  const GlyphShape &shape = GlyphOutline(face, g.glyph);
  const double k = g.scale;
  // From the baseline to the capitals' height at least, and over the ink.
  Cell c{std::min(0.0, shape.xMin * k + g.offsetX), std::max(g.advance, shape.xMax * k + g.offsetX),
         std::min(0.0, shape.yMin * k + g.offsetY), std::max(main.capHeight, shape.yMax * k + g.offsetY)};
  if (shape.outline.empty())
    c.x0 = 0, c.x1 = g.advance;
  return c;
}

struct Layout {
  const DesignSpec &spec;
  std::span<TypeFace *const> faces;
  DesignResult &result;
  EdgeCache &edges;
  ToPixels px;
  double gap = 0;
  double innerEdge = 0;   // inset of the innermost border's inner edge
  double lettersEdge = 0; // inset of the innermost arc line's inner edge
  double lastInner = 0;   // inset of the inner edge of the line laid last
  // The line or item being laid: its ink and the mm added to its strokes.
  std::optional<Rgba> layingInk;
  double layingWeight = 0;

  bool Fail(std::string error) {
    result.ok = false;
    result.error = std::move(error);
    return false;
  }

  bool Shape(const std::u32string &text, const std::string &what, ShapedText &shaped) {
    shaped = ShapeText(faces, text);
    if (!shaped.missing.empty()) {
      std::string list;
      for (char32_t c : shaped.missing) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        list += (list.empty() ? "" : ", ") + std::string(code) + " '" + Utf8(std::u32string(1, c)) + "'";
      }
      return Fail(what + ": the font has no glyph for " + list + "; name a font that has them (--font)");
    }
    return true;
  }

  // The font units a letter size measures: the capitals' height, or for a
  // text of ideographs and syllables alone, nine tenths of the em.
  double SizeUnit(const std::u32string &text) const {
    for (char32_t c : text)
      if (c != U' ' && c < 0x2E80)
        return faces[0]->capHeight;
    return 0.88 * faces[0]->unitsPerEm;
  }

  // The extent of a shaped line's cells, in the main face's units.
  Cell LineInk(const ShapedText &shaped) const {
    Cell all{0, 0, 0, faces[0]->capHeight};
    for (const ShapedGlyph &g : shaped.glyphs) {
      if (g.blank)
        continue;
      const Cell c = GlyphCell(*faces[g.face], g, *faces[0]);
      all.y0 = std::min(all.y0, c.y0);
      all.y1 = std::max(all.y1, c.y1);
    }
    return all;
  }

  // Puts a glyph's outline and its quad where m (font units of the main
  // face to millimetres) takes them.
  void PlaceGlyph(const ShapedGlyph &g, const Affine &m, const std::string &kind, DesignRegion &region) {
    TypeFace &face = *faces[g.face];
    const GlyphShape &shape = GlyphOutline(face, g.glyph);
    const Affine unit{g.scale, 0, 0, g.scale, g.offsetX, g.offsetY};
    const Affine glyph{m.xx * unit.xx,
                       m.xy * unit.yy,
                       m.yx * unit.xx,
                       m.yy * unit.yy,
                       m.xx * unit.dx + m.xy * unit.dy + m.dx,
                       m.yx * unit.dx + m.yy * unit.dy + m.dy};
    size_t element = SIZE_MAX;
    // Strokes widened by half the weight each side: in the glyph's units,
    // by its height's scale; the cell widened as far.
    const double glyphScale = std::hypot(glyph.xy, glyph.yy), mainScale = std::hypot(m.xy, m.yy);
    const double spread = layingWeight != 0 && glyphScale > 0 ? layingWeight / glyphScale : 0;
    if (!shape.outline.empty()) {
      element = result.elements.size();
      const DesignOutline &outline = spread != 0 ? Emboldened(shape.outline, spread) : shape.outline;
      result.elements.push_back({kind, Transformed(outline, px.After(glyph)), layingInk});
    }
    if (g.blank)
      return;
    region.outlines.push_back(element);
    Cell c = GlyphCell(face, g, *faces[0]);
    if (layingWeight > 0 && mainScale > 0) {
      const double wide = layingWeight / mainScale,
                   across = layingWeight / std::max(1e-9, std::hypot(m.xx, m.yx));
      c.x0 -= across, c.x1 += across, c.y0 -= wide, c.y1 += wide;
    }
    const Affine to = px.After(m);
    region.quads.push_back({to({c.x0, c.y0}), to({c.x1, c.y0}), to({c.x1, c.y1}), to({c.x0, c.y1})});
    region.characters.push_back(0);
  }

  bool Line(const DesignLine &line, int number, double outer, bool hasBottom) {
    layingInk = line.ink, layingWeight = line.weight;
    const std::string what = "line " + std::to_string(number);
    ShapedText shaped;
    if (!Shape(line.text, what, shaped))
      return false;
    const TypeFace &main = *faces[0];
    const double minSide = MinSide(spec.shape);
    double size = IsAuto(line.size) ? 0.085 * minSide : line.size;
    const bool bottom = line.place == LinePlace::Bottom;
    // A triangle's corners stand at about 120° from its top.
    const double topSpan = spec.shape.kind == ShapeKind::Triangle ? (hasBottom ? 150 : 200)
                           : hasBottom                            ? 210
                                                                  : 250;
    double span = line.span;
    bool spread = IsAuto(line.spacing); // letters spread over the span
    if (IsAuto(span)) {
      if (bottom) {
        span = std::max(30.0, 360 - topSpan - 40);
        spread = false; // its own width, at most that
      } else {
        span = topSpan;
      }
    }
    if (!(span > 0) || span > 360)
      return Fail(what + ": the span " + Number(span) + "° is not within 0..360°");
    if (!(size >= 1.0 / spec.pixelsPerMm))
      return Fail(what + ": the letter size " + Number(size) + " mm is below one pixel");
    const double middle = line.place == LinePlace::Top ? 0
                          : bottom                     ? 180
                          : IsAuto(line.start)         ? 0
                                                       : line.start + span / 2;
    const size_t n = shaped.glyphs.size();
    const double unit = SizeUnit(line.text);
    const Cell ink = LineInk(shaped);
    double hs = 1, baseline = 0, spacing = 0, used = 0, from = 0;
    std::shared_ptr<const EdgePath> edge;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const double k = size / unit;
      // Top lines hang from their outer edge by their highest ink, bottom
      // lines stand on it by their lowest.
      baseline = bottom ? outer - ink.y0 * k : outer + ink.y1 * k;
      edge = CachedEdge(edges, spec.shape, baseline);
      const EdgePath &path = *edge;
      if (path.points.empty())
        return Fail(what + ": at an inset of " + Number(baseline) + " mm nothing is left of the shape");
      const double a0 = LengthAtAngle(path, middle - span / 2), a1 = LengthAtAngle(path, middle + span / 2);
      double room = std::fmod(a1 - a0 + path.total(), path.total());
      if (span >= 360 || room <= 0)
        room = path.total();
      const double natural = shaped.width * k;
      const double between = n > 1 ? static_cast<double>(n - 1) : 1;
      spacing = IsAuto(line.spacing) ? 0.12 * size : line.spacing;
      if (spread) {
        spacing = n > 1 ? (room - natural) / between : 0;
        if (spacing < 0)
          spacing = 0;
      }
      const double fixed = n > 1 ? spacing * between : 0;
      hs = natural > 0 ? std::min(1.0, (room - fixed) / natural) : 1;
      if (hs < spec.condenseLimit) {
        if (spec.fit == FitMode::Error || attempt == 2) {
          const double needed = (natural * spec.condenseLimit + fixed) / room * span;
          return Fail(what + " is too long for its span of " + Number(span) + "°: it needs " +
                      Number(needed) + "° with its letters narrowed to " + Number(spec.condenseLimit * 100) +
                      " %; give a wider span, smaller letters, or --fit shrink");
        }
        size *= hs / spec.condenseLimit;
        continue;
      }
      used = natural * hs + fixed;
      // The line's middle at the arc's middle.
      const double mid = LengthAtAngle(path, middle);
      from = bottom ? mid + used / 2 : mid - used / 2;
      break;
    }
    const EdgePath &path = *edge;
    const double k = size / unit;
    DesignRegion region;
    region.text = line.text;
    region.shown = Trimmed(line.text);
    region.kind = bottom ? "bottom" : line.place == LinePlace::Top ? "top" : "arc";
    region.number = number;
    double at = 0;
    double topEdge = baseline, footEdge = baseline;
    std::vector<double> angles;
    for (const ShapedGlyph &g : shaped.glyphs) {
      const double width = g.advance * k * hs;
      const double s = bottom ? from - (at + width / 2) : from + at + width / 2;
      DesignPoint t = DirectionAtLength(path, s);
      if (bottom)
        t = {-t.x, -t.y};
      const DesignPoint u{t.y, -t.x};
      const DesignPoint p = PointAtLength(path, s);
      const double half = g.advance / 2;
      const Affine m{
          t.x * k * hs, u.x * k, t.y * k * hs, u.y * k, p.x - t.x * half * k * hs, p.y - t.y * half * k * hs};
      const size_t before = region.quads.size();
      PlaceGlyph(g, m, "line", region);
      if (region.quads.size() > before) {
        region.characters.back() = line.text[g.character];
        Cell c = GlyphCell(*faces[g.face], g, main);
        if (layingWeight > 0) // widened as PlaceGlyph widened the quad
          c.y0 -= layingWeight / k, c.y1 += layingWeight / k;
        // Up is outwards for top lines, inwards for bottom ones.
        topEdge = bottom ? std::max(topEdge, baseline + c.y1 * k) : std::min(topEdge, baseline - c.y1 * k);
        footEdge = bottom ? std::min(footEdge, baseline + c.y0 * k) : std::max(footEdge, baseline - c.y0 * k);
        for (const DesignPoint &q : region.quads.back())
          angles.push_back(
              Wrap180(Polar({(q.x - px.origin.x) / px.scale, (q.y - px.origin.y) / px.scale}) - middle));
      }
      at += width + spacing;
    }
    lastInner = std::max(topEdge, footEdge);
    lettersEdge = std::max(lettersEdge, lastInner);
    if (region.quads.empty())
      return true; // only spaces: no region
    const auto [lo, hi] = std::minmax_element(angles.begin(), angles.end());
    region.frame.arc = true;
    region.frame.topInset = topEdge;
    region.frame.bottomInset = footEdge;
    region.frame.from = bottom ? middle + *hi : middle + *lo;
    region.frame.to = bottom ? middle + *lo : middle + *hi;
    region.frame.radius = path.total() / (2 * kPi);
    result.regions.push_back(std::move(region));
    result.regions.back().polygon = RegionPolygon(spec, result, result.regions.size() - 1, 0, &edges);
    return true;
  }

  // Half the width free about the middle between heights y0 and y1: inside
  // the borders and clear of the lines along arcs.
  double HalfRoom(double y0, double y1) const {
    const double inset = innerEdge + gap;
    double half = std::min(HalfWidthAt(spec.shape, inset, y0), HalfWidthAt(spec.shape, inset, y1));
    for (const DesignRegion &r : result.regions) {
      if (!r.frame.arc)
        continue;
      const std::vector<DesignPoint> &p = r.polygon;
      for (size_t i = 0; i < p.size(); ++i) {
        DesignPoint a = {(p[i].x - px.origin.x) / px.scale, (p[i].y - px.origin.y) / px.scale};
        DesignPoint b = {(p[(i + 1) % p.size()].x - px.origin.x) / px.scale,
                         (p[(i + 1) % p.size()].y - px.origin.y) / px.scale};
        // The part of the edge within the band.
        if (a.y > b.y)
          std::swap(a, b);
        if (b.y < y0 || a.y > y1)
          continue;
        const auto xAt = [&](double y) {
          return b.y > a.y ? a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y) : a.x;
        };
        const double xa = xAt(std::max(a.y, y0)), xb = xAt(std::min(b.y, y1));
        const double nearest = (xa < 0) != (xb < 0) ? 0 : std::min(std::abs(xa), std::abs(xb));
        half = std::min(half, nearest - gap);
      }
    }
    return std::max(half, 0.0);
  }

  // Straight text with its middle at (x, y): narrowed to maxWidth.
  bool Text(const DesignItem &item, int number, double y) {
    layingInk = item.ink, layingWeight = item.weight;
    const std::string what = "centre item " + std::to_string(number);
    ShapedText shaped;
    if (!Shape(item.text, what, shaped))
      return false;
    double size = IsAuto(item.size) ? 0.09 * MinSide(spec.shape) : item.size;
    if (!(size >= 1.0 / spec.pixelsPerMm))
      return Fail(what + ": the letter size " + Number(size) + " mm is below one pixel");
    double hs = 1, width = 0, k = 0;
    const double unit = SizeUnit(item.text);
    for (int attempt = 0; attempt < 3; ++attempt) {
      k = size / unit;
      double room = item.maxWidth;
      if (IsAuto(room)) {
        room = 2 * HalfRoom(y - size / 2, y + size / 2);
        if (!IsAuto(item.x) && item.align == Align::Centre)
          room -= 2 * std::abs(item.x);
      }
      const double natural = shaped.width * k;
      hs = natural > 0 && room > 0 ? std::min(1.0, room / natural) : room > 0 ? 1 : 0;
      if (hs < spec.condenseLimit) {
        if (spec.fit == FitMode::Error || attempt == 2 || room <= 0)
          return Fail(what + " is too wide for the room of " + Number(std::max(room, 0.0)) +
                      " mm at its place, even with its letters narrowed to " +
                      Number(spec.condenseLimit * 100) +
                      " %; give smaller letters or a shorter text, or --fit shrink");
        size *= hs / spec.condenseLimit;
        continue;
      }
      width = natural * hs;
      break;
    }
    const double x = IsAuto(item.x) ? 0 : item.x;
    double left = item.align == Align::Left ? x : item.align == Align::Right ? x - width : x - width / 2;
    const double baseline = y + size / 2;
    DesignRegion region;
    region.text = item.text;
    region.shown = Trimmed(item.text);
    region.kind = "text";
    region.number = number;
    double top = baseline, foot = baseline;
    for (const ShapedGlyph &g : shaped.glyphs) {
      const Affine m{k * hs, 0, 0, -k, left, baseline};
      const size_t before = region.quads.size();
      PlaceGlyph(g, m, "text", region);
      if (region.quads.size() > before) {
        region.characters.back() = item.text[g.character];
        for (const DesignPoint &q : region.quads.back()) {
          top = std::min(top, (q.y - px.origin.y) / px.scale);
          foot = std::max(foot, (q.y - px.origin.y) / px.scale);
        }
      }
      left += g.advance * k * hs;
    }
    if (region.quads.empty())
      return true;
    double x0 = (region.quads.front()[0].x - px.origin.x) / px.scale;
    double x1 = (region.quads.back()[1].x - px.origin.x) / px.scale;
    for (const auto &q : region.quads) {
      x0 = std::min({x0, (q[0].x - px.origin.x) / px.scale, (q[3].x - px.origin.x) / px.scale});
      x1 = std::max({x1, (q[1].x - px.origin.x) / px.scale, (q[2].x - px.origin.x) / px.scale});
    }
    region.frame.box[0] = px({x0, top});
    region.frame.box[1] = px({x1, top});
    region.frame.box[2] = px({x1, foot});
    region.frame.box[3] = px({x0, foot});
    result.regions.push_back(std::move(region));
    return true;
  }

  // A column of characters, top to bottom, with its middle at (x, y).
  bool Column(const DesignItem &item, int number, double x, double y, double height) {
    layingInk = item.ink, layingWeight = item.weight;
    const std::string what = "centre item " + std::to_string(number);
    const TypeFace &main = *faces[0];
    const double size = ColumnSize(item);
    const double k = size / main.unitsPerEm;
    DesignRegion region;
    region.text = item.text;
    region.shown = Trimmed(item.text);
    region.kind = "column";
    region.number = number;
    const std::u32string shown = item.text;
    const double pitch = height / static_cast<double>(std::max<size_t>(1, shown.size()));
    const double vs = std::min(1.0, pitch / size);
    // The em box's middle, a little above the middle of ascender and descender.
    const double emMiddle = (main.ascender + main.descender) / 2;
    for (size_t i = 0; i < shown.size(); ++i) {
      ShapedText shaped;
      if (!Shape(std::u32string(1, shown[i]), what, shaped))
        return false;
      if (shaped.glyphs.empty())
        continue;
      const ShapedGlyph g = shaped.glyphs.front();
      const double cy = y - height / 2 + pitch * (static_cast<double>(i) + 0.5);
      const Affine m{k, 0, 0, -k * vs, x - g.advance / 2 * k, cy + emMiddle * k * vs};
      const size_t before = region.quads.size();
      ShapedGlyph placed = g;
      placed.character = 0;
      PlaceGlyph(placed, m, "column", region);
      if (region.quads.size() > before)
        region.characters.back() = shown[i];
    }
    if (region.quads.empty())
      return true;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const auto &q : region.quads)
      for (const DesignPoint &p : q) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
    region.frame.box[0] = {x0, y0};
    region.frame.box[1] = {x1, y0};
    region.frame.box[2] = {x1, y1};
    region.frame.box[3] = {x0, y1};
    result.regions.push_back(std::move(region));
    return true;
  }

  double ColumnSize(const DesignItem &item) const {
    return IsAuto(item.size) ? 0.3 * MinSide(spec.shape) : item.size;
  }

  double ItemHeight(const DesignItem &item) const {
    const double minSide = MinSide(spec.shape);
    switch (item.kind) {
    case ItemKind::Text:
      return IsAuto(item.size) ? 0.09 * minSide : item.size;
    case ItemKind::Star:
      return IsAuto(item.size) ? 0.35 * minSide : item.size;
    case ItemKind::Emblem:
    case ItemKind::Picture:
      return IsAuto(item.size) ? 0.4 * minSide : item.size;
    case ItemKind::Column:
      return 0;
    }
    return 0;
  }

  // The emblem or the picture, traced, its proportions kept, in a box of
  // the item's size about (x, middle).
  bool Picture(const DesignItem &item, int number, double middle) {
    const std::string what = "centre item " + std::to_string(number);
    const bool isEmblem = item.kind == ItemKind::Emblem;
    const InkMask &mask = isEmblem ? Emblem() : spec.picture;
    if (mask.empty())
      return Fail(what + ": no picture for it; give one (--picture)");
    const double h = ItemHeight(item), w = IsAuto(item.maxWidth) ? h : item.maxWidth;
    const double k = std::min(w / mask.width, h / mask.height); // mm a mask pixel
    if (!(k * spec.pixelsPerMm * std::max(mask.width, mask.height) >= 1))
      return Fail(what + ": the box of " + Number(w) + " x " + Number(h) + " mm is below one pixel");
    const double x = IsAuto(item.x) ? 0 : item.x;
    const Affine m{k, 0, 0, k, x - k * mask.width / 2, middle - k * mask.height / 2};
    DesignOutline traced = TraceInkMask(mask, true);
    if (!traced.empty())
      result.elements.push_back(
          {isEmblem ? "emblem" : "picture", Transformed(traced, px.After(m)), item.ink});
    return true;
  }

  const InkMask &Emblem() {
    static const InkMask emblem = EmblemMask();
    return emblem;
  }

  bool Centre() {
    // Columns: side by side, the first on the right, each as tall as the
    // room inside at its place.
    std::vector<size_t> columns;
    for (size_t i = 0; i < spec.centre.size(); ++i)
      if (spec.centre[i].kind == ItemKind::Column)
        columns.push_back(i);
    if (!columns.empty()) {
      double total = 0;
      for (size_t i : columns)
        total += ColumnSize(spec.centre[i]);
      total += gap * static_cast<double>(columns.size() - 1);
      double right = total / 2;
      const double inset = std::max(innerEdge, lettersEdge) + gap;
      for (size_t i : columns) {
        const DesignItem &item = spec.centre[i];
        const double size = ColumnSize(item);
        const double x = IsAuto(item.x) ? right - size / 2 : item.x;
        right -= size + gap;
        // The room from top to bottom at the column's outer side.
        double half = 0;
        const double side = std::abs(x) + size / 2;
        for (double yy = 0; yy < spec.shape.height; yy += 0.05)
          if (HalfWidthAt(spec.shape, inset, yy) >= side)
            half = yy;
          else
            break;
        const double y = IsAuto(item.y) ? 0 : item.y;
        if (half <= 0)
          return Fail("centre item " + std::to_string(i + 1) + ": the column has no room inside the border");
        if (!Column(item, static_cast<int>(i + 1), x, y, 2 * half - 2 * std::abs(y)))
          return false;
      }
    }
    // The rest stacked about the centre, those with a place of their own
    // where they say.
    double stack = 0;
    int stacked = 0;
    for (const DesignItem &item : spec.centre)
      if (item.kind != ItemKind::Column && IsAuto(item.y)) {
        stack += ItemHeight(item);
        ++stacked;
      }
    // Between items: room for descenders and accents, as a share of the
    // larger of the two.
    double itemGap = 1.5 * gap;
    for (const DesignItem &item : spec.centre)
      if (item.kind == ItemKind::Text && IsAuto(item.y))
        itemGap = std::max(itemGap, 0.45 * ItemHeight(item));
    stack += itemGap * std::max(0, stacked - 1);
    double y = -stack / 2;
    for (size_t i = 0; i < spec.centre.size(); ++i) {
      const DesignItem &item = spec.centre[i];
      if (item.kind == ItemKind::Column)
        continue;
      const double h = ItemHeight(item);
      double middle = item.y;
      if (IsAuto(middle)) {
        middle = y + h / 2;
        y += h + itemGap;
      }
      if (item.kind == ItemKind::Star) {
        if (!(h >= 1.0 / spec.pixelsPerMm))
          return Fail("centre item " + std::to_string(i + 1) + ": the star's size " + Number(h) +
                      " mm is below one pixel");
        const DesignPoint c{IsAuto(item.x) ? 0 : item.x, middle};
        // A star's points reach past its middle's box: centre it by its circle.
        result.elements.push_back(
            {"star", Transformed(StarOutline(c, h, item.points, item.outlined ? 0.06 * h : 0), px.After({})),
             item.ink});
      } else if (item.kind == ItemKind::Emblem || item.kind == ItemKind::Picture) {
        if (!Picture(item, static_cast<int>(i + 1), middle))
          return false;
      } else if (!Text(item, static_cast<int>(i + 1), middle)) {
        return false;
      }
    }
    return true;
  }
};

} // namespace

namespace {
DesignResult Refused(std::string error) {
  DesignResult result;
  result.error = std::move(error);
  return result;
}
} // namespace

std::vector<SealBorder> ClassicBorders(bool doubleFrame, int clockwiseLines, double diameterMm) {
  const SealGeometry g = ClassicGeometry(doubleFrame, std::clamp(clockwiseLines, 0, 5));
  // A ring of radius r is the pixels from r - 1/2 to r + 1/2 out; a band
  // of rings one pixel apart, one border.
  const double mm = diameterMm / g.outerDiameter, outer = g.outerDiameter / 2;
  std::vector<SealBorder> borders;
  for (const RingBand &band : g.bands) {
    const double from = band.radii.front() + 0.5, to = band.radii.back() - 0.5;
    borders.push_back({std::max(0.0, (outer - from) * mm), (from - to) * mm, BorderStyle::Solid, {}});
  }
  return borders;
}

DesignResult LayOutDesign(const DesignSpec &spec, std::span<TypeFace *const> faces, EdgeCache *edges) {
  DesignResult result;
  EdgeCache own;
  own.most = 0; // for this layout alone, however many
  EdgeCache &sampled = edges ? *edges : own;
  const SealShape &shape = spec.shape;
  const double h = shape.kind == ShapeKind::Circle ? shape.width : shape.height;
  if (!(shape.width > 0) || !(h > 0))
    return Refused("shape: the size must be above 0 mm");
  if (shape.kind == ShapeKind::Rectangle && !(shape.cornerRadius >= 0))
    return Refused("shape: the corner radius must not be below 0 mm");
  const double s = spec.pixelsPerMm;
  const double w = std::round(shape.width * s) + 2, hh = std::round(h * s) + 2;
  if (!(w >= kMinDesignPixels && hh >= kMinDesignPixels && w <= kMaxDesignPixels && hh <= kMaxDesignPixels))
    return Refused("size: " + std::to_string(static_cast<long long>(w)) + " x " +
                   std::to_string(static_cast<long long>(hh)) + " pixels is not within " +
                   std::to_string(kMinDesignPixels) + ".." + std::to_string(kMaxDesignPixels) +
                   " pixels a side; choose another resolution (--dpi) or size");
  if (faces.empty() && (!spec.lines.empty() || !spec.centre.empty()))
    return Refused("font: no font for the text");
  result.width = static_cast<int>(w);
  result.height = static_cast<int>(hh);
  SealShape real = shape;
  if (shape.kind == ShapeKind::Circle)
    real.height = shape.width;
  DesignSpec fitted = spec;
  fitted.shape = real;
  const DesignPoint centre = ShapeCentre(real);
  Layout layout{fitted, faces, result, sampled, {s, {1 + centre.x * s, 1 + centre.y * s}}, 0, 0, 0, 0, {}, 0};
  result.centre = layout.px({0, 0});
  const double minSide = MinSide(real);
  layout.gap = IsAuto(spec.gap) ? 0.015 * minSide : spec.gap;
  if (spec.frame != 0 && shape.kind != ShapeKind::Circle)
    return Refused("frame: the classic frame is round; give the shape circle, or borders of its own");
  std::vector<SealBorder> borders = spec.borders;
  if (spec.frame != 0 && shape.kind == ShapeKind::Circle)
    borders = ClassicBorders(
        spec.frame == 2,
        static_cast<int>(std::count_if(spec.lines.begin(), spec.lines.end(),
                                       [](const DesignLine &l) { return l.place == LinePlace::Top; })),
        shape.width);
  if (borders.empty())
    borders.push_back({0, std::max(0.6, 0.028 * minSide), BorderStyle::Solid, {}});
  for (size_t i = 0; i < borders.size(); ++i) {
    const SealBorder &b = borders[i];
    if (!(b.width > 0) || !(b.inset >= 0))
      return Refused("border " + std::to_string(i + 1) +
                     ": the width must be above 0 mm and the inset not below 0");
    if (!(b.width * s >= 0.5))
      return Refused("border " + std::to_string(i + 1) + ": the width " + Number(b.width) +
                     " mm is below half a pixel at this resolution");
    layout.innerEdge = std::max(layout.innerEdge, b.inset + b.width);
    DesignOutline o = BorderOutline(real, b);
    if (o.empty())
      return Refused("border " + std::to_string(i + 1) + ": at an inset of " + Number(b.inset) +
                     " mm nothing is left of the shape");
    result.elements.push_back({"border", Transformed(o, layout.px.After({})), b.ink});
  }
  bool hasBottom = false;
  for (const DesignLine &line : spec.lines)
    hasBottom = hasBottom || line.place == LinePlace::Bottom;
  // The lines start inside the frame: the borders from the edge inwards,
  // each beginning within a millimetre of the one before it; borders
  // further in are rings inside the lines.
  double frame = 0;
  {
    std::vector<SealBorder> sorted = borders;
    std::sort(sorted.begin(), sorted.end(),
              [](const SealBorder &a, const SealBorder &b) { return a.inset < b.inset; });
    for (const SealBorder &b : sorted)
      if (b.inset <= frame + 1.0)
        frame = std::max(frame, b.inset + b.width);
  }
  double topOuter = frame + layout.gap, bottomOuter = topOuter;
  // In the classic frame the top lines lie where the classic drawing lays
  // them: line g's letters in the band of 44 pixels out from its circle.
  const SealGeometry classic = ClassicGeometry(spec.frame == 2, 0);
  const double classicMm = shape.width / classic.outerDiameter;
  size_t topLines = 0;
  for (size_t i = 0; i < spec.lines.size(); ++i) {
    DesignLine line = spec.lines[i];
    const bool bottom = line.place == LinePlace::Bottom;
    if (spec.frame != 0 && line.place == LinePlace::Top && topLines < classic.lineRadii.size()) {
      const double circle = classic.lineRadii[topLines++];
      if (IsAuto(line.inset))
        line.inset = (classic.outerDiameter / 2 - circle - 44) * classicMm;
      if (IsAuto(line.size))
        line.size = 36 * classicMm;
    }
    double &cursor = bottom ? bottomOuter : topOuter;
    const double outer = IsAuto(line.inset) ? cursor : line.inset;
    const double size = IsAuto(line.size) ? 0.085 * minSide : line.size;
    layout.lastInner = outer + size;
    if (!layout.Line(line, static_cast<int>(i + 1), outer, hasBottom))
      return result;
    // The gap, and room for the polygons' chords and margins between lines.
    cursor = layout.lastInner + layout.gap + 0.2 * size;
  }
  if (!layout.Centre())
    return result;
  result.ok = true;
  for (size_t i = 0; i < result.regions.size(); ++i)
    if (!result.regions[i].frame.arc)
      result.regions[i].polygon = RegionPolygon(fitted, result, i, 0, &sampled);
  return result;
}

bool RasteriseDesign(const DesignResult &result, Coverage &coverage) {
  Rasteriser r;
  if (!OpenRasteriser(r))
    return false;
  coverage.width = result.width;
  coverage.height = result.height;
  coverage.pixels.assign(static_cast<size_t>(result.width) * static_cast<size_t>(result.height), 0);
  for (const DesignElement &e : result.elements)
    FillOutline(r, e.outline, coverage);
  return true;
}

std::vector<DesignPoint> RegionPolygon(const DesignSpec &spec, const DesignResult &result, size_t index,
                                       int n, EdgeCache *edges) {
  const DesignRegion &region = result.regions[index];
  const RegionFrame &f = region.frame;
  const bool fixed = n > 0;
  const auto contains = [&](const std::vector<DesignPoint> &polygon) {
    for (const auto &q : region.quads)
      for (const DesignPoint &p : q)
        if (!Inside(polygon, p))
          return false;
    return true;
  };
  if (!f.arc) {
    // A box half a pixel round the cells: the top edge left to right, the
    // bottom edge back.
    const int half = std::max(2, (fixed ? n : 4) / 2);
    const double x0 = f.box[0].x - 0.5, x1 = f.box[1].x + 0.5, y0 = f.box[0].y - 0.5, y1 = f.box[3].y + 0.5;
    std::vector<DesignPoint> polygon;
    for (int i = 0; i < half; ++i)
      polygon.push_back({x0 + (x1 - x0) * i / (half - 1), y0});
    for (int i = half - 1; i >= 0; --i)
      polygon.push_back({x0 + (x1 - x0) * i / (half - 1), y1});
    return polygon;
  }
  const double s = spec.pixelsPerMm;
  const DesignPoint origin = result.centre;
  const double scale = std::abs(f.topInset - f.bottomInset);
  const bool topOutside = f.topInset < f.bottomInset; // the letters' tops outwards
  // The edges at each inset tried, sampled once (held here while in use).
  EdgeCache own;
  own.most = 0;
  EdgeCache &cache = edges ? *edges : own;
  std::vector<std::shared_ptr<const EdgePath>> held;
  const auto Sampled = [&](double inset) -> const EdgePath & {
    held.push_back(CachedEdge(cache, spec.shape, inset));
    return *held.back();
  };
  const auto build = [&](int count, double margin) {
    const int half = count / 2;
    const double widen = margin / f.radius * 180 / kPi * (f.to >= f.from ? 1 : -1);
    const double a = f.from - widen, b = f.to + widen;
    // Chords cut inside the outer edge's curve: the margin goes outwards
    // only, so that lines stacked inside each other stay apart.
    // (The inner edge half a pixel clear of the cells.)
    const double clear = 0.5 / s;
    const double top = f.topInset - (topOutside ? margin : -clear);
    const double foot = f.bottomInset - (topOutside ? -clear : margin);
    const EdgePath &topPath = Sampled(top), &footPath = Sampled(foot);
    std::vector<DesignPoint> polygon;
    const auto at = [&](const EdgePath &path, double angle) {
      const DesignPoint p = PointAtLength(path, LengthAtAngle(path, angle));
      return DesignPoint{origin.x + p.x * s, origin.y + p.y * s};
    };
    for (int i = 0; i < half; ++i)
      polygon.push_back(at(topPath, a + (b - a) * i / (half - 1)));
    for (int i = half - 1; i >= 0; --i)
      polygon.push_back(at(footPath, a + (b - a) * i / (half - 1)));
    return polygon;
  };
  if (fixed) {
    for (double margin = 0;; margin += 0.02 * scale) {
      std::vector<DesignPoint> polygon = build(n, margin);
      if (contains(polygon) || margin > 2 * scale)
        return polygon;
    }
  }
  // As few points as keep the cells inside with a margin of at most a
  // sixth of the line's height, and whose edges on the inner side cut
  // inwards by no more than an eighth of it (a line inside this one stays
  // clear).
  const auto shallow = [&](const std::vector<DesignPoint> &polygon) {
    const size_t half = polygon.size() / 2;
    const size_t inner = topOutside ? half : 0; // the first point of the inner side
    const double foot = topOutside ? f.bottomInset : f.topInset;
    const EdgePath &path = Sampled(foot);
    for (size_t i = inner; i + 1 < inner + half; ++i) {
      const DesignPoint a = polygon[i], b = polygon[i + 1];
      const DesignPoint mid{((a.x + b.x) / 2 - origin.x) / s, ((a.y + b.y) / 2 - origin.y) / s};
      const DesignPoint curve = PointAtLength(path, LengthAtAngle(path, Polar(mid)));
      if (PortableHypot(curve.x - mid.x, curve.y - mid.y) > scale / 8)
        return false;
    }
    return true;
  };
  for (int count = 4; count <= 64; count += 2)
    for (double margin = 0; margin <= scale / 6; margin += 0.02 * scale) {
      std::vector<DesignPoint> polygon = build(count, margin);
      if (!shallow(polygon))
        break;
      if (contains(polygon))
        return polygon;
    }
  return RegionPolygon(spec, result, index, 64, edges);
}

} // namespace zolvo
