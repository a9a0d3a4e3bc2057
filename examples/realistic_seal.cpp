// A realistic impression of a seal through the engine and the realism room
// alone: the seal text and the font in, a PNG or JPEG on paper out.
//
// Usage: realistic_seal SEAL_TEXT FONT none|light|medium|heavy SEED OUTPUT.png|.jpg [PAPER.png|.jpg]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "formats/decode_image.h"
#include "formats/encode_jpeg.h"
#include "formats/encode_png_rgb.h"
#include "realism/realism.h"

namespace {

std::vector<uint8_t> ReadFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: %s SEAL_TEXT FONT none|light|medium|heavy SEED OUTPUT.png|.jpg [PAPER]\n",
                 argv[0]);
    return 64;
  }
  using namespace zolvo;
  const auto level = RealismLevelNamed(argv[3]);
  if (!level) {
    std::fprintf(stderr, "%s: not a realism level\n", argv[3]);
    return 64;
  }
  const SealText text = ParseSealText(ReadFile(argv[1]), /*counterClockwise=*/false, /*centreText=*/false);
  auto font = std::make_unique<GlyphFont>();
  GlyphFontFromBytes(*font, ReadFile(argv[2]));
  SealRequest request;
  request.clockwise = WidenLines(text.clockwiseLines, text.clockwiseCount);
  request.glyphs.font = font.get();
  auto canvas = std::make_unique<Canvas>();
  ClearCanvas(*canvas);
  ComposeSeal(request, *canvas);

  RgbImage paper;
  if (argc == 7) {
    std::string error;
    if (!DecodeRgbImage(ReadFile(argv[6]), paper, error)) {
      std::fprintf(stderr, "%s: %s\n", argv[6], error.c_str());
      return 65;
    }
  }
  RealismSettings settings = RealismPreset(*level);
  if (argc == 7) {
    // On a document: the size of a real seal on an A4 page, beside the
    // signature at the bottom right.
    settings.range[static_cast<size_t>(RealismParam::Scale)] = RealismRange{0.5, 0.58};
    settings.range[static_cast<size_t>(RealismParam::PositionX)] = RealismRange{0.62, 0.7};
    settings.range[static_cast<size_t>(RealismParam::PositionY)] = RealismRange{0.72, 0.78};
  }
  const RealisticSeal seal =
      RenderRealistic(CoverageFromCanvas(*canvas), kClassicInk, kWhite, settings,
                      std::strtoull(argv[4], nullptr, 0), argc == 7 ? &paper : nullptr);
  if (!seal.ok) {
    std::fprintf(stderr, "%s\n", seal.error.c_str());
    return 70;
  }
  const std::string out = argv[5];
  std::vector<uint8_t> bytes;
  std::string error;
  if (out.size() > 4 && out.substr(out.size() - 4) == ".jpg") {
    if (!EncodeJpeg(seal.image, kDefaultJpegQuality, bytes, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 70;
    }
  } else {
    bytes = EncodeRgbPng(seal.image, PngCompression::Fast);
  }
  std::ofstream file(argv[5], std::ios::binary);
  file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file ? 0 : 74;
}
