// Distortion effects: random straight lines walked across the canvas that
// smear its ink forward or knock pixels out, in ten direction patterns.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "engine/compose.h"
#include "engine/random.h"

namespace zolvo {

enum class EffectKind : uint8_t { KnockOut = 0, Smear = 1 };

struct EffectRun {
  EffectKind kind = EffectKind::KnockOut;
  uint16_t lineCount = 0; // lines of the run
  uint8_t tolerance = 0;  // pixels of ink carried after each ink pixel met (smear)
  uint8_t pattern = 9;    // 0..9; other values walk no line
  bool operator==(const EffectRun &) const = default;
};

struct EffectLine {
  int16_t x1, y1, x2, y2;
  bool operator==(const EffectLine &) const = default;
};

// 3 * round(sqrt(Random(65535)) + 1): one of 3, 6, ..., 771, bunched high.
int SideSkew(RandomSource &random);
// 3 * round(sqrt(Random(65535))): one of 0, 3, ..., 768, bunched high.
int CornerSkew(RandomSource &random);
// The endpoints of one line of a pattern (0..9), drawn in the order x1, y1,
// x2, y2.
EffectLine RandomEffectLine(RandomSource &random, uint8_t pattern);

// A Bresenham walk from (x1, y1) that makes one step more than it takes to
// reach (x2, y2) and acts on each point reached: smear carries ink, with
// tolerance pixels after each ink pixel met, onto the point before;
// otherwise the point is cleared.
void WalkLine(Canvas &canvas, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t smear,
              uint8_t tolerance);

// One run: lineCount lines, each drawn then walked, with Stage::Effect
// progress round(i / N * 100) after line i. The lines walked are appended to
// walked when it is given.
void ApplyEffect(Canvas &canvas, RandomSource &random, const EffectRun &run, const ProgressFn &progress = {},
                 std::vector<EffectLine> *walked = nullptr);

} // namespace zolvo
