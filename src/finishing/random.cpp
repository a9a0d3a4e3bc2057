#include "finishing/random.h"

#include <chrono>
#include <cstdlib>

namespace zolvo {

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

} // namespace zolvo
