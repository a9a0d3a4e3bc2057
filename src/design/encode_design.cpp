#include "design/encode_design.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "formats/encode_pdf.h"
#include "formats/png_memory.h"

namespace zolvo {

namespace {

std::array<Rgb, 256> MixedPalette(const DesignLook &look) {
  std::array<Rgb, 256> palette{};
  const auto mix = [](uint8_t paper, uint8_t ink, int a) {
    return static_cast<uint8_t>((paper * (255 - a) + ink * a + 127) / 255);
  };
  for (int i = 0; i < 256; ++i)
    palette[static_cast<size_t>(i)] = {mix(look.paper.red, look.ink.red, i),
                                       mix(look.paper.green, look.ink.green, i),
                                       mix(look.paper.blue, look.ink.blue, i)};
  return palette;
}

std::string Hex(Rgb c) {
  char b[8];
  std::snprintf(b, sizeof b, "#%02X%02X%02X", c.red, c.green, c.blue);
  return b;
}

std::string Coordinate(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  std::string s = b;
  while (s.back() == '0')
    s.pop_back();
  if (s.back() == '.')
    s.pop_back();
  return s == "-0" ? "0" : s;
}

void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> EncodeDesignPng(const Coverage &coverage, const DesignLook &look) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png)
    return out;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, AppendPngBytes, NoPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(coverage.width), static_cast<png_uint_32>(coverage.height),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  png_byte alpha[256];
  const std::array<Rgb, 256> mixed = MixedPalette(look);
  for (int i = 0; i < 256; ++i) {
    const Rgb c = look.transparentPaper ? look.ink : mixed[static_cast<size_t>(i)];
    palette[i] = {c.red, c.green, c.blue};
    alpha[i] = static_cast<png_byte>(i);
  }
  png_set_PLTE(png, info, palette, 256);
  if (look.transparentPaper)
    png_set_tRNS(png, info, alpha, 256, nullptr);
  if (look.pixelsPerMm > 0) {
    const auto ppm = static_cast<png_uint_32>(std::lround(look.pixelsPerMm * 1000));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  }
  png_set_compression_level(png, 6);
  // Rows of coverage are mostly runs of paper and of full ink: run-length
  // matching finds them at a fraction of the time.
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  for (int y = 0; y < coverage.height; ++y)
    png_write_row(png, coverage.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(coverage.width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodeDesignBmp(const Coverage &coverage, const DesignLook &look) {
  const size_t w = static_cast<size_t>(coverage.width), h = static_cast<size_t>(coverage.height);
  const size_t stride = (w + 3) / 4 * 4, header = 14 + 40 + 1024;
  std::vector<uint8_t> b(header + stride * h, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(header));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  Put32(b, 22, static_cast<uint32_t>(h));
  b[26] = 1, b[28] = 8;
  Put32(b, 34, static_cast<uint32_t>(stride * h));
  const uint32_t ppm = look.pixelsPerMm > 0 ? static_cast<uint32_t>(std::lround(look.pixelsPerMm * 1000)) : 0;
  Put32(b, 38, ppm);
  Put32(b, 42, ppm);
  Put32(b, 46, 256);
  const std::array<Rgb, 256> palette = MixedPalette(look);
  for (size_t i = 0; i < 256; ++i) {
    b[54 + 4 * i] = palette[i].blue;
    b[55 + 4 * i] = palette[i].green;
    b[56 + 4 * i] = palette[i].red;
  }
  for (size_t y = 0; y < h; ++y)
    std::memcpy(&b[header + (h - 1 - y) * stride], coverage.pixels.data() + y * w, w);
  return b;
}

bool HasOwnInks(const DesignResult &result) {
  for (const DesignElement &e : result.elements)
    if (e.ink)
      return true;
  return false;
}

bool StartColourRows(const DesignResult &result, const Coverage &coverage, const Rgba &ink, ColourRows &out,
                     size_t bandBytes) {
  out = {};
  out.result = &result;
  out.coverage = &coverage;
  // The elements by ink, each ink in the order it first comes, and the
  // rows each reaches (a pixel either side).
  out.group.resize(result.elements.size());
  out.reach.resize(result.elements.size());
  for (size_t i = 0; i < result.elements.size(); ++i) {
    const Rgba c = result.elements[i].ink.value_or(ink);
    size_t g = 0;
    while (g < out.inks.size() && !(out.inks[g] == c))
      ++g;
    if (g == out.inks.size())
      out.inks.push_back(c);
    out.group[i] = g;
    const std::vector<DesignPoint> &points = result.elements[i].outline.points;
    double y0 = 0, y1 = -1;
    if (!points.empty()) {
      y0 = y1 = points[0].y;
      for (const DesignPoint &q : points)
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    // Far-off or broken points: the element is drawn in every band.
    out.reach[i] = std::isfinite(y0) && std::isfinite(y1) && std::abs(y0) < 1e9 && std::abs(y1) < 1e9
                       ? std::pair<long, long>{static_cast<long>(std::floor(y0)) - 1,
                                               static_cast<long>(std::ceil(y1)) + 1}
                       : std::pair<long, long>{LONG_MIN, LONG_MAX};
  }
  const size_t w = static_cast<size_t>(std::max(coverage.width, 1));
  out.rows = static_cast<int>(
      std::clamp<size_t>(bandBytes / w, 1, static_cast<size_t>(std::max(coverage.height, 1))));
  out.bands.resize(out.inks.size());
  for (Coverage &band : out.bands) {
    band.width = coverage.width;
    band.height = out.rows;
  }
  out.top = -1; // no band drawn yet
  return OpenRasteriser(out.rasteriser);
}

bool ColourRow(ColourRows &rows, int y, uint8_t *rgba) {
  const Coverage &coverage = *rows.coverage;
  const size_t w = static_cast<size_t>(coverage.width);
  if (rows.top < 0 || y < rows.top || y >= rows.top + rows.rows) {
    // The band holding row y, each ink's parts drawn into it in order.
    const int top = y / rows.rows * rows.rows;
    const int height = std::min(rows.rows, coverage.height - top);
    for (Coverage &band : rows.bands) {
      band.height = height;
      band.pixels.assign(w * static_cast<size_t>(height), 0);
    }
    for (size_t i = 0; i < rows.result->elements.size(); ++i)
      if (rows.reach[i].second >= top && rows.reach[i].first < static_cast<long>(top) + height)
        FillOutline(rows.rasteriser, rows.result->elements[i].outline, rows.bands[rows.group[i]], top);
    rows.top = top;
  }
  const size_t at = static_cast<size_t>(y - rows.top) * w;
  const uint8_t *seal = coverage.pixels.data() + static_cast<size_t>(y) * w;
  std::memset(rgba, 0, 4 * w);
  for (size_t x = 0; x < w; ++x) {
    double red = 0, green = 0, blue = 0, alpha = 0, covered = 0;
    for (size_t g = 0; g < rows.inks.size(); ++g) {
      const double a = rows.bands[g].pixels[at + x] / 255.0;
      if (a == 0)
        continue;
      red = rows.inks[g].red * a + red * (1 - a);
      green = rows.inks[g].green * a + green * (1 - a);
      blue = rows.inks[g].blue * a + blue * (1 - a);
      alpha = rows.inks[g].alpha * a + alpha * (1 - a);
      covered = a + covered * (1 - a);
    }
    if (covered == 0 || seal[x] == 0)
      continue;
    uint8_t *o = rgba + 4 * x;
    o[0] = static_cast<uint8_t>(std::round(red / covered));
    o[1] = static_cast<uint8_t>(std::round(green / covered));
    o[2] = static_cast<uint8_t>(std::round(blue / covered));
    o[3] = static_cast<uint8_t>(std::round(seal[x] * (alpha / covered) / 255));
  }
  return true;
}

std::vector<uint8_t> ColourDesign(const DesignResult &result, const Coverage &coverage, const Rgba &ink) {
  std::vector<uint8_t> out;
  ColourRows rows;
  const size_t w = static_cast<size_t>(coverage.width), h = static_cast<size_t>(coverage.height);
  if (!StartColourRows(result, coverage, ink, rows, std::max<size_t>(w * h, 1)))
    return out;
  out.assign(4 * w * h, 0);
  for (size_t y = 0; y < h; ++y)
    ColourRow(rows, static_cast<int>(y), out.data() + 4 * w * y);
  return out;
}

bool DesignInks(const DesignResult &result, int width, int height, const Rgba &ink, DesignInkPlane &out) {
  out = {};
  std::vector<size_t> group(result.elements.size());
  for (size_t i = 0; i < result.elements.size(); ++i) {
    const Rgba c = result.elements[i].ink.value_or(ink);
    size_t g = 0;
    while (g < out.inks.size() && !(out.inks[g] == c))
      ++g;
    if (g == out.inks.size()) {
      if (g == 256) {
        group[i] = 0;
        continue;
      }
      out.inks.push_back(c);
    }
    group[i] = g;
  }
  if (out.inks.empty())
    out.inks.push_back(ink);
  const size_t w = static_cast<size_t>(std::max(width, 0)), h = static_cast<size_t>(std::max(height, 0));
  const size_t n = w * h;
  out.index.assign(n, 0);
  if (out.inks.size() == 1 || n == 0)
    return true;
  Rasteriser r;
  if (!OpenRasteriser(r))
    return false;
  // Each ink's parts filled in turn into one layer; the most covering ink kept.
  Coverage layer{width, height, std::vector<uint8_t>(n)};
  std::vector<uint8_t> most(n, 0);
  for (size_t g = 0; g < out.inks.size(); ++g) {
    if (g > 0)
      std::fill(layer.pixels.begin(), layer.pixels.end(), uint8_t{0});
    for (size_t i = 0; i < result.elements.size(); ++i)
      if (group[i] == g)
        FillOutline(r, result.elements[i].outline, layer);
    for (size_t p = 0; p < n; ++p)
      if (const uint8_t v = layer.pixels[p]; v > 0 && v >= most[p]) {
        most[p] = v;
        out.index[p] = static_cast<uint8_t>(g);
      }
  }
  // The uncovered pixels: the ink of the nearest covered one, by a chamfer
  // distance (3 a step across, 4 a step aslant) swept down and back up.
  std::vector<uint16_t> distance(n);
  for (size_t p = 0; p < n; ++p)
    distance[p] = most[p] > 0 ? 0 : 0xFFFF;
  const auto reach = [&](size_t p, size_t q, unsigned step) {
    const unsigned d = distance[q] + step;
    if (d < distance[p]) {
      distance[p] = static_cast<uint16_t>(d);
      out.index[p] = out.index[q];
    }
  };
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      const size_t p = y * w + x;
      if (x > 0)
        reach(p, p - 1, 3);
      if (y > 0) {
        reach(p, p - w, 3);
        if (x > 0)
          reach(p, p - w - 1, 4);
        if (x + 1 < w)
          reach(p, p - w + 1, 4);
      }
    }
  for (size_t y = h; y-- > 0;)
    for (size_t x = w; x-- > 0;) {
      const size_t p = y * w + x;
      if (x + 1 < w)
        reach(p, p + 1, 3);
      if (y + 1 < h) {
        reach(p, p + w, 3);
        if (x + 1 < w)
          reach(p, p + w + 1, 4);
        if (x > 0)
          reach(p, p + w - 1, 4);
      }
    }
  return true;
}

namespace {
// A pixel of ink with alpha laid over the paper.
Rgb OverPaper(const uint8_t *rgba, const Rgb &paper) {
  const auto mix = [&](uint8_t ink, uint8_t under) {
    return static_cast<uint8_t>((under * (255 - rgba[3]) + ink * rgba[3] + 127) / 255);
  };
  return {mix(rgba[0], paper.red), mix(rgba[1], paper.green), mix(rgba[2], paper.blue)};
}

// The rows of a whole RGBA image.
std::function<const uint8_t *(int)> RowsOfImage(std::span<const uint8_t> rgba, int width) {
  const size_t bytes = static_cast<size_t>(width) * 4;
  return [rgba, bytes](int y) { return rgba.data() + static_cast<size_t>(y) * bytes; };
}

// The rows of a seal in several inks, each coloured into line when asked
// for (valid until the next).
std::function<const uint8_t *(int)> RowsColoured(ColourRows &rows, std::vector<uint8_t> &line) {
  line.resize(static_cast<size_t>(rows.coverage->width) * 4);
  return [&rows, &line](int y) {
    ColourRow(rows, y, line.data());
    return static_cast<const uint8_t *>(line.data());
  };
}
} // namespace

std::vector<uint8_t> EncodeDesignColourPng(int width, int height, std::span<const uint8_t> rgba,
                                           const DesignLook &look) {
  return EncodeDesignColourPng(width, height, RowsOfImage(rgba, width), look);
}

std::vector<uint8_t> EncodeDesignColourPng(ColourRows &rows, const DesignLook &look) {
  std::vector<uint8_t> line;
  return EncodeDesignColourPng(rows.coverage->width, rows.coverage->height, RowsColoured(rows, line), look);
}

std::vector<uint8_t> EncodeDesignColourPng(int width, int height,
                                           const std::function<const uint8_t *(int)> &rowAt,
                                           const DesignLook &look) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png)
    return out;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, AppendPngBytes, NoPngFlush);
  const bool alpha = look.transparentPaper;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (look.pixelsPerMm > 0) {
    const auto ppm = static_cast<png_uint_32>(std::lround(look.pixelsPerMm * 1000));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  }
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  const size_t w = static_cast<size_t>(width);
  std::vector<uint8_t> row(w * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t *line = rowAt(y);
    if (alpha) {
      png_write_row(png, line);
      continue;
    }
    for (size_t x = 0; x < w; ++x) {
      const Rgb c = OverPaper(line + 4 * x, look.paper);
      row[3 * x] = c.red, row[3 * x + 1] = c.green, row[3 * x + 2] = c.blue;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodeDesignColourBmp(int width, int height, std::span<const uint8_t> rgba,
                                           const DesignLook &look) {
  return EncodeDesignColourBmp(width, height, RowsOfImage(rgba, width), look);
}

std::vector<uint8_t> EncodeDesignColourBmp(ColourRows &rows, const DesignLook &look) {
  std::vector<uint8_t> line;
  return EncodeDesignColourBmp(rows.coverage->width, rows.coverage->height, RowsColoured(rows, line), look);
}

std::vector<uint8_t> EncodeDesignColourBmp(int width, int height,
                                           const std::function<const uint8_t *(int)> &rowAt,
                                           const DesignLook &look) {
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  const size_t stride = (3 * w + 3) / 4 * 4, header = 14 + 40;
  std::vector<uint8_t> b(header + stride * h, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(header));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  Put32(b, 22, static_cast<uint32_t>(h));
  b[26] = 1, b[28] = 24;
  Put32(b, 34, static_cast<uint32_t>(stride * h));
  const uint32_t ppm = look.pixelsPerMm > 0 ? static_cast<uint32_t>(std::lround(look.pixelsPerMm * 1000)) : 0;
  Put32(b, 38, ppm);
  Put32(b, 42, ppm);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t *line = rowAt(static_cast<int>(y));
    for (size_t x = 0; x < w; ++x) {
      const Rgb c = OverPaper(line + 4 * x, look.paper);
      uint8_t *p = &b[header + (h - 1 - y) * stride + 3 * x];
      p[0] = c.blue, p[1] = c.green, p[2] = c.red;
    }
  }
  return b;
}

std::string EncodeDesignSvg(const DesignResult &result, const DesignLook &look) {
  const double mm = look.pixelsPerMm > 0 ? look.pixelsPerMm : 1;
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      Coordinate(result.width / mm) + "mm\" height=\"" + Coordinate(result.height / mm) +
      "mm\" viewBox=\"0 0 " + std::to_string(result.width) + " " + std::to_string(result.height) + "\">\n";
  if (!look.transparentPaper)
    s += "<rect width=\"100%\" height=\"100%\" fill=\"" + Hex(look.paper) + "\"/>\n";
  s += "<g fill=\"" + Hex(look.ink) + "\" fill-rule=\"nonzero\">\n";
  std::string kind;
  for (const DesignElement &e : result.elements) {
    std::string d;
    size_t p = 0;
    const auto pt = [&](const DesignPoint &q) { return Coordinate(q.x) + " " + Coordinate(q.y); };
    for (PathVerb verb : e.outline.verbs) {
      switch (verb) {
      case PathVerb::Move:
        d += "M" + pt(e.outline.points[p++]);
        break;
      case PathVerb::Line:
        d += "L" + pt(e.outline.points[p++]);
        break;
      case PathVerb::Quad:
        d += "Q" + pt(e.outline.points[p]) + " " + pt(e.outline.points[p + 1]);
        p += 2;
        break;
      case PathVerb::Cubic:
        d += "C" + pt(e.outline.points[p]) + " " + pt(e.outline.points[p + 1]) + " " +
             pt(e.outline.points[p + 2]);
        p += 3;
        break;
      case PathVerb::Close:
        d += "Z";
        break;
      }
    }
    std::string fill;
    if (e.ink) {
      fill = " fill=\"" + Hex({e.ink->red, e.ink->green, e.ink->blue}) + "\"";
      if (e.ink->alpha != 255)
        fill += " fill-opacity=\"" + Coordinate(e.ink->alpha / 255.0) + "\"";
    }
    s += "<path class=\"" + e.kind + "\"" + fill + " d=\"" + d + "\"/>\n";
  }
  s += "</g>\n</svg>\n";
  return s;
}

std::vector<uint8_t> EncodeDesignPdf(const DesignResult &result, const DesignLook &look) {
  PdfDrawing drawing;
  drawing.width = result.width;
  drawing.height = result.height;
  drawing.pixelsPerMm = look.pixelsPerMm;
  drawing.ink = look.ink;
  drawing.transparentPaper = look.transparentPaper;
  drawing.paper = look.paper;
  for (const DesignElement &e : result.elements) {
    PdfOutline outline{e.outline.verbs, e.outline.points, {}};
    if (e.ink)
      outline.ink = PdfInk{{e.ink->red, e.ink->green, e.ink->blue}, e.ink->alpha};
    drawing.outlines.push_back(outline);
  }
  return EncodePdf(drawing);
}

RgbImage FlatDesign(const Coverage &coverage, const DesignLook &look) {
  DesignLook flat = look;
  if (flat.transparentPaper)
    flat.paper = kWhite;
  const std::array<Rgb, 256> palette = MixedPalette(flat);
  RgbImage image;
  image.width = coverage.width;
  image.height = coverage.height;
  image.pixels.resize(coverage.pixels.size() * 3);
  for (size_t i = 0; i < coverage.pixels.size(); ++i) {
    const Rgb c = palette[coverage.pixels[i]];
    image.pixels[3 * i] = c.red, image.pixels[3 * i + 1] = c.green, image.pixels[3 * i + 2] = c.blue;
  }
  return image;
}

std::vector<uint8_t> DesignRgba(const Coverage &coverage, const DesignLook &look) {
  // The four bytes of each coverage level, looked up: the page asks for
  // these pixels at every key.
  const std::array<Rgb, 256> palette = MixedPalette(look);
  std::array<std::array<uint8_t, 4>, 256> levels;
  for (int v = 0; v < 256; ++v) {
    const Rgb c = look.transparentPaper ? look.ink : palette[v];
    levels[v] = {c.red, c.green, c.blue, static_cast<uint8_t>(look.transparentPaper ? v : 255)};
  }
  std::vector<uint8_t> rgba(coverage.pixels.size() * 4);
  uint8_t *out = rgba.data();
  for (const uint8_t v : coverage.pixels) {
    std::memcpy(out, levels[v].data(), 4);
    out += 4;
  }
  return rgba;
}

} // namespace zolvo
