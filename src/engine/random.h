// The random numbers of the effects: a Mersenne twister, seeded by the
// caller (the clock, ZOLVO_SEED, --seed). And a counter-based generator for
// work that draws many numbers in any order (every pixel its own draw): the
// draw for a key and a counter is a fixed function of the two, the same on
// every machine.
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

// SplitMix64's finaliser: every bit of the result depends on every bit of v.
constexpr uint64_t MixBits(uint64_t v) {
  v ^= v >> 30;
  v *= 0xBF58476D1CE4E5B9u;
  v ^= v >> 27;
  v *= 0x94D049BB133111EBu;
  v ^= v >> 31;
  return v;
}
// 64 random bits for (key, a, b): a hash of the three.
constexpr uint64_t HashBits(uint64_t key, uint64_t a, uint64_t b = 0) {
  return MixBits(MixBits(MixBits(key + 0x9E3779B97F4A7C15u) ^ a) + 0x632BE59BD9B4E019u * (b + 1));
}
// A double uniform in [0, 1) from the top 53 bits.
constexpr double UnitFromBits(uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1p-53; }

// A stream of draws: the counter counts them.
struct CounterRandom {
  uint64_t key = 0;
  uint64_t counter = 0;
};

// The stream for a seed and a purpose (each purpose its own numbers, so that
// adding draws to one does not shift another's).
inline CounterRandom RandomStream(uint64_t seed, uint64_t purpose) {
  return {MixBits(seed ^ MixBits(purpose + 1)), 0};
}
inline uint64_t NextBits(CounterRandom &r) { return HashBits(r.key, r.counter++); }
// Uniform in [0, 1).
inline double NextUnit(CounterRandom &r) { return UnitFromBits(NextBits(r)); }
// Uniform in [low, high).
inline double NextBetween(CounterRandom &r, double low, double high) {
  return low + (high - low) * NextUnit(r);
}
// Roughly normal, mean 0 and deviation 1: the sum of four uniform draws,
// scaled (no logarithms or roots, so the same bits everywhere).
inline double NextNormal(CounterRandom &r) {
  double s = 0;
  for (int i = 0; i < 4; ++i)
    s += NextUnit(r);
  return (s - 2.0) * 1.7320508075688772;
}

} // namespace zolvo
