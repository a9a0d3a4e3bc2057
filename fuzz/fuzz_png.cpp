// libFuzzer target for the PNG picture reader: each input is the bytes of a
// PNG file, turned into the picture centre's BMP at a threshold chosen by
// its length and, when it reads, drawn as the centre.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/picture_png.h"
#include "layout/emblem.h"
#include "layout/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  const int threshold = static_cast<int>(size % 257);
  const zolvo::PngPicture picture = zolvo::PngToPictureBmp(file, threshold);
  if (!picture.ok) {
    // Refused, with its reason, and without pixels.
    if (picture.error.empty() || !picture.bmp.empty())
      std::abort();
    if (picture.tooLarge && uint64_t{picture.width} * picture.height <= zolvo::kMaxPicturePixels)
      std::abort();
    return 0;
  }
  if (uint64_t{picture.width} * picture.height > zolvo::kMaxPicturePixels)
    std::abort();
  static zolvo::Canvas canvas;
  zolvo::ClearCanvas(canvas);
  const zolvo::CentreScale scale =
      zolvo::ComputeCentreScale(zolvo::ClassicGeometry(false, static_cast<int>(size % 6)));
  if (zolvo::DrawPicture(canvas, picture.bmp, scale, {}) != zolvo::PictureStatus::Drawn)
    std::abort();
  return 0;
}
