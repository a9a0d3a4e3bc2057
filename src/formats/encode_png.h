// The canvas as a PNG file in memory, and as a BMP whose colours and print
// size can be chosen. Writing the bytes anywhere is the caller's job.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "formats/image_look.h"

namespace zolvo {

// A 768 x 768 PNG with a two-entry palette at one bit per pixel (0 ink,
// 1 paper), the paper entry transparent when asked, the print size in pHYs.
std::vector<uint8_t> EncodePng(const Canvas &canvas, const ImageLook &look);

// The classic BMP with palette entries 0 and 1 set to the look's ink and
// paper (a transparent paper keeps the classic near-white) and the
// resolution fields set to pixelsPerMetre. Without look options it is the
// classic file byte for byte.
std::vector<uint8_t> EncodeBmp(const Canvas &canvas, const ImageLook &look);

} // namespace zolvo
