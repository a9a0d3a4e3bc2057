/*
 * Tells PNG and BMP data by their first bytes and rewrites a PNG in memory as a two-colour, 8-bit
 * BMP. The conversion follows libpng's simplified API in a fixed order: header, pixel count,
 * decoding to grey and alpha, then the threshold. An early return leaves ok false with a reason in
 * error, so check ok before reading bmp.
 */
#include "engine/picture_png.h"

#include <cstring>
#include <memory>
#include <png.h>

namespace zolvo {
namespace {

void PutLittleEndian(std::vector<uint8_t> &bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr uint32_t kHeaderBytes = 14 + 40 + 2 * 4; // file and info headers, two palette entries

} // namespace

bool LooksLikePng(std::span<const uint8_t> bytes) {
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool LooksLikeBmp(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

PngPicture PngToPictureBmp(std::span<const uint8_t> png, int threshold, bool invert) {
  PngPicture picture;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    picture.error = image.message;
    return picture;
  }
  picture.width = image.width;
  picture.height = image.height;
  // Tested on the header's numbers, before the pixel buffer is allocated. The product is 64-bit
  // because 65536 x 65536 would wrap to 0 in 32 bits.
  if (uint64_t{image.width} * image.height > kMaxPicturePixels) {
    png_image_free(&image);
    picture.tooLarge = true;
    picture.error = std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " pixels, over the limit of " + std::to_string(kMaxPicturePixels) + " (" +
                    std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide) + ")";
    return picture;
  }
  image.format = PNG_FORMAT_GA;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  // Not cleared first: a file that ends early costs only the rows it holds.
  const std::unique_ptr<uint8_t[]> grey(new uint8_t[PNG_IMAGE_SIZE(image)]);
  if (!png_image_finish_read(&image, nullptr, grey.get(), 0, nullptr)) {
    picture.error = image.message;
    png_image_free(&image);
    return picture;
  }
  const uint32_t w = image.width, h = image.height;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 8.
  const uint64_t rowBytes = (uint64_t{w} + 3) / 4 * 4;
  std::vector<uint8_t> &bmp = picture.bmp;
  // Filling with 1 makes the row padding paper; the header is then zeroed, so fields not set
  // below, and palette entry 0, stay 0.
  bmp.assign(kHeaderBytes + rowBytes * h, 1);
  std::memset(bmp.data(), 0, kHeaderBytes);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLittleEndian(bmp, 2, static_cast<uint32_t>(bmp.size()), 4);
  PutLittleEndian(bmp, 10, kHeaderBytes, 4);
  PutLittleEndian(bmp, 14, 40, 4);
  PutLittleEndian(bmp, 18, w, 4);
  PutLittleEndian(bmp, 22, h, 4);
  PutLittleEndian(bmp, 26, 1, 2);
  PutLittleEndian(bmp, 28, 8, 2);
  PutLittleEndian(bmp, 34, static_cast<uint32_t>(rowBytes * h), 4);
  PutLittleEndian(bmp, 46, 2, 4);
  // Palette: 0 black (ink), 1 white (paper).
  PutLittleEndian(bmp, 58, 0x00FFFFFF, 4);
  // BMP rows run from the bottom of the picture up.
  for (uint32_t r = 0; r < h; ++r) {
    const uint8_t *src = grey.get() + uint64_t{h - 1 - r} * w * 2;
    uint8_t *dst = bmp.data() + kHeaderBytes + uint64_t{r} * rowBytes;
    // Each source pixel is two bytes, grey then alpha. At threshold 128 a grey of 100 is ink, or
    // with invert a grey of 200; alpha below 128 gives paper either way.
    for (uint32_t x = 0; x < w; ++x)
      dst[x] = (src[2 * x + 1] >= 128 && (src[2 * x] < threshold) != invert) ? 0 : 1;
  }
  picture.ok = true;
  return picture;
}

} // namespace zolvo
