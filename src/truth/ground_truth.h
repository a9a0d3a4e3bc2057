// The ground truth of a seal: a JSON document of what was drawn where
// (docs/ground-truth.schema.json), and the same text regions as one line of
// a PaddleOCR detection label file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/compose.h"
#include "engine/effects.h"
#include "engine/seal_layout.h"

namespace zolvo {

struct EffectRecord {
  EffectRun run;
  uint32_t seed = 0;              // the seed the run's generator started from
  std::vector<EffectLine> walked; // canvas coordinates
};

struct GroundTruth {
  const SealLayout *layout = nullptr;
  CentreKind centre = CentreKind::Emblem;
  std::string imageFile;    // "" leaves the name out
  bool codePage866 = false; // the characters are byte values of the classic font
  std::vector<EffectRecord> effects;
  long inkBefore = 0, inkAfter = 0; // ink pixels before and after the effects
};

// The document, indented, ending in a line end.
std::string GroundTruthJson(const GroundTruth &truth);

// "IMAGE\t[{"transcription": ..., "points": [[x, y], ...]}, ...]\n": every
// line of text as one region, points rounded to whole pixels.
std::string PaddleOcrLabel(const SealLayout &layout, const std::string &imagePath, bool codePage866);

// The ink pixels of a canvas.
long CountInk(const Canvas &canvas);

// A character as UTF-8 (a code point past U+10FFFF or a surrogate gives
// U+FFFD).
std::string Utf8(char32_t c);

} // namespace zolvo
