// PNG and JPEG files read into RGB: backgrounds for realistic impressions.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "formats/raster_image.h"

namespace zolvo {

// A PNG (any colour type; transparency laid over white) or JPEG as RGB.
// False with the reason in words: not such an image, damaged, too large.
bool DecodeRgbImage(std::span<const uint8_t> bytes, RgbImage &out, std::string &error);

} // namespace zolvo
