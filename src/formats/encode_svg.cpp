#include "formats/encode_svg.h"

#include <algorithm>
#include <cstdio>

#include "formats/decimal.h"
#include "formats/trace.h"

namespace zolvo {
namespace {

std::string Number(double v, int decimals = 3) {
  std::string s = FixedDecimal(v, decimals);
  // Trailing zeros (and a trailing point) say nothing.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0')
      s.pop_back();
    if (s.back() == '.')
      s.pop_back();
  }
  if (s == "-0")
    s = "0";
  return s;
}

std::string Colour(const Rgb &c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.red, c.green, c.blue);
  return buffer;
}

std::string Base64(const std::vector<uint8_t> &bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == bytes.size()) {
    const uint32_t v = uint32_t{bytes[i]} << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// The outline's path data in cell coordinates.
std::string CellPathData(const CellOutline &outline) {
  std::string d;
  size_t p = 0;
  auto point = [&](const PathPoint &q) { d += Number(q.x) + " " + Number(q.y) + " "; };
  for (const PathVerb verb : outline.verbs) {
    switch (verb) {
    case PathVerb::Move:
      d += "M";
      point(outline.points[p++]);
      break;
    case PathVerb::Line:
      d += "L";
      point(outline.points[p++]);
      break;
    case PathVerb::Quad:
      d += "Q";
      point(outline.points[p++]);
      point(outline.points[p++]);
      break;
    case PathVerb::Cubic:
      d += "C";
      point(outline.points[p++]);
      point(outline.points[p++]);
      point(outline.points[p++]);
      break;
    case PathVerb::Close:
      if (!d.empty() && d.back() == ' ')
        d.pop_back();
      d += "Z";
      break;
    }
  }
  return d;
}

std::string Matrix(const CellMapping &m, double shiftX) {
  return "matrix(" + Number(m.xx, 6) + " " + Number(m.yx, 6) + " " + Number(m.xy, 6) + " " + Number(m.yy, 6) +
         " " + Number(m.dx + shiftX) + " " + Number(m.dy) + ")";
}

std::string PngImage(const Canvas &canvas, const Rgb &ink, bool opaqueWhite, const char *id) {
  const std::string side = std::to_string(kCanvasSize);
  ImageLook look;
  look.ink = ink;
  look.transparentPaper = !opaqueWhite;
  look.paper = kWhite;
  return std::string("<image id=\"") + id + "\" width=\"" + side + "\" height=\"" + side +
         "\" style=\"image-rendering:pixelated\" "
         "xlink:href=\"data:image/png;base64," +
         Base64(EncodePng(canvas, look)) + "\"/>\n";
}

// The ink of a that b lacks.
std::unique_ptr<Canvas> InkLacking(const Canvas &a, const Canvas &b) {
  auto out = std::make_unique<Canvas>();
  for (size_t i = 0; i < out->upper.size(); ++i) {
    out->upper[i] = static_cast<uint8_t>(a.upper[i] & ~b.upper[i]);
    out->lower[i] = static_cast<uint8_t>(a.lower[i] & ~b.lower[i]);
  }
  return out;
}

// The ink a and b share.
std::unique_ptr<Canvas> InkOfBoth(const Canvas &a, const Canvas &b) {
  auto out = std::make_unique<Canvas>();
  for (size_t i = 0; i < out->upper.size(); ++i) {
    out->upper[i] = static_cast<uint8_t>(a.upper[i] & b.upper[i]);
    out->lower[i] = static_cast<uint8_t>(a.lower[i] & b.lower[i]);
  }
  return out;
}

bool NoInk(const Canvas &c) {
  const auto zero = [](uint8_t b) { return b == 0; };
  return std::all_of(c.upper.begin(), c.upper.end(), zero) &&
         std::all_of(c.lower.begin(), c.lower.end(), zero);
}

const char *RingId(RingKind kind) {
  switch (kind) {
  case RingKind::Frame:
    return "frame";
  case RingKind::OuterFrame:
    return "outer-frame";
  case RingKind::InnerFrame:
    return "inner-frame";
  case RingKind::Inner:
    return "inner-ring";
  }
  return "ring";
}

std::string LineId(LineGroup group, int number) {
  const char *name = group == LineGroup::Clockwise          ? "cw"
                     : group == LineGroup::CounterClockwise ? "ccw"
                                                            : "centre";
  return std::string("line-") + name + "-" + std::to_string(number);
}

// The group's elements, and those of the groups within it; outlines are
// defined once in defs (as "g0", "g1", ... in the order first used).
void EncodeGroup(const SvgSeal &seal, const SvgGroup &group, const std::string &ink,
                 std::vector<const CellOutline *> &shapes, std::string &defs, std::string &svg) {
  svg += "<g id=\"" + group.id + "\"";
  if (!group.ringRadii.empty())
    svg += " fill=\"none\" stroke=\"" + ink + "\"";
  svg += ">\n";
  // Ring r covers, in each pixel column, the rows the circle of radius r
  // about the canvas centre crosses in it: a one-pixel stroke about that
  // point, whose pixel rows end half a pixel lower in the image (the
  // centre in image coordinates). Rings side by side are one stroke as wide
  // as the band.
  std::vector<int> radii = group.ringRadii;
  std::sort(radii.begin(), radii.end());
  radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
  for (size_t i = 0; i < radii.size();) {
    size_t j = i;
    while (j + 1 < radii.size() && radii[j + 1] == radii[j] + 1)
      ++j;
    svg += "<circle cx=\"" + Number(seal.centre.x) + "\" cy=\"" + Number(seal.centre.y) + "\" r=\"" +
           Number((radii[i] + radii[j]) / 2.0) + "\" stroke-width=\"" +
           std::to_string(radii[j] - radii[i] + 1) + "\"/>\n";
    i = j + 1;
  }
  // A dot is the rings of radius 1..10 about its point: a disc of 10.5.
  for (const PixelBox &b : group.dots)
    svg += "<circle cx=\"" + Number(b.left + 10) + "\" cy=\"" + Number(b.bottom - 10.5) + "\" r=\"10.5\"/>\n";
  for (const SvgGlyph &g : group.glyphs) {
    if (!g.outline || g.outline->verbs.empty())
      continue;
    size_t id = 0;
    while (id < shapes.size() && shapes[id] != g.outline)
      ++id;
    if (id == shapes.size()) {
      shapes.push_back(g.outline);
      defs += "<path id=\"g" + std::to_string(id) + "\" d=\"" + CellPathData(*g.outline) + "\"/>\n";
    }
    // A glyph pixel round the circle is set at its place and one pixel to the
    // right: the outline twice, half a pixel either side of the middle.
    const double shifts[2] = {g.doubled ? -0.5 : 0.0, 0.5};
    for (int k = 0; k < (g.doubled ? 2 : 1); ++k)
      svg += "<use xlink:href=\"#g" + std::to_string(id) + "\" transform=\"" + Matrix(g.cell, shifts[k]) +
             "\"/>\n";
  }
  if (group.traced) {
    const std::string traced = TraceCanvasInk(*group.traced);
    if (!traced.empty())
      svg += "<path fill-rule=\"evenodd\" d=\"" + traced + "\"/>\n";
  }
  for (const SvgGroup &inner : group.groups)
    EncodeGroup(seal, inner, ink, shapes, defs, svg);
  svg += "</g>\n";
}

} // namespace

