// Lines laid round the circle, and the letter count behind a stage's heading.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "canvas/canvas.h"
#include "lettering/angles.h"
#include "lettering/glyph_font.h"
#include "lettering/placement.h"

namespace zolvo {

// Letters of the current stage in all and still to lay.
struct LetterProgress {
  uint16_t total = 0;
  uint16_t remaining = 0;
};

// remaining := total := the sum of the lengths of the lines.
void StartLetterProgress(LetterProgress &progress, const std::u32string_view *lines, int count);
// One letter laid: percent(100 - remaining * 100 div total). Nothing when
// the stage counted no letter.
void StepLetterProgress(LetterProgress &progress, const std::function<void(int)> &percent);

// What laying a line round the circle draws with and counts on.
struct ArcPen {
  Canvas &canvas;
  GlyphSet glyphs;
  const AngleTables &tables;
  LetterProgress &progress;
  const std::function<void(int)> &percent; // the stage's percentage after each letter
  bool secondStar = false;                 // "*" from its glyph rather than as a dot
  const PlacementFn *placements = nullptr; // told of every glyph laid, when given
};

inline constexpr double kArcScale = 0.8;
inline constexpr int kStarDotRadius = 10;

// The angle character i of a line of `length` is turned through:
// round(i * (360 / L)), or 360 less that for a counter-clockwise line.
int ArcGlyphAngle(size_t i, size_t length, bool reversed);

// The line's characters spread evenly over the whole circle, character 0 at
// 6 o'clock, each further one round(i * (360 / L)) degrees on clockwise, heads
// outward: upright across the top of the seal.
void DrawArcText(ArcPen &pen, std::u32string_view line, int16_t radius, int16_t centreX, int16_t centreY,
                 double s);
// The same counter-clockwise, each glyph turned through half a turn: upright
// across the bottom of the seal.
void DrawArcTextReversed(ArcPen &pen, std::u32string_view line, int16_t radius, int16_t centreX,
                         int16_t centreY, double s);

} // namespace zolvo
