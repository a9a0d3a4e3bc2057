// The random numbers of the effects: a Mersenne twister, seeded by the
// caller (the clock, ZOLVO_SEED, --seed).
#pragma once

#include <cstdint>
#include <random>

namespace zolvo {

struct RandomSource {
  std::mt19937 engine;
};

void SeedRandom(RandomSource &source, uint32_t seed);
// A whole number drawn uniformly from 0 .. n - 1; 0 for n = 0.
uint32_t Random(RandomSource &source, uint32_t n);

} // namespace zolvo
