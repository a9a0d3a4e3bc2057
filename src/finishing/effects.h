// Distortion effects: random straight lines walked across the canvas that
// smear its ink forward or knock pixels out, in ten direction patterns.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "finishing/random.h"
#include "platform/devices.h"

namespace zolvo {

struct EffectState {
  uint8_t kind = 0;       // 1 smear, 0 inaccuracy
  uint16_t lineCount = 0; // lines of the run
  uint8_t tolerance = 0;  // pixels of ink carried after each ink pixel (smear)
  uint8_t direction = 0;  // pattern 0..9; other values walk no line
  int savedColumn = 1;    // cursor right after "Пошел процесс..."
  int savedRow = 1;
};

// 3 * round(sqrt(Random(65535)) + 1): one of 3, 6, ..., 771, bunched high.
int SideSkew(RandomSource &random);
// 3 * round(sqrt(Random(65535))): one of 0, 3, ..., 768, bunched high.
int CornerSkew(RandomSource &random);

struct EffectLine {
  int16_t x1, y1, x2, y2;
};
// The endpoints of one line of pattern direction (0..9), drawn in the order
// x1, y1, x2, y2.
EffectLine DrawEffectLine(RandomSource &random, uint8_t direction);

// A Bresenham walk from (x1, y1) that makes one step more than it takes to
// reach (x2, y2) and acts on each point reached: smear carries ink, with
// tolerance pixels after each ink pixel met, onto the point before;
// otherwise the point is cleared.
void WalkLine(Canvas &canvas, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t smear,
              uint8_t tolerance);

// The menus, then the lines with their percentage.
void RunDistortionEffect(Devices &devices, Canvas &canvas, RandomSource &random, EffectState &state);
// The lines of a run whose menus have been answered.
void WalkEffectLines(Console &console, Canvas &canvas, RandomSource &random, const EffectState &state);

} // namespace zolvo
