#include "engine/encode_svg.h"

#include <algorithm>
#include <cstdio>

#include "engine/decimal.h"
#include "engine/trace.h"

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

std::string PngImage(const Canvas &canvas, const Rgb &ink, bool opaqueWhite) {
  ImageLook look;
  look.ink = ink;
  look.transparentPaper = !opaqueWhite;
  look.paper = kWhite;
  return "<image width=\"768\" height=\"768\" style=\"image-rendering:pixelated\" "
         "href=\"data:image/png;base64," +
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

} // namespace

void DescribeSvg(const SealRequest &request, const SealLayout &layout, const Canvas &composed,
                 const Canvas *worn, const std::function<const CellOutline *(char32_t)> &outlineOf,
                 SvgParts &parts) {
  SvgSeal &seal = parts.seal;
  seal = SvgSeal{};
  for (const RingBand &band : layout.rings)
    for (const int r : band.radii)
      seal.ringRadii.push_back(r);
  for (const GlyphPlacement &g : layout.glyphs) {
    if (g.drawing == GlyphDrawing::Dot) {
      seal.dots.push_back(g.ink);
    } else if (g.drawing == GlyphDrawing::Glyph) {
      if (const CellOutline *outline = outlineOf(g.c))
        seal.glyphs.push_back({g.cell, outline, g.group != LineGroup::Centre});
    }
  }
  // The same seal with only what is drawn as vectors: the rings, the dots
  // and the glyphs with outlines (the others as code 0, which has no glyph).
  SealRequest vectors = request;
  for (auto *group : {&vectors.clockwise, &vectors.counterClockwise, &vectors.centre}) {
    const bool arc = group != &vectors.centre;
    for (std::u32string &line : *group)
      for (char32_t &c : line)
        if (!(arc && c == U'*' && !request.secondStar) && !outlineOf(c))
          c = 0;
  }
  if (vectors.centreKind != CentreKind::Text)
    vectors.centreKind = CentreKind::None;
  auto drawn = std::make_unique<Canvas>();
  ComposeSeal(vectors, *drawn);
  parts.traced = InkLacking(composed, *drawn);
  seal.traced = parts.traced.get();
  if (worn) {
    parts.knockedOut = InkLacking(composed, *worn);
    parts.addedInk = InkLacking(*worn, composed);
    seal.knockedOut = parts.knockedOut.get();
    seal.addedInk = parts.addedInk.get();
  }
}

std::string EncodeSvg(const SvgSeal &seal, const ImageLook &look, double millimetresPerPixel) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ";
  if (millimetresPerPixel > 0) {
    const std::string side = Number(kCanvasSize * millimetresPerPixel) + "mm";
    svg += "width=\"" + side + "\" height=\"" + side + "\" ";
  } else {
    svg += "width=\"768\" height=\"768\" ";
  }
  svg += "viewBox=\"0 0 768 768\">\n";
  // One path a distinct outline, placed by its glyphs.
  std::string defs, uses;
  std::vector<const CellOutline *> shapes;
  for (const SvgGlyph &g : seal.glyphs) {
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
      uses += "<use xlink:href=\"#g" + std::to_string(id) + "\" transform=\"" + Matrix(g.cell, shifts[k]) +
              "\"/>\n";
  }
  if (seal.knockedOut)
    defs += "<mask id=\"worn\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"768\" height=\"768\">\n" +
            PngImage(*seal.knockedOut, Rgb{0, 0, 0}, true) + "</mask>\n";
  if (!defs.empty())
    svg += "<defs>\n" + defs + "</defs>\n";
  if (!look.transparentPaper)
    svg += "<rect width=\"768\" height=\"768\" fill=\"" + Colour(look.paper) + "\"/>\n";
  const std::string ink = Colour(look.ink);
  svg += "<g fill=\"" + ink + "\"" + (seal.knockedOut ? " mask=\"url(#worn)\"" : "") + ">\n";
  // Ring r covers, in each pixel column, the rows the circle of radius r
  // about (384, 384) crosses in it: a one-pixel stroke about the canvas point
  // (384, 384), whose pixel rows end half a pixel lower in the image. Rings
  // side by side are one stroke as wide as the band.
  std::vector<int> radii = seal.ringRadii;
  std::sort(radii.begin(), radii.end());
  radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
  if (!radii.empty()) {
    svg += "<g fill=\"none\" stroke=\"" + ink + "\">\n";
    for (size_t i = 0; i < radii.size();) {
      size_t j = i;
      while (j + 1 < radii.size() && radii[j + 1] == radii[j] + 1)
        ++j;
      svg += "<circle cx=\"384\" cy=\"383.5\" r=\"" + Number((radii[i] + radii[j]) / 2.0) +
             "\" stroke-width=\"" + std::to_string(radii[j] - radii[i] + 1) + "\"/>\n";
      i = j + 1;
    }
    svg += "</g>\n";
  }
  // A dot is the rings of radius 1..10 about its point: a disc of 10.5.
  for (const PixelBox &b : seal.dots)
    svg += "<circle cx=\"" + Number(b.left + 10) + "\" cy=\"" + Number(b.bottom - 10.5) + "\" r=\"10.5\"/>\n";
  svg += uses;
  if (seal.traced) {
    const std::string traced = TraceCanvasInk(*seal.traced);
    if (!traced.empty())
      svg += "<path fill-rule=\"evenodd\" d=\"" + traced + "\"/>\n";
  }
  svg += "</g>\n";
  if (seal.addedInk)
    svg += PngImage(*seal.addedInk, look.ink, false);
  svg += "</svg>\n";
  return svg;
}

} // namespace zolvo
