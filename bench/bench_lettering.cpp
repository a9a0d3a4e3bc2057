// The heaviest seals: five clockwise and five counter-clockwise lines of 255
// characters round the circle ("/u"), with the rings and either the emblem
// or, with "/t", five centre lines of 255 characters; and RotatePoint alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "classic/data_files.h"
#include "engine/compose.h"
#include "lettering/angles.h"

namespace zolvo {
namespace {

// Letters (first argument) 0: capitals А..Я in turn; 1: the full block,
// every glyph bit ink. Centre (second argument) 0: the emblem; 1: text.
std::string HeavyLine(int kind) {
  std::string line;
  for (int i = 0; i < kMaxLineLength; ++i)
    line.push_back(static_cast<char>(kind == 0 ? 0x80 + i % 32 : 0xDB));
  return line;
}

void BM_ComposeHeaviestSeal(benchmark::State &st) {
  auto canvas = std::make_unique<Canvas>();
  auto font = std::make_unique<GlyphFont>();
  if (LoadGlyphFont(*font, {ZOLVO_DATA_DIR "/script"}).source != FontSource::Found) {
    st.SkipWithError("the bundled font is not in the build tree");
    return;
  }
  std::u32string line;
  for (const char c : HeavyLine(static_cast<int>(st.range(0))))
    line.push_back(static_cast<unsigned char>(c));
  SealRequest request;
  request.clockwise.assign(kMaxGroupLines, line);
  request.counterClockwise.assign(kMaxGroupLines, line);
  if (st.range(1) == 1) {
    request.centreKind = CentreKind::Text;
    request.centre.assign(kMaxGroupLines, line);
  }
  request.glyphs.font = font.get();
  for (auto _ : st) {
    ClearCanvas(*canvas);
    ComposeSeal(request, *canvas);
    benchmark::DoNotOptimize(canvas->upper.data());
  }
}
BENCHMARK(BM_ComposeHeaviestSeal)
    ->ArgNames({"letters", "centreText"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_RotatePoint(benchmark::State &st) {
  AngleTables tables;
  BuildAngleTables(tables);
  int16_t angle = 0;
  double x = -16;
  for (auto _ : st) {
    CanvasPoint p = RotatePoint(tables, x, 340, 0, 384, 384, 0, 0, angle);
    benchmark::DoNotOptimize(p);
    angle = static_cast<int16_t>(angle == 359 ? 0 : angle + 1);
    x = x == 15 ? -16 : x + 1;
  }
}
BENCHMARK(BM_RotatePoint);

} // namespace
} // namespace zolvo
