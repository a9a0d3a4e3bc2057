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

// What a picture may cost. The centre is at most 601 canvas pixels across,
// so a picture of more than 4096 x 4096 pixels adds nothing to it; decoding
// one takes 3 bytes a pixel (48 MiB at the limit), a BMP only its file.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t{32} << 20;
inline constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 24;
inline constexpr uint32_t kMaxPictureSide = 4096; // the square of kMaxPicturePixels, for messages

// The bytes that tell a picture file's kind.
inline constexpr size_t kPictureSignatureBytes = 8;
bool LooksLikePng(std::span<const uint8_t> bytes);
bool LooksLikeBmp(std::span<const uint8_t> bytes);

struct PngPicture {
  bool ok = false;
  bool tooLarge = false;    // over kMaxPicturePixels (width and height say by how much); not decoded
  std::string error;        // libpng's words when not ok
  std::vector<uint8_t> bmp; // the BMP file's bytes when ok
  uint32_t width = 0, height = 0;
};

// A pixel is ink when its alpha is at least 128 and its grey level (0 black
// .. 255 white, after libpng's conversion of colour to grey) is below
// threshold: the default 128 takes everything darker than half grey.
// 16-bit samples without a gAMA or sRGB chunk are sRGB, as 8-bit ones are,
// so a grey is the same ink at either depth.
// invert: the pixels at least half opaque and not darker than threshold are
// ink instead (a light logo on a dark ground).
PngPicture PngToPictureBmp(std::span<const uint8_t> png, int threshold = kDefaultInkThreshold,
                           bool invert = false);

} // namespace zolvo
