#include "render/render.h"

#include <utility>

#include "dataset/realistic_seal.h"
#include "engine/random.h"
#include "formats/encode_svg.h"
#include "truth/ground_truth.h"

namespace zolvo {
namespace {

uint32_t PixelsPerMetre(const RenderRequest &request, const SealGeometry &geometry) {
  if (request.dpi)
    return PixelsPerMetreForDpi(*request.dpi);
  if (request.diameterMm)
    return PixelsPerMetreForDiameter(geometry, *request.diameterMm);
  return 0;
}

// A vector image's millimetres per pixel: from the resolution or the outer
// diameter as given, 0 for none.
double MillimetresPerPixel(const RenderRequest &request, const SealGeometry &geometry) {
  if (request.dpi)
    return 25.4 / *request.dpi;
  if (request.diameterMm)
    return *request.diameterMm / geometry.outerDiameter;
  return 0;
}

} // namespace

Artefacts RenderSeal(const RenderRequest &request, const Resources &resources) {
  Artefacts out;
  SealRequest seal = request.seal;
  seal.emblem = resources.emblem;
  if (seal.centreKind == CentreKind::Picture) {
    out.picture = PreparePicture(resources.picture, request.pictureThreshold, request.pictureInvert);
    seal.picture = out.picture.bmp;
    if (out.picture.problem != PictureProblem::None)
      out.failure = RenderFailure::Picture;
  }
  std::unordered_map<char32_t, GlyphCell> cells;
  if (resources.font) {
    std::vector<std::u32string> all = seal.clockwise;
    all.insert(all.end(), seal.counterClockwise.begin(), seal.counterClockwise.end());
    all.insert(all.end(), seal.centre.begin(), seal.centre.end());
    seal.glyphs = GlyphsFor(*resources.font, all, cells);
  }

  const bool vector = request.format && request.format->vector;
  const bool describe = request.groundTruth || request.label || vector || request.realism;
  SealLayout layout;
  out.canvas = std::make_unique<Canvas>();
  ClearCanvas(*out.canvas);
  const ComposeResult composed =
      ComposeSeal(seal, *out.canvas, request.progress, describe ? &layout : nullptr);
  out.geometry = composed.geometry;
  out.pictureStatus = composed.picture;
  if (out.failure != RenderFailure::None)
    return out;
  if (!composed.complete) {
    out.failure = RenderFailure::NegativeWidth;
    return out;
  }
  out.overruns = CentreLinesOverrunning(seal, composed.geometry);

  GroundTruth truth;
  truth.layout = &layout;
  truth.centre = seal.centreKind;
  truth.imageFile = request.groundTruthImageName;
  truth.spec = request.groundTruthSpec;
  truth.codePage866 = !resources.font || !resources.font->outline;
  if (request.groundTruth)
    truth.inkBefore = truth.inkAfter = CountInk(*out.canvas);
  // A vector image carries what the effects changed as pixels beside the
  // seal as composed.
  std::unique_ptr<Canvas> unworn;
  if (!request.effects.empty() || request.realism) {
    if (vector || request.realism)
      unworn = std::make_unique<Canvas>(*out.canvas);
  }
  if (!request.effects.empty()) {
    RandomSource random;
    SeedRandom(random, request.seed);
    const size_t n = request.effects.size();
    for (size_t i = 0; i < n; ++i) {
      EffectRecord record{request.effects[i], request.seed, {}};
      ApplyEffect(*out.canvas, random, request.effects[i],
                  request.effectProgress
                      ? ProgressFn([&](Stage, int percent) { request.effectProgress(i, n, percent); })
                      : ProgressFn(),
                  request.groundTruth ? &record.walked : nullptr);
      if (request.groundTruth)
        truth.effects.push_back(std::move(record));
    }
    if (request.groundTruth)
      truth.inkAfter = CountInk(*out.canvas);
  }

  out.look = request.look;
  out.look.pixelsPerMetre = PixelsPerMetre(request, composed.geometry);
  // A realistic impression: the seal as drawn and as worn, laid on its
  // paper; the ground truth placed with it.
  RealisticRun run;
  if (request.realism) {
    const RealismRequest &r = *request.realism;
    MakeRealisticRun(run, *unworn, *out.canvas, layout, truth.codePage866, out.look.ink, r.paperColour,
                     r.settings, r.level, request.seed, r.paper, r.illegibleBelow, r.page);
    if (!run.ok) {
      out.failure = RenderFailure::Realism;
      out.realismError = run.error;
      return out;
    }
    truth.placement = &run.truth;
    out.regions = run.regions;
    out.width = run.seal.image.width;
    out.height = run.seal.image.height;
  }
  if (request.format) {
    EncoderInput input;
    input.canvas = out.canvas.get();
    input.look = out.look;
    input.pngCompression = request.pngCompression;
    input.jpegQuality = request.jpegQuality;
    input.jpegFullChromaFrom = request.jpegFullChromaFrom;
    if (request.realism)
      input.photo = &run.seal.image;
    SvgParts parts;
    if (vector) {
      const SealFont *font = resources.font;
      DescribeSvg(
          seal, layout, unworn ? *unworn : *out.canvas, unworn ? out.canvas.get() : nullptr,
          [font](char32_t c) -> const CellOutline * {
            if (!font || !font->outline)
              return nullptr;
            const RenderedGlyph &glyph = StoreGlyph(font->cells, c);
            return glyph.found ? &glyph.outline : nullptr;
          },
          parts);
      input.vector = &parts.seal;
      input.millimetresPerPixel = MillimetresPerPixel(request, composed.geometry);
    }
    out.image = request.format->encode(input);
    if (out.image.empty()) {
      out.failure = RenderFailure::Encoding;
      return out;
    }
  }
  if (request.groundTruth)
    out.groundTruth = GroundTruthJson(truth);
  if (request.realism)
    out.photo = std::move(run.seal.image);
  if (request.label && request.realism) {
    LabeledImage labeled{request.labelImageName, out.width, out.height, {}};
    for (const TextRegion &region : run.regions)
      if (region.legible || !request.realism->dropIllegible)
        labeled.regions.push_back(region);
    out.label = PaddleDetLine(labeled);
  } else if (request.label) {
    out.label = PaddleOcrLabel(layout, request.labelImageName, truth.codePage866);
  }
  return out;
}

} // namespace zolvo
