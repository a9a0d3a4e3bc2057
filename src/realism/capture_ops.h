// The capture's pixel work over a page of bytes (red, green, blue): blurs,
// resampling, tone tables and sensor noise in whole numbers, weights of
// fixed point and sums that are exact, so the bytes are the same on every
// machine; each pass rounds to the nearest byte.
#pragma once

#include <array>
#include <cstddef>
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
// A table for each of the three channels of a page: byte to byte, over a
// row of `pixels`.
using ToneTables = std::array<std::array<uint8_t, 256>, 3>;
void ToneRow(uint8_t *row, size_t pixels, const ToneTables &tables);

// Sensor noise over a page of red, green, blue: mostly brightness, some
// colour, of standard deviation `deviation` levels, in runs of kNoiseRun
// pixels of independent draws from a table, each run's start drawn from the
// key. `Noise` holds the table for rows `width` pixels wide; AddNoiseRow
// adds row y's.
inline constexpr size_t kNoiseRun = 16;
struct Noise {
  int width = 0;
  uint64_t key = 0;
  std::vector<int16_t> draws; // empty: no noise
};
Noise MakeNoise(int width, double deviation, uint64_t key);
void AddNoiseRow(const Noise &noise, uint8_t *row, int y);

// Area-averaged shrinking, down the rows and then across each shrunk row,
// and bilinear growing into `out`, across each source row and then down:
// weights in 256ths (128ths for the shrink across), a row at a time,
// without whole planes between the passes.
// Where the processor has byte shuffles (SSSE3), the shrink and the growth
// work several pixels at a time with them, giving the same bytes; false
// turns them off (for a test to compare), true on again. Returns whether
// they were allowed.
bool AllowShuffles(bool allow);
std::vector<uint8_t> ShrinkAreaBytes(const std::vector<uint8_t> &plane, int width, int height, int channels,
                                     int toWidth, int toHeight);
void GrowBilinearBytes(const std::vector<uint8_t> &plane, int width, int height, int channels, int toWidth,
                       int toHeight, std::vector<uint8_t> &out);

} // namespace zolvo
