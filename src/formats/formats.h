// The image formats a seal can be written in, as one table: each format's
// name, the file suffixes it is known by and its encoder. A new format is a
// new row and a new encoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "formats/encode_jpeg.h"
#include "formats/encode_pdf.h"
#include "formats/encode_png_rgb.h"
#include "formats/encode_svg.h"
#include "formats/image_look.h"
#include "formats/raster_image.h"

namespace zolvo {

enum class ImageFormat { Png, Bmp, Svg, Jpeg, Pdf };

// What an encoder is given: the seal's pixels, and for a vector format the
// seal described as shapes (DescribeSvg).
struct EncoderInput {
  const Canvas *canvas = nullptr;
  const SvgSeal *vector = nullptr;
  ImageLook look;
  double millimetresPerPixel = 0; // a vector image's print size; 0: none
  // A realistic impression: its RGB pixels instead of the canvas (PNG and
  // JPEG only).
  const RgbImage *photo = nullptr;
  // A designed seal's outlines (PDF only).
  const PdfDrawing *drawing = nullptr;
  PngCompression pngCompression = PngCompression::Default; // for photos
  int jpegQuality = 90;
  int jpegFullChromaFrom = kFullChromaQuality;
};

struct ImageFormatEntry {
  ImageFormat format;
  const char *name;                      // "PNG"
  std::span<const char *const> suffixes; // ".png", lower case, the first the usual one
  bool vector;                           // drawn from the seal's shapes, not from its pixels
  bool photos;                           // takes a realistic impression's RGB pixels
  bool designed;                         // made only of a designed seal's outlines
  // The file's bytes; empty when they cannot be made (out of memory).
  std::vector<uint8_t> (*encode)(const EncoderInput &input);
};

std::span<const ImageFormatEntry> ImageFormats();
const ImageFormatEntry &FormatEntry(ImageFormat format);

// The format a file name's suffix names (in any case); null for none.
const ImageFormatEntry *FormatOfFileName(std::string_view fileName);

} // namespace zolvo
