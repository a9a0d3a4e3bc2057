#include "formats/raster_image.h"

namespace zolvo {

GreyImage CoverageFromCanvas(const Canvas &canvas) {
  GreyImage image{kCanvasSize, kCanvasSize, std::vector<uint8_t>(size_t{kCanvasSize} * kCanvasSize)};
  const ByteExpansion expand = ExpandBytes(255, 0);
  for (int y = 1; y <= kCanvasSize; ++y) {
    uint8_t *row = image.pixels.data() + static_cast<size_t>(y - 1) * kCanvasSize;
    for (int column = 0; column < kCanvasSize / 8; ++column)
      for (int i = 0; i < 8; ++i)
        row[column * 8 + i] = expand[CanvasByte(canvas, column, y)][static_cast<size_t>(i)];
  }
  return image;
}

RgbImage FlatSeal(const Canvas &canvas, const ImageLook &look) {
  const GreyImage coverage = CoverageFromCanvas(canvas);
  const Rgb paper = look.transparentPaper ? kWhite : look.paper;
  RgbImage image{coverage.width, coverage.height, std::vector<uint8_t>(coverage.pixels.size() * 3)};
  for (size_t i = 0; i < coverage.pixels.size(); ++i) {
    const Rgb c = coverage.pixels[i] ? look.ink : paper;
    image.pixels[3 * i] = c.red;
    image.pixels[3 * i + 1] = c.green;
    image.pixels[3 * i + 2] = c.blue;
  }
  return image;
}

} // namespace zolvo
