// The centre stages at the largest scale (no clockwise lines): the built-in
// emblem, and pictures of 125 x 125 and 20,000 x 200 pixels (rows twice as
// long as the row buffer was) read from BMP file bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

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

void BM_DrawEmblemCentre(benchmark::State &st) {
  auto canvas = std::make_unique<Canvas>();
  const CentreScale scale = ComputeCentreScale(kNoClockwiseLines);
  for (auto _ : st) {
    ClearCanvas(*canvas);
    DrawEmblemCentre(*canvas, scale, {});
    benchmark::DoNotOptimize(canvas->upper.data());
  }
}
BENCHMARK(BM_DrawEmblemCentre)->Unit(benchmark::kMillisecond);

void BM_DrawPictureCentre(benchmark::State &st) {
  const std::string file = StripedBmp(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(file.data()), file.size());
  auto canvas = std::make_unique<Canvas>();
  const CentreScale scale = ComputeCentreScale(kNoClockwiseLines);
  for (auto _ : st) {
    ClearCanvas(*canvas);
    if (DrawPicture(*canvas, bytes, scale.s, {}) != PictureStatus::Drawn) {
      st.SkipWithError("the picture was refused");
      break;
    }
    benchmark::DoNotOptimize(canvas->upper.data());
  }
}
BENCHMARK(BM_DrawPictureCentre)->Args({125, 125})->Args({20000, 200})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zolvo
