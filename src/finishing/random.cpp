#include "finishing/random.h"

#include <chrono>
#include <cstdlib>

namespace zolvo {

void SeedRandom(RandomSource &source, uint32_t seed) { source.engine.seed(seed); }

void SeedRandomFromEnvironment(RandomSource &source) {
  const char *text = std::getenv("ZOLVO_SEED");
  if (text && *text) {
    char *end = nullptr;
    const unsigned long long seed = std::strtoull(text, &end, 0);
    if (end && *end == '\0') {
      SeedRandom(source, static_cast<uint32_t>(seed));
      return;
    }
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks =
      static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  SeedRandom(source, static_cast<uint32_t>(ticks ^ (ticks >> 32)));
}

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
