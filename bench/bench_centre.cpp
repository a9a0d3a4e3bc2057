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
#include "support.h"

namespace zolvo {
namespace {

// An 8-bit BMP with a zero palette, rows padded to 4 bytes; the palette
// index of column x is x mod 3, so two columns in three are ink.
std::string StripedBmp(int width, int height) {
  return test::Bmp8(width, height, [](int x, int) { return static_cast<uint8_t>(x % 3); });
}

void BM_DrawEmblemCentre(benchmark::State &st) {
  auto canvas = std::make_unique<Canvas>();
  const CentreScale scale = ComputeCentreScale(ClassicGeometry(false, 0));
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
  const CentreScale scale = ComputeCentreScale(ClassicGeometry(false, 0));
  for (auto _ : st) {
    ClearCanvas(*canvas);
    if (DrawPicture(*canvas, bytes, scale, {}) != PictureStatus::Drawn) {
      st.SkipWithError("the picture was refused");
      break;
    }
    benchmark::DoNotOptimize(canvas->upper.data());
  }
}
// The last: a picture one pixel wide and ten million rows tall.
BENCHMARK(BM_DrawPictureCentre)
    ->Args({125, 125})
    ->Args({20000, 200})
    ->Args({1, 10000000})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zolvo
