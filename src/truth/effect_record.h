// A run of the classic effects as the ground truth records it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/effects.h"

namespace zolvo {

struct EffectRecord {
  EffectRun run;
  uint32_t seed = 0;              // the seed the run's generator started from
  std::vector<EffectLine> walked; // canvas coordinates
};

} // namespace zolvo
