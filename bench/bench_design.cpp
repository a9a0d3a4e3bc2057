// A designed seal (two lines along the arcs, a star, two borders) laid out
// and rasterised at 768, 4096 and 16384 pixels across, and encoded as PNG;
// the fonts opened once, as a run opens them once.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/design.h"
#include "design/encode_design.h"

namespace zolvo {
namespace {

TypeFace &Font() {
  static TypeFace face = [] {
    TypeFace f;
    std::ifstream in(std::string(ZOLVO_DATA_DIR) + "/DejaVuSansCondensed-Bold.ttf", std::ios::binary);
    OpenTypeFace({std::istreambuf_iterator<char>(in), {}}, 0, f);
    return f;
  }();
  return face;
}

DesignSpec Seal(double pixels) {
  DesignSpec spec;
  spec.borders = {{0, 1.2, BorderStyle::Solid}, {1.8, 0.4, BorderStyle::Solid}};
  DesignLine top, bottom;
  top.text = U"ACME TRADING LIMITED";
  bottom.text = U"LONDON";
  bottom.place = LinePlace::Bottom;
  spec.lines = {top, bottom};
  DesignItem star;
  star.kind = ItemKind::Star;
  spec.centre = {star};
  spec.pixelsPerMm = (pixels - 2) / spec.shape.width;
  return spec;
}

void BM_DesignedSeal(benchmark::State &st) {
  TypeFace *faces[] = {&Font()};
  const DesignSpec spec = Seal(static_cast<double>(st.range(0)));
  Coverage coverage;
  for (auto _ : st) {
    const DesignResult result = LayOutDesign(spec, faces);
    if (!result.ok || !RasteriseDesign(result, coverage)) {
      st.SkipWithError("the seal was refused");
      break;
    }
    benchmark::DoNotOptimize(coverage.pixels.data());
  }
}
BENCHMARK(BM_DesignedSeal)->Arg(768)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_DesignedSealPng(benchmark::State &st) {
  TypeFace *faces[] = {&Font()};
  const DesignSpec spec = Seal(static_cast<double>(st.range(0)));
  Coverage coverage;
  RasteriseDesign(LayOutDesign(spec, faces), coverage);
  for (auto _ : st)
    benchmark::DoNotOptimize(EncodeDesignPng(coverage, {}).data());
}
BENCHMARK(BM_DesignedSealPng)->Arg(768)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zolvo
