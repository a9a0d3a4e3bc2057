// The engine's one entry point: a seal from a request and the resources it
// names (its font, its picture's bytes), as the artefacts asked for: the
// pixels, the image file in a format of the table, the ground truth, the
// label line. No I/O: the front-ends read the files into the resources and
// write the artefacts out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "dataset/labels.h"
#include "dataset/realistic_seal.h"
#include "engine/compose.h"
#include "engine/effects.h"
#include "formats/formats.h"
#include "formats/image_look.h"
#include "formats/raster_image.h"
#include "layout/seal_geometry.h"
#include "realism/realism_params.h"
#include "render/picture.h"
#include "render/seal_font.h"

namespace zolvo {

// A realistic impression of the seal: the settings its values are drawn
// from (with the request's seed), the paper, and when a line is legible.
struct RealismRequest {
  RealismSettings settings;
  std::string level = "none";      // as the ground truth records it
  const RgbImage *paper = nullptr; // a background (the image then has its size); null: generated
  Rgb paperColour = kWhite;        // the generated paper's
  double illegibleBelow = 0.5;
  bool dropIllegible = false; // illegible lines left out of the label, rather than ###
  PageContents page;          // the page's printed text, more impressions
};

// A seal and what to make of it.
struct RenderRequest {
  // The lines (as the font's characters: code page 866 bytes for a classic
  // font, code points for an outline font), the centre's kind and the
  // switches. Its glyphs and picture are filled in from the resources.
  SealRequest seal;
  int pictureThreshold = kDefaultInkThreshold; // a PNG picture's grey levels below it are ink
  bool pictureInvert = false;                  // the levels at or above it instead
  // The effects in order, from one generator seeded once.
  std::vector<EffectRun> effects;
  uint32_t seed = 0;
  // The image's look; its print size from a resolution or from the outer
  // ring's diameter (the resolution first), none without either.
  ImageLook look;
  std::optional<double> dpi;
  std::optional<double> diameterMm;
  // The artefacts wanted besides the pixels.
  const ImageFormatEntry *format = nullptr;                // the image file's; null: none
  std::optional<RealismRequest> realism;                   // a realistic impression (PNG or JPEG only)
  PngCompression pngCompression = PngCompression::Default; // a realistic PNG's
  int jpegQuality = 90;
  int jpegFullChromaFrom = kFullChromaQuality;
  bool groundTruth = false;
  std::string groundTruthImageName; // the image as the ground truth names it ("" leaves it out)
  std::string groundTruthSpec;      // the spec the ground truth records, as JSON ("" none)
  bool label = false;
  std::string labelImageName; // the image as the label line names it
  // Progress of the stages; each effect run from 0 % again, told with its
  // place (from 0) among the runs.
  ProgressFn progress;
  std::function<void(size_t effect, size_t effects, int percent)> effectProgress;
};

// What a render needs besides the request.
struct Resources {
  const SealFont *font = nullptr;      // null: nothing to letter (a line then draws blank)
  std::span<const uint8_t> picture;    // the picture file's bytes (BMP or PNG), for a picture centre
  const EmblemTable *emblem = nullptr; // null: the built-in emblem
};

enum class RenderFailure {
  None,
  Picture,       // the picture cannot be used: see picture.problem; the rings alone are drawn
  NegativeWidth, // the picture's header gives a negative width; the rings alone are drawn
  Encoding,      // the image could not be encoded (out of memory)
  Realism,       // the realistic impression could not be made: see realismError
};

struct Artefacts {
  RenderFailure failure = RenderFailure::None;
  PreparedPicture picture; // as prepared, for the words of a problem
  PictureStatus pictureStatus = PictureStatus::Drawn;
  SealGeometry geometry;
  std::vector<CentreLineOverrun> overruns;       // centre lines wider than the room inside the inner ring
  ImageLook look;                                // as written, its print size set
  std::unique_ptr<Canvas> canvas;                // the pixels, after the effects
  int width = kCanvasSize, height = kCanvasSize; // the image's: a realistic one has its page's
  std::string realismError;
  RgbImage photo;                  // a realistic impression's pixels
  std::vector<TextRegion> regions; // and its text regions, placed
  std::vector<uint8_t> image;      // the image file, when a format was asked for
  std::string groundTruth;         // the ground truth's JSON, when asked for
  std::string label;               // the PaddleOCR label line, when asked for
};

Artefacts RenderSeal(const RenderRequest &request, const Resources &resources);

} // namespace zolvo
