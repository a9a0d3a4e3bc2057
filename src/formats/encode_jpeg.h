// JPEG in memory through libjpeg-turbo: RGB images encoded at a quality
// (integer DCT, 4:2:0 below quality 90 and 4:4:4 from it, as cameras and
// scanners save them, unless the caller draws that line elsewhere) and decoded back. Writing and reading
// files is the caller's job.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/raster_image.h"

namespace zolvo {

inline constexpr int kDefaultJpegQuality = 90;
// The most pixels a decoded image may have (about 16384 x 16384).
inline constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 28;

bool LooksLikeJpeg(std::span<const uint8_t> bytes);

// The quality from which an image's colour is kept at its full resolution
// (4:4:4); below it, at half the resolution each way (4:2:0).
inline constexpr int kFullChromaQuality = 90;

// False, with the library's words in error, when it gave up.
// The print size, when pixelsPerMetre is not 0, as JFIF's dots per
// centimetre. fullChromaFrom: the quality from which the colour is kept
// whole.
bool EncodeJpeg(const RgbImage &image, int quality, std::vector<uint8_t> &out, std::string &error,
                uint32_t pixelsPerMetre = 0, int fullChromaFrom = kFullChromaQuality);
// Any baseline or progressive JPEG (grey or colour) as RGB.
bool DecodeJpeg(std::span<const uint8_t> bytes, RgbImage &out, std::string &error);
// The image encoded at a quality and decoded back in place: a capture's
// losses, without a copy of the decoded image. Its halved chroma is grown
// back by repeating each sample (the library's faster path, the same bytes
// with and without its SIMD code) rather than smoothly as DecodeJpeg does.
bool RecompressJpeg(RgbImage &image, int quality, std::string &error);

} // namespace zolvo
