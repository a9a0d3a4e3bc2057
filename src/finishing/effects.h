// Distortion effects: random straight lines walked across the canvas that
// smear its ink forward or knock pixels out, in ten direction patterns.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "engine/effects.h"
#include "engine/random.h"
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

// The menus, then the lines with their percentage.
void RunDistortionEffect(Devices &devices, Canvas &canvas, RandomSource &random, EffectState &state);
// The lines of a run whose menus have been answered.
void WalkEffectLines(Console &console, Canvas &canvas, RandomSource &random, const EffectState &state);

} // namespace zolvo
