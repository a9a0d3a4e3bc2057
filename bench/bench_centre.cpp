// The centre stages at the largest scale (no clockwise lines): the built-in
// emblem, and pictures of 125 x 125 and 20,000 x 200 pixels (rows twice as
// long as the row buffer) read from BMP files.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "layout/emblem.h"
#include "layout/picture.h"

namespace zolvo {
namespace {

constexpr int kNoClockwiseLines = 375;

void Put32(std::string &s, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s += static_cast<char>(v >> (8 * i) & 0xFF);
}

// An 8-bit BMP with a zero palette, rows padded to 4 bytes; the palette
// index of column x is x mod 3, so two columns in three are ink.
std::string StripedBmp(int width, int height) {
  const uint32_t offset = 54 + 1024;
  const int rowBytes = (width + 3) / 4 * 4;
  std::string s = "BM";
  Put32(s, offset + static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(height));
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, static_cast<uint32_t>(width));
  Put32(s, static_cast<uint32_t>(height));
  s += std::string("\x01\x00\x08\x00", 4);
  s.resize(offset, '\0');
  std::string row(static_cast<size_t>(rowBytes), '\0');
  for (int x = 0; x < width; ++x)
    row[static_cast<size_t>(x)] = static_cast<char>(x % 3);
  for (int r = 0; r < height; ++r)
    s += row;
  return s;
}

struct Screen {
  std::string capture;
  Console console;
  Screen() {
    OpenConsole(console, {.fd = -1, .sink = ScreenSink::Transcript, .charset = "UTF-8", .capture = &capture});
  }
  void Reset() {
    SetTextMode(console);
    capture.clear();
  }
};

void BM_DrawEmblemCentre(benchmark::State &st) {
  auto canvas = std::make_unique<Canvas>();
  Screen screen;
  const CentreScale scale = ComputeCentreScale(kNoClockwiseLines);
  for (auto _ : st) {
    ClearCanvas(*canvas);
    screen.Reset();
    DrawEmblemCentre(screen.console, *canvas, scale);
    benchmark::DoNotOptimize(canvas->upper.data());
  }
}
BENCHMARK(BM_DrawEmblemCentre)->Unit(benchmark::kMillisecond);

void BM_DrawPictureCentre(benchmark::State &st) {
  const int width = static_cast<int>(st.range(0));
  const int height = static_cast<int>(st.range(1));
  char dir[] = "/tmp/zolvo-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    st.SkipWithError("no scratch directory");
    return;
  }
  const std::string path = std::string(dir) + "/picture.bmp";
  std::ofstream(path, std::ios::binary) << StripedBmp(width, height);
  auto canvas = std::make_unique<Canvas>();
  Screen screen;
  const CentreScale scale = ComputeCentreScale(kNoClockwiseLines);
  for (auto _ : st) {
    ClearCanvas(*canvas);
    screen.Reset();
    if (DrawPictureCentre(screen.console, *canvas, path, scale.s) != PictureOutcome::Drawn) {
      st.SkipWithError("the picture was refused");
      break;
    }
    benchmark::DoNotOptimize(canvas->upper.data());
  }
  unlink(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_DrawPictureCentre)->Args({125, 125})->Args({20000, 200})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zolvo
