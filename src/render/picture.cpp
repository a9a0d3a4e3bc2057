#include "render/picture.h"

#include <utility>

namespace zolvo {

PreparedPicture PreparePicture(std::span<const uint8_t> file, int threshold, bool invert) {
  PreparedPicture out;
  if (LooksLikePng(file)) {
    out.png = true;
    PngPicture png = PngToPictureBmp(file, threshold, invert);
    out.width = png.width;
    out.height = png.height;
    out.pngError = std::move(png.error);
    if (png.tooLarge) {
      out.problem = PictureProblem::PngTooLarge;
    } else if (!png.ok) {
      out.problem = PictureProblem::BrokenPng;
    } else {
      out.converted = std::move(png.bmp);
      out.bmp = out.converted;
    }
    return out;
  }
  if (file.size() < 14 || !LooksLikeBmp(file)) {
    out.problem = PictureProblem::NotAPicture;
    return out;
  }
  // The centre reads one byte a pixel, bottom row first, uncompressed: a
  // picture stored top down is turned upright; any other BMP would come out
  // as noise.
  out.bmp = file;
  if (InspectPicture(file).topDown) {
    out.converted = UprightPicture(file);
    if (!out.converted.empty())
      out.bmp = out.converted;
  }
  out.flaws = InspectPicture(out.bmp);
  out.problem = out.flaws.topDown             ? PictureProblem::TopDown
                : out.flaws.bitsPerPixel != 8 ? PictureProblem::BitsPerPixel
                : out.flaws.compression != 0  ? PictureProblem::Compressed
                : out.flaws.truncated         ? PictureProblem::Truncated
                                              : PictureProblem::None;
  if (out.problem != PictureProblem::None)
    out.bmp = {};
  return out;
}

} // namespace zolvo
