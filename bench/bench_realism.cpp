// Realistic impressions of a composed seal: each stage alone at 768 pixels,
// the whole of it on a 1024 x 1024 page at each level, the encoders of the
// result (PNG at each compression, JPEG) side by side, and a data set's
// image with its PNG.
#include <benchmark/benchmark.h>

#include "canvas/primitives.h"
#include "formats/encode_jpeg.h"
#include "formats/encode_png_rgb.h"
#include "layout/border_rings.h"
#include "realism/realism.h"

namespace zolvo {
namespace {

GreyImage SealCoverage() {
  Canvas canvas;
  DrawBorderRings(canvas, ClassicGeometry(true, 2), {});
  for (int r = 20; r <= 200; r += 9)
    DrawRing(canvas, 384, 384, r);
  DrawDisk(canvas, 384, 384, 15);
  return CoverageFromCanvas(canvas);
}

RealismSettings Level(int level) {
  RealismSettings settings = RealismPreset(static_cast<RealismLevel>(level));
  settings.pageWidth = settings.pageHeight = 1024;
  return settings;
}

void BM_InkImpression(benchmark::State &state) {
  const GreyImage seal = SealCoverage();
  const RealismValues values = DrawRealism(Level(static_cast<int>(state.range(0))), 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(InkImpression(seal, kClassicInk, values, 1).ink.data());
}
BENCHMARK(BM_InkImpression)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_GeneratedPaper(benchmark::State &state) {
  const RealismValues values = DrawRealism(Level(2), 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(GeneratedPaper(1024, 1024, kWhite, values, 1).rgb.data());
}
BENCHMARK(BM_GeneratedPaper)->Unit(benchmark::kMillisecond);

void BM_LayImpression(benchmark::State &state) {
  const RealismValues values = DrawRealism(Level(2), 1);
  const SealImpression ink = InkImpression(SealCoverage(), kClassicInk, values, 1);
  const PageImage paper = GeneratedPaper(1024, 1024, kWhite, values, 1);
  const Placement placement = MakePlacement(values, 768, 768, 1024, 1024);
  for (auto _ : state) {
    PageImage page = paper;
    LayImpression(page, ink, placement, 0.9);
    benchmark::DoNotOptimize(page.rgb.data());
  }
}
BENCHMARK(BM_LayImpression)->Unit(benchmark::kMillisecond);

// A page's print (bands of text-like coverage over an eighth of it) laid
// on a 1184 x 1184 page.
void BM_LayPrint(benchmark::State &state) {
  const RealismValues values = DrawRealism(Level(2), 1);
  const PageImage paper = GeneratedPaper(1184, 1184, kWhite, values, 1);
  GreyImage print{1184, 1184, std::vector<uint8_t>(1184 * 1184)};
  for (int y = 0; y < 1184; ++y)
    for (int x = 60; x < 1124; ++x)
      if (y % 40 < 14 && (x * 7 + y * 3) % 11 < 4)
        print.pixels[static_cast<size_t>(y) * 1184 + x] = static_cast<uint8_t>(80 + (x * 13 + y) % 176);
  for (auto _ : state) {
    PageImage page = paper;
    LayPrint(page, print, Rgb{20, 20, 20});
    benchmark::DoNotOptimize(page.rgb.data());
  }
}
BENCHMARK(BM_LayPrint)->Unit(benchmark::kMillisecond);

void BM_CapturePage(benchmark::State &state) {
  const RealismValues values = DrawRealism(Level(static_cast<int>(state.range(0))), 1);
  const PageImage paper = GeneratedPaper(1024, 1024, kWhite, values, 1);
  std::string error;
  for (auto _ : state) {
    RgbImage page = RgbFromPage(paper);
    CapturePage(page, values, 1, error);
    benchmark::DoNotOptimize(page.pixels.data());
  }
}
BENCHMARK(BM_CapturePage)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The capture's JPEG re-compression alone, at a medium capture's sensor size.
void BM_RecompressJpeg(benchmark::State &state) {
  const RealismValues values = DrawRealism(Level(2), 1);
  const PageImage paper = GeneratedPaper(778, 778, kWhite, values, 1);
  const RgbImage page = RgbFromPage(paper);
  std::string error;
  for (auto _ : state) {
    RgbImage copy = page;
    RecompressJpeg(copy, 70, error);
    benchmark::DoNotOptimize(copy.pixels.data());
  }
}
BENCHMARK(BM_RecompressJpeg)->Unit(benchmark::kMillisecond);

// The whole impression on a 1024 x 1024 page, levels light, medium, heavy.
void BM_RenderRealistic(benchmark::State &state) {
  const GreyImage seal = SealCoverage();
  const RealismSettings settings = Level(static_cast<int>(state.range(0)));
  uint64_t seed = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        RenderRealistic(seal, kClassicInk, kWhite, settings, ++seed).image.pixels.data());
}
BENCHMARK(BM_RenderRealistic)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The medium impression's encoders: PNG fast, default, small; JPEG 90.
void BM_EncodeRealistic(benchmark::State &state) {
  const RgbImage image = RenderRealistic(SealCoverage(), kClassicInk, kWhite, Level(2), 1).image;
  size_t bytes = 0;
  for (auto _ : state) {
    if (state.range(0) < 3) {
      bytes = EncodeRgbPng(image, static_cast<PngCompression>(state.range(0))).size();
    } else {
      std::vector<uint8_t> out;
      std::string error;
      EncodeJpeg(image, kDefaultJpegQuality, out, error);
      bytes = out.size();
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeRealistic)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// A data set's image as --dataset makes each: the seal on generated paper a
// quarter larger, medium realism, then its PNG, fast against default.
void BM_DatasetImage(benchmark::State &state) {
  const GreyImage seal = SealCoverage();
  const RealismSettings settings = RealismPreset(RealismLevel::Medium);
  uint64_t seed = 0;
  for (auto _ : state) {
    const RgbImage image = RenderRealistic(seal, kClassicInk, kWhite, settings, ++seed).image;
    benchmark::DoNotOptimize(EncodeRgbPng(image, static_cast<PngCompression>(state.range(0))).data());
  }
}
BENCHMARK(BM_DatasetImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zolvo
