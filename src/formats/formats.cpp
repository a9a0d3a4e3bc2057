#include "formats/formats.h"

#include <algorithm>
#include <cctype>

#include "formats/encode_jpeg.h"
#include "formats/encode_png.h"

namespace zolvo {
namespace {

std::vector<uint8_t> Png(const EncoderInput &input) {
  return input.photo ? EncodeRgbPng(*input.photo, input.pngCompression, input.look.pixelsPerMetre)
                     : EncodePng(*input.canvas, input.look);
}
#ifdef ZOLVO_HAVE_JPEG
// A realistic impression as it is; a flat seal as its ink on its paper
// (white for a transparent paper: a JPEG has no transparency).
std::vector<uint8_t> Jpeg(const EncoderInput &input) {
  std::vector<uint8_t> out;
  std::string error;
  const RgbImage flat = input.photo ? RgbImage{} : FlatSeal(*input.canvas, input.look);
  if (!EncodeJpeg(input.photo ? *input.photo : flat, input.jpegQuality, out, error, input.look.pixelsPerMetre,
                  input.jpegFullChromaFrom))
    out.clear();
  return out;
}
#endif
std::vector<uint8_t> Bmp(const EncoderInput &input) { return EncodeBmp(*input.canvas, input.look); }
std::vector<uint8_t> Pdf(const EncoderInput &input) {
  return input.drawing ? EncodePdf(*input.drawing) : std::vector<uint8_t>{};
}
std::vector<uint8_t> Svg(const EncoderInput &input) {
  const std::string text = EncodeSvg(*input.vector, input.look, input.millimetresPerPixel);
  return {text.begin(), text.end()};
}

constexpr const char *kPngSuffixes[] = {".png"};
constexpr const char *kBmpSuffixes[] = {".bmp"};
constexpr const char *kSvgSuffixes[] = {".svg"};
constexpr const char *kPdfSuffixes[] = {".pdf"};
#ifdef ZOLVO_HAVE_JPEG
constexpr const char *kJpegSuffixes[] = {".jpg", ".jpeg"};
#endif

constexpr ImageFormatEntry kFormats[] = {
    {ImageFormat::Png, "PNG", kPngSuffixes, false, true, false, Png},
    {ImageFormat::Bmp, "BMP", kBmpSuffixes, false, false, false, Bmp},
    {ImageFormat::Svg, "SVG", kSvgSuffixes, true, false, false, Svg},
#ifdef ZOLVO_HAVE_JPEG
    {ImageFormat::Jpeg, "JPEG", kJpegSuffixes, false, true, false, Jpeg},
#endif
    {ImageFormat::Pdf, "PDF", kPdfSuffixes, true, false, true, Pdf},
};

bool EndsWithFolded(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char s, char n) { return s == std::tolower(static_cast<unsigned char>(n)); });
}

} // namespace

std::span<const ImageFormatEntry> ImageFormats() { return kFormats; }

const ImageFormatEntry &FormatEntry(ImageFormat format) {
  for (const ImageFormatEntry &entry : kFormats)
    if (entry.format == format)
      return entry;
  return kFormats[0];
}

const ImageFormatEntry *FormatOfFileName(std::string_view fileName) {
  for (const ImageFormatEntry &entry : kFormats)
    for (const char *suffix : entry.suffixes)
      if (EndsWithFolded(fileName, suffix))
        return &entry;
  return nullptr;
}

} // namespace zolvo
