// Effect lines over a composed seal: single walks, and whole runs of 65,535
// lines of each kind in pattern 9.
#include <benchmark/benchmark.h>

#include "canvas/primitives.h"
#include "engine/effects.h"
#include "layout/border_rings.h"

namespace zolvo {
namespace {

Canvas ComposedSeal() {
  Canvas canvas;
  DrawBorderRings(canvas, ClassicGeometry(true, 2), {});
  for (int r = 20; r <= 200; r += 9)
    DrawRing(canvas, 384, 384, r);
  DrawDisk(canvas, 384, 384, 15);
  return canvas;
}

void BM_WalkLineDiagonal(benchmark::State &state) {
  Canvas canvas = ComposedSeal();
  const uint8_t smear = static_cast<uint8_t>(state.range(0));
  for (auto _ : state) {
    WalkLine(canvas, -3, -3, 771, 771, smear, 3);
    benchmark::DoNotOptimize(canvas.upper.data());
  }
  state.SetItemsProcessed(state.iterations() * 775);
}
BENCHMARK(BM_WalkLineDiagonal)->Arg(1)->Arg(0);

// A whole run: 65,535 lines of pattern 9 with the percentage after each.
void BM_EffectRun(benchmark::State &state) {
  const Canvas seal = ComposedSeal();
  EffectRun effect;
  effect.kind = state.range(0) == 1 ? EffectKind::Smear : EffectKind::KnockOut;
  effect.lineCount = 65535;
  effect.tolerance = 3;
  effect.pattern = 9;
  int shown = 0;
  const ProgressFn progress = [&shown](Stage, int percent) { shown = percent; };
  for (auto _ : state) {
    state.PauseTiming();
    Canvas canvas = seal;
    RandomSource random;
    SeedRandom(random, 1);
    state.ResumeTiming();
    ApplyEffect(canvas, random, effect, progress);
    benchmark::DoNotOptimize(canvas.lower.data());
  }
}
BENCHMARK(BM_EffectRun)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zolvo
