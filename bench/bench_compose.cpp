// Composing alone, in the process, through ComposeSeal: the heaviest seal
// (five clockwise and five counter-clockwise lines of 255 capitals, five
// centre lines of 255, the double frame) and a typical one (two clockwise
// lines, the emblem, the single frame). The seals bench/compare.sh times as
// whole runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "classic/data_files.h"
#include "engine/compose.h"

namespace zolvo {
namespace {

// Code page 866 byte values as glyph codes.
std::u32string Cp866(std::initializer_list<unsigned char> bytes) { return {bytes.begin(), bytes.end()}; }

std::u32string Capitals() { // А..Я in turn
  std::u32string line;
  for (int i = 0; i < kMaxLineLength; ++i)
    line.push_back(static_cast<char32_t>(0x80 + i % 32));
  return line;
}

SealRequest HeaviestSeal() {
  SealRequest request;
  request.clockwise.assign(kMaxGroupLines, Capitals());
  request.counterClockwise.assign(kMaxGroupLines, Capitals());
  request.centre.assign(kMaxGroupLines, Capitals());
  request.centreKind = CentreKind::Text;
  request.doubleFrame = true;
  return request;
}

SealRequest TypicalSeal() {
  SealRequest request;
  // "ПЕРВАЯ СТРОКА ПЕЧАТИ * ООО" and "ВТОРАЯ"
  request.clockwise = {Cp866({0x8F, 0x85, 0x90, 0x82, 0x80, 0x9F, ' ',  0x91, 0x92, 0x90, 0x8E, 0x8A, 0x80,
                              ' ',  0x8F, 0x85, 0x97, 0x80, 0x92, 0x88, ' ',  '*',  ' ',  0x8E, 0x8E, 0x8E}),
                       Cp866({0x82, 0x92, 0x8E, 0x90, 0x80, 0x9F})};
  request.centreKind = CentreKind::Emblem;
  return request;
}

void BM_Compose(benchmark::State &st, SealRequest request) {
  auto canvas = std::make_unique<Canvas>();
  auto font = std::make_unique<GlyphFont>();
  if (LoadGlyphFont(*font, {ZOLVO_DATA_DIR "/script"}).source != FontSource::Found) {
    st.SkipWithError("the bundled font is not in the build tree");
    return;
  }
  request.glyphs.font = font.get();
  for (auto _ : st) {
    ClearCanvas(*canvas);
    ComposeSeal(request, *canvas);
    benchmark::DoNotOptimize(canvas->upper.data());
  }
}
BENCHMARK_CAPTURE(BM_Compose, Heaviest, HeaviestSeal())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, Typical, TypicalSeal())->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zolvo