void DescribeSvg(const SealRequest &request, const SealLayout &layout, const Canvas &composed,
                 const Canvas *worn, const std::function<const CellOutline *(char32_t)> &outlineOf,
                 SvgParts &parts) {
  SvgSeal &seal = parts.seal;
  seal = SvgSeal{};
  seal.size = layout.geometry.canvasSize;
  seal.centre = layout.centre;
  parts.traced.clear();
  // Drawn as a vector: a dot for "*" round the circle, and every glyph with
  // an outline.
  const auto vector = [&](char32_t c, bool arc) {
    return (arc && c == U'*' && !request.secondStar) || outlineOf(c);
  };
  // The seal with only some of its characters (the others as code 0, which
  // has no glyph, so that each keeps its place) and the centre's emblem or
  // picture only when asked for.
  const auto compose = [&](const std::function<bool(LineGroup, int, char32_t)> &keep, bool centre) {
    SealRequest only = request;
    const LineGroup groups[3] = {LineGroup::Clockwise, LineGroup::CounterClockwise, LineGroup::Centre};
    std::vector<std::u32string> *lines[3] = {&only.clockwise, &only.counterClockwise, &only.centre};
    for (int k = 0; k < 3; ++k)
      for (size_t i = 0; i < lines[k]->size(); ++i)
        for (char32_t &c : (*lines[k])[i])
          if (!keep(groups[k], static_cast<int>(i) + 1, c))
            c = 0;
    if (only.centreKind != CentreKind::Text && !centre)
      only.centreKind = CentreKind::None;
    auto canvas = std::make_unique<Canvas>();
    ComposeSeal(only, *canvas);
    return canvas;
  };
  // What is not drawn as vectors is traced, line by line.
  const std::unique_ptr<Canvas> drawn =
      compose([&](LineGroup g, int, char32_t c) { return vector(c, g != LineGroup::Centre); }, false);
  const std::unique_ptr<Canvas> traced = InkLacking(composed, *drawn);
  auto untold = std::make_unique<Canvas>(*traced); // traced ink no group has taken yet
  const auto tracedOf = [&](const std::function<bool(LineGroup, int, char32_t)> &keep,
                            bool centre) -> const Canvas * {
    std::unique_ptr<Canvas> own = InkOfBoth(*traced, *compose(keep, centre));
    if (NoInk(*own))
      return nullptr;
    untold = InkLacking(*untold, *own);
    parts.traced.push_back(std::move(own));
    return parts.traced.back().get();
  };
  const auto lineGroup = [&](const LineLayout &line) {
    SvgGroup group;
    group.id = LineId(line.group, line.number);
    for (const GlyphPlacement &g : layout.glyphs) {
      if (g.group != line.group || g.line != line.number)
        continue;
      if (g.drawing == GlyphDrawing::Dot) {
        group.dots.push_back(g.ink);
      } else if (g.drawing == GlyphDrawing::Glyph) {
        if (const CellOutline *outline = outlineOf(g.c))
          group.glyphs.push_back({g.cell, outline, g.group != LineGroup::Centre});
      }
    }
    group.traced = tracedOf(
        [&](LineGroup g, int number, char32_t c) {
          return g == line.group && number == line.number && !vector(c, g != LineGroup::Centre);
        },
        false);
    return group;
  };

  for (const RingBand &band : layout.rings)
    seal.groups.push_back({RingId(band.kind), band.radii, {}, {}, nullptr, {}});
  SvgGroup centre;
  centre.id = "centre";
  if (request.centreKind == CentreKind::Emblem || request.centreKind == CentreKind::Picture)
    centre.traced = tracedOf([](LineGroup, int, char32_t) { return false; }, true);
  for (const LineLayout &line : layout.lines)
    if (line.group == LineGroup::Centre)
      centre.groups.push_back(lineGroup(line));
  std::vector<SvgGroup> arcLines;
  for (const LineGroup g : {LineGroup::Clockwise, LineGroup::CounterClockwise})
    for (const LineLayout &line : layout.lines)
      if (line.group == g)
        arcLines.push_back(lineGroup(line));
  // Ink of no line (none is expected) stays with the centre.
  if (!NoInk(*untold)) {
    if (centre.traced)
      for (size_t i = 0; i < untold->upper.size(); ++i) {
        untold->upper[i] |= centre.traced->upper[i];
        untold->lower[i] |= centre.traced->lower[i];
      }
    parts.traced.push_back(std::move(untold));
    centre.traced = parts.traced.back().get();
  }
  if (centre.traced || !centre.groups.empty())
    seal.groups.push_back(std::move(centre));
  for (SvgGroup &line : arcLines)
    seal.groups.push_back(std::move(line));
  if (worn) {
    parts.knockedOut = InkLacking(composed, *worn);
    parts.addedInk = InkLacking(*worn, composed);
    seal.knockedOut = parts.knockedOut.get();
    seal.addedInk = parts.addedInk.get();
  }
}

