// A PNG picture for the centre, turned into the 8-bit BMP the picture centre
// reads: pixels at least half opaque and darker than a threshold are ink
// (palette index 0), all others paper (index 1). The centre then samples it
// exactly as it samples a BMP file of the same pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zolvo {

inline constexpr int kDefaultInkThreshold = 128;
// The most pixels a PNG picture may have (about 16384 x 16384).
inline constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 28;

bool LooksLikePng(std::span<const uint8_t> bytes);

struct PngPicture {
  bool ok = false;
  std::string error;        // libpng's words when not ok
  std::vector<uint8_t> bmp; // the BMP file's bytes when ok
  uint32_t width = 0, height = 0;
};

// A pixel is ink when its alpha is at least 128 and its grey level (0 black
// .. 255 white, after libpng's conversion of colour to grey) is below
// threshold: the default 128 takes everything darker than half grey.
PngPicture PngToPictureBmp(std::span<const uint8_t> png, int threshold = kDefaultInkThreshold);

} // namespace zolvo
