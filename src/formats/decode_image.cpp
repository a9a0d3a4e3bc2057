#include "formats/decode_image.h"

#include <algorithm>
#include <png.h>

#include "formats/encode_jpeg.h"

namespace zolvo {

bool DecodeRgbImage(std::span<const uint8_t> bytes, RgbImage &out, std::string &error) {
  if (LooksLikeJpeg(bytes))
    return DecodeJpeg(bytes, out, error);
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || !std::equal(kPngSignature, kPngSignature + 8, bytes.begin())) {
    error = "not a PNG or JPEG image";
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  if (static_cast<uint64_t>(image.width) * image.height > kMaxDecodedPixels) {
    error = "the image is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            " pixels, more than " + std::to_string(kMaxDecodedPixels) + " in all";
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, pixels.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  out = RgbImage{static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels)};
  return true;
}

} // namespace zolvo