std::string EncodeSvg(const SvgSeal &seal, const ImageLook &look, double millimetresPerPixel) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "version=\"1.1\" ";
  const std::string size = std::to_string(seal.size);
  if (millimetresPerPixel > 0) {
    const std::string side = Number(seal.size * millimetresPerPixel) + "mm";
    svg += "width=\"" + side + "\" height=\"" + side + "\" ";
  } else {
    svg += "width=\"" + size + "\" height=\"" + size + "\" ";
  }
  svg += "viewBox=\"0 0 " + size + " " + size + "\">\n";
  const std::string ink = Colour(look.ink);
  std::string defs, body;
  std::vector<const CellOutline *> shapes;
  for (const SvgGroup &group : seal.groups)
    EncodeGroup(seal, group, ink, shapes, defs, body);
  if (seal.knockedOut)
    defs += "<mask id=\"worn\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" + size +
            "\" height=\"" + size + "\">\n" + PngImage(*seal.knockedOut, Rgb{0, 0, 0}, true, "knocked-out") +
            "</mask>\n";
  if (!defs.empty())
    svg += "<defs>\n" + defs + "</defs>\n";
  if (!look.transparentPaper && look.paperAlpha > 0)
    svg += "<rect id=\"paper\" width=\"" + size + "\" height=\"" + size + "\" fill=\"" + Colour(look.paper) +
           "\"" + (look.paperAlpha < 255 ? " fill-opacity=\"" + Number(look.paperAlpha / 255.0) + "\"" : "") +
           "/>\n";
  // An ink not opaque is laid on as a whole: where its shapes overlap it is
  // no darker.
  const bool seeThrough = look.inkAlpha < 255;
  if (seeThrough)
    svg += "<g opacity=\"" + Number(look.inkAlpha / 255.0) + "\">\n";
  svg += "<g id=\"seal\" fill=\"" + ink + "\"" + (seal.knockedOut ? " mask=\"url(#worn)\"" : "") + ">\n";
  svg += body;
  svg += "</g>\n";
  if (seal.addedInk)
    svg += PngImage(*seal.addedInk, look.ink, false, "added-ink");
  if (seeThrough)
    svg += "</g>\n";
  svg += "</svg>\n";
  return svg;
}

} // namespace zolvo
