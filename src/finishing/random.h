// The run's random numbers: a Mersenne twister seeded once from the clock,
// or from the environment variable ZOLVO_SEED (a whole number) so that a run
// can be repeated exactly.
#pragma once

#include <cstdint>
#include <random>

namespace zolvo {

struct RandomSource {
  std::mt19937 engine;
};

void SeedRandom(RandomSource &source, uint32_t seed);
// ZOLVO_SEED when set to a number, otherwise the clock.
void SeedRandomFromEnvironment(RandomSource &source);
// A whole number drawn uniformly from 0 .. n - 1; 0 for n = 0.
uint32_t Random(RandomSource &source, uint32_t n);

} // namespace zolvo
