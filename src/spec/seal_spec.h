// The seal spec: everything one seal needs besides the files it names, as
// one plain record. Its fields, their names, types, limits and help are
// the rows of the field table (spec/fields.h); the defaults are the
// record's own initial values, which the table reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/effects.h"
#include "formats/image_look.h"
#include "spec/design_fields.h"

namespace zolvo {

enum class TextEncoding { Utf8, Cp866 };
enum class CentreChoice { Unset, Emblem, None };

struct SealSpec {
  // Text: the lines of each group, outermost (or top) first; a text file
  // read before them ("-" is standard input).
  std::vector<std::string> clockwise, counterClockwise, centre;
  std::optional<std::string> inputFile;
  TextEncoding encoding = TextEncoding::Utf8;
  bool transliterate = false;
  // The font: an outline font (TrueType, OpenType, a collection) or a
  // classic glyph font; none is the bundled "script".
  std::optional<std::string> fontFile;
  long fontIndex = 0;
  bool allowMissing = false; // characters without a glyph drawn blank, with a warning
  // Centre and frame.
  CentreChoice centreChoice = CentreChoice::Unset; // Unset: the emblem, unless a picture or text
  std::optional<std::string> pictureFile;
  int threshold = 128; // PNG pictures: grey levels below it are ink
  bool invert = false; // PNG pictures: grey levels at or above the threshold are ink instead
  bool doubleFrame = false;
  bool glyphStar = false;
  // Effects, in their order, and the seed of their random lines (none: a
  // fresh one).
  std::vector<EffectRun> effects;
  std::optional<uint32_t> seed;
  // The look and the outputs.
  std::string output = "seal.png"; // "-" is standard output
  Rgb ink = kClassicInk;
  uint8_t inkAlpha = 255;        // the ink's opacity, 0..255
  std::optional<Rgb> background; // none: transparent
  uint8_t backgroundAlpha = 255; // the background's opacity, 1..255
  std::optional<double> dpi;
  std::optional<double> diameterMm;
  std::optional<std::string> jsonOut;    // the seal described as drawn
  std::optional<std::string> labelsFile; // a PaddleOCR label line appended
  bool svgEffectsRaster = false;         // an SVG with effects carries the worn pixels as a mask
  // A designed seal: its shape, size, borders and how its lines lie (none:
  // the classic drawing).
  std::optional<DesignFields> design;
  // A realistic impression: the level, the groups' strengths (none: the
  // level's), parameters given a value or a range ("rotation=-10..10"), a
  // turn, the paper (an image file, or "generated") and the page's size.
  std::string realism = "none";
  std::optional<double> inkStrength, placementStrength, paperStrength, captureStrength;
  std::vector<std::string> realismSet;
  std::optional<double> rotate;
  std::optional<std::string> paper;
  std::optional<double> pageWidth, pageHeight;
  // The page's own printed text behind the seal (a file of lines, their font
  // and their size), and the impressions of the seal on it.
  std::optional<std::string> printText, printFont;
  std::optional<double> printSize;
  std::optional<double> seals; // impressions of the seal on the page (none: one)
  bool overlap = false;        // several impressions may lie over each other
  // How realistic images are encoded, and when a line counts as legible.
  int jpegQuality = 90;
  std::optional<std::string> pngCompression; // not given: fast for a data set, default else
  double illegibleBelow = 0.5;
  std::string illegible = "mark"; // mark: ### in the labels; drop: left out
  // A data set: count seals (seeds from the seed on) under a directory, with
  // the label files of the formats named, split into training and
  // validation, or added to the label files there.
  std::optional<std::string> dataset;
  std::vector<std::string> datasetFormats;
  std::optional<std::string> datasetImage; // jpeg or png; not given: jpeg for realistic seals, png else
  int count = 1;
  double split = 1;
  bool append = false;
  std::optional<std::string> corpus; // one text a line, for {corpus} in a data set's lines

  bool operator==(const SealSpec &) const = default;
};

// The PNG compression of the spec's realistic images: as given, else fast
// for a data set's (many images, each written once) and default for one.
inline std::string PngCompressionName(const SealSpec &spec) {
  return spec.pngCompression.value_or(spec.dataset ? "fast" : "default");
}

// A smear's tolerance when none is given.
inline constexpr int kDefaultSmearTolerance = 3;

// The most bytes a spec document may hold: a spec is small, a bigger file
// is no spec.
inline constexpr size_t kSealSpecLimit = 1 << 20;

// The spec format this program writes, and the newest it reads.
inline constexpr int kSealSpecVersion = 1;

} // namespace zolvo
