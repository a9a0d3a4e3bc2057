// The ground truth of a seal: a JSON document of what was drawn where
// (docs/ground-truth.schema.json), and the same text regions as one line of
// a PaddleOCR detection label file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/compose.h"
#include "engine/effects.h"
#include "engine/seal_layout.h"
#include "engine/utf8.h"
#include "truth/effect_record.h"

namespace zolvo {

// A realistic impression's record: the seal laid on a page, every point of
// the description placed there as the pixels were (a box becomes the box of
// its placed corners), the share of each line's and glyph's ink that
// survived and whether each line is legible, the values the impression
// drew.
struct TruthPlacement {
  std::function<ImagePoint(ImagePoint)> place;
  std::array<double, 9> matrix{}; // page = (m0 x + m1 y + m2, m3 x + m4 y + m5) / (m6 x + m7 y + m8)
  int width = 0, height = 0;      // the page's
  std::vector<double> lineSurvival, glyphSurvival; // by index in layout.lines and layout.glyphs
  std::vector<bool> lineLegible;
  double illegibleBelow = 0.5;
  std::string level; // none, light, medium, heavy
  uint64_t seed = 0;
  std::vector<std::pair<std::string, double>> values;
  // The other impressions of the seal on the same page, each with its own
  // placement and values, and its lines placed.
  struct OtherSeal {
    std::array<double, 9> matrix{};
    std::vector<std::pair<std::string, double>> values;
    struct Line {
      std::string text; // UTF-8
      std::vector<ImagePoint> polygon;
      double inkSurvival = 1;
      bool legible = true;
    };
    std::vector<Line> lines;
  };
  std::vector<OtherSeal> otherSeals;
};

struct GroundTruth {
  const SealLayout *layout = nullptr;
  CentreKind centre = CentreKind::Emblem;
  std::string imageFile;    // "" leaves the name out
  bool codePage866 = false; // the characters are byte values of the classic font
  std::vector<EffectRecord> effects;
  long inkBefore = 0, inkAfter = 0; // ink pixels before and after the effects
  const TruthPlacement *placement = nullptr;
  std::string spec; // the seal spec it was made from, as JSON ("" leaves it out)
};

// The document, indented, ending in a line end.
std::string GroundTruthJson(const GroundTruth &truth);

// The document's "realism" object alone, as JSON: the level, the seed, the
// placement's matrix, the legibility threshold and the values drawn.
std::string RealismRecordJson(const TruthPlacement &placed);

// "IMAGE\t[{"transcription": ..., "points": [[x, y], ...]}, ...]\n": every
// line of text as one region, points rounded to whole pixels.
std::string PaddleOcrLabel(const SealLayout &layout, const std::string &imagePath, bool codePage866);

// The ink pixels of a canvas.
long CountInk(const Canvas &canvas);

} // namespace zolvo
