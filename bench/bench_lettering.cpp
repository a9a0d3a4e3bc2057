// The heaviest seals: five clockwise and five counter-clockwise lines of 255
// characters round the circle ("/u"), with the rings and either the emblem
// or, with "/t", five centre lines of 255 characters; and RotatePoint alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "layout/border_rings.h"
#include "layout/emblem.h"
#include "lettering/angles.h"
#include "lettering/glyph_font.h"
#include "lettering/lettering.h"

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
  auto state = std::make_unique<LetteringState>();
  const LetteringInputs inputs{ZOLVO_DATA_DIR "/script"};
  state->fontLoad = LoadGlyphFont(state->font, {inputs.installedFontPath});
  if (state->fontLoad.source != FontSource::Found) {
    st.SkipWithError("the bundled font is not in the build tree");
    return;
  }
  state->fontLoaded = true;
  SealOptions options;
  options.counterClockwise = true;
  options.centreText = st.range(1) == 1;
  SealText text;
  const std::string line = HeavyLine(static_cast<int>(st.range(0)));
  text.clockwiseLines.fill(line);
  text.counterClockwiseLines.fill(line);
  text.centreLines.fill(line);
  text.clockwiseCount = text.counterClockwiseCount = text.centreCount = kMaxGroupLines;
  std::string capture;
  Console console;
  OpenConsole(console, {.fd = -1, .sink = ScreenSink::Transcript, .charset = "UTF-8", .capture = &capture});
  LetteringReport report;
  for (auto _ : st) {
    ClearCanvas(*canvas);
    SetTextMode(console);
    capture.clear();
    const int inner = DrawBorderRings(console, *canvas, options.doubleFrame, text.clockwiseCount);
    if (options.centreText)
      DrawTextCentre(console, *canvas, text, inputs, *state, report);
    else
      DrawEmblemCentre(console, *canvas, ComputeCentreScale(inner));
    DrawArcLettering(console, *canvas, options, text, inputs, *state, report);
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
