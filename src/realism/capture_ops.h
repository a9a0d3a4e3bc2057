// The capture's pixel work over a page of bytes (red, green, blue): blurs,
// resampling, tone tables and sensor noise in whole numbers, weights of
// fixed point and sums that are exact, so the bytes are the same on every
// machine; each pass rounds to the nearest byte.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zolvo {

// A Gaussian-like blur of standard deviation sigma over `channels`
// interleaved bytes a pixel: three boxes where the blur is wide, three-tap
// passes for the rest; edges repeat their last pixel.
void BlurBytes(std::vector<uint8_t> &plane, int width, int height, int channels, double sigma);
// The mean of `length` samples along the direction (dx, dy) (a unit vector),
// centred on each pixel, nearest pixels, edges repeated.
void MotionBlurBytes(std::vector<uint8_t> &plane, int width, int height, int channels, double length,
                     double dx, double dy);
// A table for each of the three channels of a page: byte to byte.
using ToneTables = std::array<std::array<uint8_t, 256>, 3>;
void ApplyToneTables(std::vector<uint8_t> &rgb, const ToneTables &tables);

// Sensor noise over a page of red, green, blue: mostly brightness, some
// colour, of standard deviation `deviation` levels, every pixel its own
// draw from the key. `Noise` holds the draws for rows `width` pixels wide;
// AddNoiseRow adds row y's (the same as AddNoiseBytes gives that row).
struct Noise {
  int width = 0;
  uint64_t key = 0;
  std::vector<int16_t> draws;   // empty: no noise
  std::vector<int16_t> offsets; // one row's, reused
};
Noise MakeNoise(int width, double deviation, uint64_t key);
void AddNoiseRow(Noise &noise, uint8_t *row, int y);
void AddNoiseBytes(std::vector<uint8_t> &rgb, int width, int height, double deviation, uint64_t key);

// Area-averaged shrinking (each target byte then through `tone`, when
// given and three channels) and bilinear growing into `out` (each grown
// row then given `noise`'s, when given and three channels): a row at a
// time, without whole planes between the passes.
std::vector<uint8_t> ShrinkAreaBytes(const std::vector<uint8_t> &plane, int width, int height, int channels,
                                     int toWidth, int toHeight, const ToneTables *tone = nullptr);
void GrowBilinearBytes(const std::vector<uint8_t> &plane, int width, int height, int channels, int toWidth,
                       int toHeight, std::vector<uint8_t> &out, Noise *noise = nullptr);

} // namespace zolvo
