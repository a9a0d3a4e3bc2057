// The pixel work behind realistic ink: smooth noise and blurs over planes
// of floats. Every loop runs in a fixed order, so
// the results are the same bits everywhere.
#pragma once

#include <cstdint>
#include <vector>

namespace zolvo {

// Smooth random values in [0, 1): a lattice of draws every `cell` pixels,
// blended with a smooth step between lattice points.
struct ValueNoise {
  double cell = 1;
  int columns = 0, rows = 0, width = 0;
  std::vector<float> lattice;
  // Each lattice row blended across at every pixel column: a row of the
  // image is then a blend of two of these.
  std::vector<float> across;
};
ValueNoise MakeValueNoise(int width, int height, double cell, uint64_t key);
// One row of samples at y for x = 0..width - 1 (pixel centres); width is at
// most the width the noise was made for.
void NoiseRow(const ValueNoise &noise, int y, int width, float *out);
// The same for the columns from .. to - 1 alone (out[x] for each).
void NoiseSpan(const ValueNoise &noise, int y, int from, int to, float *out);

// A Gaussian-like blur of standard deviation sigma over an image of
// `channels` interleaved floats a pixel; edges repeat their last pixel.
void BlurPlane(std::vector<float> &plane, int width, int height, int channels, double sigma);
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float SmoothStep(float low, float high, float v) {
  const float t = Clamp01((v - low) / (high - low));
  return t * t * (3 - 2 * t);
}
// The same with 1 / (high - low) given: no division for each pixel.
inline float SmoothStepBy(float low, float inverse, float v) {
  const float t = Clamp01((v - low) * inverse);
  return t * t * (3 - 2 * t);
}

} // namespace zolvo
