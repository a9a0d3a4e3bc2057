#include "engine/random.h"

namespace zolvo {

void SeedRandom(RandomSource &source, uint32_t seed) { source.engine.seed(seed); }

uint32_t Random(RandomSource &source, uint32_t n) {
  if (n == 0)
    return 0;
  // Rejection keeps every value equally likely: draws from the incomplete
  // last block of n values are thrown away.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % n;
  uint32_t draw;
  do
    draw = static_cast<uint32_t>(source.engine());
  while (draw >= limit);
  return draw % n;
}

} // namespace zolvo
