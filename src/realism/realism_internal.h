// What the realism room's stages share: the purposes of their random
// streams and the conversions between floats and bytes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/random.h"

namespace zolvo::realism_internal {

// Purposes of the random streams of the rendering stages.
enum Purpose : uint64_t {
  kMottle = 1,
  kMottleFine,
  kBlotches,
  kBlotchesFine,
  kBreaks,
  kGrain,
  kGrainCell,
  kGhostNoise,
  kInkColour,
  kPaperTone,
  kPaperBroad,
  kPaperFine,
  kPaperSpeck,
  kFibres,
  kToneCast,
  kNoiseRows,
};

inline uint64_t Key(uint64_t seed, Purpose purpose) {
  return RandomStream(seed, 0x696D7072u * 1000 + purpose).key;
}

inline float Float(double v) { return static_cast<float>(v); }

// Without branches, so that a plane converts in vector registers: below 0
// (or not a number) 0, from 255 on 255, else rounded half up. The half is
// added before the bounds (the same bytes), which lets GCC convert whole
// vectors of them.
inline uint8_t ToByte(float v) {
  const float within = std::min(255.0f, std::max(0.0f, v + 0.5f)); // std::max(0, NaN) is 0
  return static_cast<uint8_t>(static_cast<int>(within));
}

} // namespace zolvo::realism_internal
