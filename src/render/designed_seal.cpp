#include "render/designed_seal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "dataset/labels.h"
#include "design/design_truth.h"
#include "design/encode_design.h"
#include "design/ink_mask.h"
#include "engine/exit_codes.h"
#include "engine/quote.h"
#include "engine/utf8.h"
#include "formats/encode_jpeg.h"
#include "formats/encode_png_rgb.h"
#include "realism/coverage_effects.h"
#include "render/realism_spec.h"
#include "spec/messages.h"
#include "spec/spec_json.h"
#include "truth/effect_records.h"

namespace zolvo {

namespace {

using Json = nlohmann::ordered_json;

double Hundredths(double v) { return std::round(v * 100) / 100; }
double Thousandths(double v) {
  const double r = std::round(v * 1000) / 1000;
  return r == 0 ? 0 : r;
}

Json PlacedPoint(const Placement &placement, const Json &point) {
  const ImagePoint p = PlacePoint(placement, {point[0].get<double>(), point[1].get<double>()});
  return {Hundredths(p.x), Hundredths(p.y)};
}

// The box round a glyph's outline (its points, control points among them),
// whole pixels within the image.
PixelBox OutlineBox(const DesignOutline &outline, int width, int height) {
  if (outline.points.empty())
    return {};
  double x0 = outline.points[0].x, x1 = x0, y0 = outline.points[0].y, y1 = y0;
  for (const DesignPoint &p : outline.points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {std::clamp(static_cast<int>(std::floor(x0)), 0, width),
          std::clamp(static_cast<int>(std::floor(y0)), 0, height),
          std::clamp(static_cast<int>(std::ceil(x1)), 0, width),
          std::clamp(static_cast<int>(std::ceil(y1)), 0, height)};
}

std::string Text8(const std::u32string &text) {
  std::string s;
  for (char32_t c : text)
    s += Utf8(c);
  return s;
}

// The pixels at least half ink: each byte's top bit, eight bytes a step,
// added up in the bytes of a 64-bit word for up to 255 steps at a time.
long InkedPixels(const std::vector<uint8_t> &pixels) {
  constexpr uint64_t kLowBits = 0x0101010101010101u;
  const uint8_t *p = pixels.data();
  const size_t words = pixels.size() / 8;
  long count = 0;
  for (size_t at = 0; at < words;) {
    const size_t end = std::min(words, at + 255);
    uint64_t sums = 0;
    for (; at < end; ++at) {
      uint64_t w;
      std::memcpy(&w, p + at * 8, 8);
      sums += (w >> 7) & kLowBits;
    }
    // The eight byte sums (255 at most) added in pairs, then the four.
    const uint64_t pairs = (sums & 0x00ff00ff00ff00ffu) + ((sums >> 8) & 0x00ff00ff00ff00ffu);
    count += static_cast<long>((pairs * 0x0001000100010001u) >> 48);
  }
  for (size_t i = words * 8; i < pixels.size(); ++i)
    count += p[i] >> 7;
  return count;
}

} // namespace

DesignFailure MakeDesigned(const SealSpec &options, const DesignFields &design, const DesignInputs &in,
                           bool raster, const DesignPhotoRequest &photo, DesignedSeal &out) {
  out.spec =
      MakeDesignSpec(design, in.clockwise, in.counterClockwise, in.centre, options.dpi, options.diameterMm);
  if (in.picture) {
    // The picture for the centre's picture items (one at the top of the
    // centre when the design names none), sampled down to the seal's pixels.
    const double side = std::max(out.spec.shape.width, out.spec.shape.height) * out.spec.pixelsPerMm;
    const int most = static_cast<int>(std::clamp(std::ceil(side), 16.0, 2048.0));
    std::string error;
    if (!DecodeInkMask(*in.picture, options.threshold, options.invert, most, out.spec.picture, error))
      return {kExitDataError, error, true};
    if (std::none_of(out.spec.centre.begin(), out.spec.centre.end(),
                     [](const DesignItem &item) { return item.kind == ItemKind::Picture; })) {
      DesignItem item;
      item.kind = ItemKind::Picture;
      out.spec.centre.insert(out.spec.centre.begin(), item);
    }
  }
  out.result = LayOutDesign(out.spec, in.faces, in.edges);
  if (!out.result.ok)
    return {kExitDataError, Format(Tr("design: %s"), out.result.error.c_str())};
  if (!raster && !photo.wanted)
    return {};
  if (!RasteriseDesign(out.result, out.coverage))
    return {kExitSoftware, Tr("out of memory while encoding the image")};
  out.inkBefore = InkedPixels(out.coverage.pixels);
  // Worn by nothing, the drawn pixels are the worn ones: taken over rather
  // than copied, so a large seal is held once.
  if (options.effects.empty())
    out.worn = GreyImage{out.coverage.width, out.coverage.height, std::move(out.coverage.pixels)};
  else
    out.worn = GreyImage{out.coverage.width, out.coverage.height, out.coverage.pixels};
  const uint32_t seed = options.seed.value_or(0);
  if (!options.effects.empty()) {
    RandomSource random;
    SeedRandom(random, seed);
    for (const EffectRun &run : options.effects) {
      EffectRecord record{run, seed, {}};
      ApplyEffectToCoverage(out.worn, random, run, &record.walked);
      out.effects.push_back(std::move(record));
    }
  }
  out.inkAfter = options.effects.empty() ? out.inkBefore : InkedPixels(out.worn.pixels);
  if (!photo.wanted)
    return {};
  // What the realistic run follows: each glyph's ink and its line.
  // The drawn pixels are lent as the worn ones, or (worn apart) handed on.
  SealCoverage seal;
  seal.wornAt = &out.worn;
  if (options.effects.empty())
    seal.drawnAt = &out.worn;
  else
    seal.drawn = GreyImage{out.coverage.width, out.coverage.height, std::move(out.coverage.pixels)};
  for (size_t i = 0; i < out.result.regions.size(); ++i) {
    const DesignRegion &r = out.result.regions[i];
    for (size_t element : r.outlines)
      if (element < out.result.elements.size())
        seal.glyphs.push_back(
            {OutlineBox(out.result.elements[element].outline, out.coverage.width, out.coverage.height), i});
    SealCoverage::Line line;
    line.text = Text8(r.shown);
    const std::vector<DesignPoint> polygon =
        design.polygonPoints > 0 ? RegionPolygon(out.spec, out.result, i, design.polygonPoints, in.edges)
                                 : r.polygon;
    for (const DesignPoint &p : polygon)
      line.polygon.push_back({p.x, p.y});
    line.curved = r.kind == "top" || r.kind == "bottom" || r.kind == "arc";
    seal.lines.push_back(std::move(line));
  }
  // Parts in inks of their own keep them on the page (all in one, the
  // seal is in that one).
  Rgb ink = options.ink;
  if (HasOwnInks(out.result)) {
    DesignInkPlane plane;
    if (!DesignInks(out.result, out.coverage.width, out.coverage.height,
                    {options.ink.red, options.ink.green, options.ink.blue, options.inkAlpha}, plane))
      return {kExitSoftware, Tr("out of memory while encoding the image")};
    for (const Rgba &c : plane.inks)
      seal.inks.inks.push_back({c.red, c.green, c.blue});
    if (seal.inks.inks.size() > 1) {
      seal.inks.index = std::move(plane.index);
    } else {
      ink = seal.inks.inks[0];
      seal.inks.inks.clear();
    }
  }
  out.photo = std::make_unique<RealisticRun>();
  MakeRealisticRun(*out.photo, seal, ink, options.background.value_or(kWhite), photo.settings,
                   options.realism, seed, photo.paper, options.illegibleBelow, photo.page);
  if (!out.photo->ok)
    return {kExitSoftware, Format(Tr("%s: the realistic impression could not be made: %s"),
                                  QuoteFileName(options.output).c_str(), out.photo->error.c_str())};
  return {};
}

std::string DesignedTruth(const SealSpec &options, const DesignFields &design, const DesignedSeal &made) {
  Json doc = Json::parse(DesignTruthJson(made.spec, made.result, options.output == "-" ? "" : options.output,
                                         design.polygonPoints, made.inkBefore));
  if (!options.effects.empty()) {
    doc["effects"] = EffectRecords(made.effects, [&](int x, int y) {
      const ImagePoint p = CoveragePointOfCanvas(made.worn, x + 0.5, y + 0.5);
      return Json{Hundredths(p.x), Hundredths(p.y)};
    });
    doc["ink_pixels_after_effects"] = made.inkAfter;
  }
  if (made.photo) {
    const RealisticRun &run = *made.photo;
    const Placement &placement = run.seal.placement;
    doc["image"]["width"] = run.seal.image.width;
    doc["image"]["height"] = run.seal.image.height;
    doc["image"]["centre"] = PlacedPoint(placement, doc["image"]["centre"]);
    size_t glyph = 0;
    for (size_t i = 0; i < doc["lines"].size(); ++i) {
      Json &line = doc["lines"][i];
      for (Json &p : line["polygon"])
        p = PlacedPoint(placement, p);
      if (i < run.truth.lineSurvival.size()) {
        line["ink_survival"] = Thousandths(run.truth.lineSurvival[i]);
        line["legible"] = static_cast<bool>(run.truth.lineLegible[i]);
      }
      const DesignRegion &region = made.result.regions[i];
      for (size_t q = 0; q < line["glyphs"].size(); ++q) {
        Json &g = line["glyphs"][q];
        for (Json &p : g["quad"])
          p = PlacedPoint(placement, p);
        if (q < region.outlines.size() && region.outlines[q] < made.result.elements.size() &&
            glyph < run.truth.glyphSurvival.size())
          g["ink_survival"] = Thousandths(run.truth.glyphSurvival[glyph++]);
      }
    }
    // A box's corners placed, and the box round them.
    for (Json &item : doc["items"]) {
      const Json &b = item["box"];
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (const Json &corner :
           {Json{b[0][0], b[0][1]}, Json{b[1][0], b[0][1]}, Json{b[1][0], b[1][1]}, Json{b[0][0], b[1][1]}}) {
        const Json p = PlacedPoint(placement, corner);
        x0 = std::min(x0, p[0].get<double>()), x1 = std::max(x1, p[0].get<double>());
        y0 = std::min(y0, p[1].get<double>()), y1 = std::max(y1, p[1].get<double>());
      }
      item["box"] = {{x0, y0}, {x1, y1}};
    }
    doc["realism"] = Json::parse(RealismRecordJson(run.truth));
  }
  if (!options.dataset)
    doc["spec"] = SpecJson(options);
  return doc.dump(2) + "\n";
}

std::vector<uint8_t> EncodeDesigned(const SealSpec &options, DesignedSeal &made, ImageFormat format,
                                    std::string &error) {
  DesignLook look;
  look.ink = options.ink;
  look.transparentPaper = !options.background;
  if (options.background)
    look.paper = *options.background;
  look.pixelsPerMm = made.spec.pixelsPerMm;
  const uint32_t pixelsPerMetre = static_cast<uint32_t>(std::lround(made.spec.pixelsPerMm * 1000));
  std::vector<uint8_t> bytes;
  if (made.photo) {
    const RgbImage &image = made.photo->seal.image;
    if (format == ImageFormat::Jpeg) {
      if (!EncodeJpeg(image, options.jpegQuality, bytes, error, pixelsPerMetre))
        bytes.clear();
    } else {
      bytes = EncodeRgbPng(image, PngCompressionOf(options), pixelsPerMetre);
    }
    return bytes;
  }
  // The worn pixels lent to the encoders rather than copied (a large
  // seal's image is held once), and taken back after them.
  Coverage lent{made.worn.width, made.worn.height, std::move(made.worn.pixels)};
  struct GiveBack {
    Coverage &lent;
    GreyImage &worn;
    ~GiveBack() { worn.pixels = std::move(lent.pixels); }
  } giveBack{lent, made.worn};
  // Parts in inks of their own: the pixels in colour, made row by row as
  // the encoder writes them.
  const bool colour =
      (format == ImageFormat::Png || format == ImageFormat::Jpeg || format == ImageFormat::Bmp) &&
      HasOwnInks(made.result);
  ColourRows rows;
  if (colour &&
      !StartColourRows(made.result, lent,
                       {options.ink.red, options.ink.green, options.ink.blue, options.inkAlpha}, rows))
    return {};
  switch (format) {
  case ImageFormat::Png:
  case ImageFormat::Jpeg:
    return colour ? EncodeDesignColourPng(rows, look) : EncodeDesignPng(lent, look);
  case ImageFormat::Bmp:
    return colour ? EncodeDesignColourBmp(rows, look) : EncodeDesignBmp(lent, look);
  case ImageFormat::Svg: {
    const std::string svg = EncodeDesignSvg(made.result, look);
    return {svg.begin(), svg.end()};
  }
  case ImageFormat::Pdf:
    return EncodeDesignPdf(made.result, look);
  }
  return bytes;
}

std::string DesignedLabelLine(const SealSpec &options, const DesignFields &design, const DesignedSeal &made,
                              const std::string &image) {
  if (made.photo) {
    LabeledImage labeled{image, made.photo->seal.image.width, made.photo->seal.image.height, {}};
    for (const TextRegion &region : made.photo->regions)
      if (region.legible || options.illegible != "drop")
        labeled.regions.push_back(region);
    return PaddleDetLine(labeled);
  }
  return DesignLabelLine(made.spec, made.result, image, design.polygonPoints);
}

std::vector<uint8_t> RgbaOfRgb(const RgbImage &image) {
  std::vector<uint8_t> rgba(image.pixels.size() / 3 * 4);
  for (size_t i = 0, j = 0; i < image.pixels.size(); i += 3, j += 4) {
    rgba[j] = image.pixels[i], rgba[j + 1] = image.pixels[i + 1];
    rgba[j + 2] = image.pixels[i + 2], rgba[j + 3] = 255;
  }
  return rgba;
}

std::vector<uint8_t> DesignedRgba(const SealSpec &options, const DesignedSeal &made) {
  if (made.photo)
    return RgbaOfRgb(made.photo->seal.image);
  DesignLook look;
  look.ink = options.ink;
  look.transparentPaper = !options.background;
  if (options.background)
    look.paper = *options.background;
  const Coverage worn{made.worn.width, made.worn.height, made.worn.pixels};
  if (!HasOwnInks(made.result))
    return DesignRgba(worn, look);
  // Parts in inks of their own: their colours, laid over the paper.
  std::vector<uint8_t> rgba = ColourDesign(
      made.result, worn, {options.ink.red, options.ink.green, options.ink.blue, options.inkAlpha});
  if (options.background)
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      const unsigned a = rgba[i + 3];
      const uint8_t paper[3] = {options.background->red, options.background->green, options.background->blue};
      for (int k = 0; k < 3; ++k)
        rgba[i + k] = static_cast<uint8_t>((paper[k] * (255 - a) + rgba[i + k] * a + 127) / 255);
      rgba[i + 3] = 255;
    }
  return rgba;
}

int DesignedWidth(const DesignedSeal &made) {
  return made.photo ? made.photo->seal.image.width : made.result.width;
}

int DesignedHeight(const DesignedSeal &made) {
  return made.photo ? made.photo->seal.image.height : made.result.height;
}

} // namespace zolvo
