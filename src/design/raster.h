// Outlines rasterised with anti-aliasing into a coverage image: one byte a
// pixel, 0 paper to 255 ink.
//
// FreeType's own anti-aliasing rasteriser does the work, in whole 1/64
// pixels: the same outline gives the same bytes wherever the same FreeType
// is built. Outlines drawn one after another are laid over each other
// (a + b - ab), so overlapping parts stay ink.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "design/geometry.h"

namespace zolvo {

struct Coverage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels; // rows top to bottom
  uint8_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

struct RasteriserData;
struct RasteriserDataDeleter {
  void operator()(RasteriserData *data) const;
};
// The rasteriser's working state, reused from outline to outline.
struct Rasteriser {
  std::unique_ptr<RasteriserData, RasteriserDataDeleter> data;
};

// False when FreeType cannot be started (out of memory).
bool OpenRasteriser(Rasteriser &rasteriser);

// Fills outline (in pixels, y down) into coverage, whose first row is row
// `top` of the image the outline is placed in (whole pixels: the same
// bytes in a band of rows as in the whole image).
void FillOutline(Rasteriser &rasteriser, const DesignOutline &outline, Coverage &coverage, int top = 0);

} // namespace zolvo
