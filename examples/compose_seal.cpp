// Composes a seal through the engine alone: the seal text, the font and the
// switches in, the bytes of zolvo.bmp out. The same bytes as
//
//   zolvo /fexamples/seal.txt </dev/null
//
// Usage: compose_seal SEAL_TEXT FONT OUTPUT.bmp
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "formats/encode.h"

namespace {

std::vector<uint8_t> ReadFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SEAL_TEXT FONT OUTPUT.bmp\n", argv[0]);
    return 64;
  }
  using namespace zolvo;
  const SealText text = ParseSealText(ReadFile(argv[1]), /*counterClockwise=*/false, /*centreText=*/false);
  auto font = std::make_unique<GlyphFont>();
  GlyphFontFromBytes(*font, ReadFile(argv[2]));

  SealRequest request;
  request.clockwise = WidenLines(text.clockwiseLines, text.clockwiseCount);
  request.centreKind = CentreKind::Emblem;
  request.glyphs.font = font.get();
  auto canvas = std::make_unique<Canvas>();
  ComposeSeal(request, *canvas, [](Stage stage, int percent) {
    static const char *const names[] = {"rings", "centre", "lettering", "effect"};
    if (percent == 100)
      std::fprintf(stderr, "%s done\n", names[static_cast<int>(stage)]);
  });

  const std::vector<uint8_t> image = EncodeOutputBmp(*canvas);
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
  return out ? 0 : 74;
}
