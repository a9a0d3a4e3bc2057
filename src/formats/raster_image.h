// Images in memory for realistic impressions: an 8-bit coverage image (how
// much of each pixel the seal inks, 0 none .. 255 all) and an RGB image, rows
// top to bottom, pixels left to right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "formats/image_look.h"

namespace zolvo {

struct GreyImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels; // width * height
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const GreyImage &) const = default;
};

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels; // width * height * 3: red, green, blue
  bool operator==(const RgbImage &) const = default;
};

// The one-bit canvas as coverage: 255 where it is inked, 0 elsewhere; canvas
// row y (1..768) is image row y - 1.
GreyImage CoverageFromCanvas(const Canvas &canvas);
// The canvas as its look's ink on its paper (white for a transparent paper).
RgbImage FlatSeal(const Canvas &canvas, const ImageLook &look);

} // namespace zolvo
