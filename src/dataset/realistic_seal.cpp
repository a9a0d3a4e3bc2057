#include "dataset/realistic_seal.h"

#include "lettering/code_page.h"

namespace zolvo {

void MakeRealisticRun(RealisticRun &run, const Canvas &drawn, const Canvas &worn, const SealLayout &layout,
                      bool codePage866, Rgb ink, Rgb paper, const RealismSettings &settings,
                      const std::string &level, uint64_t seed, const RgbImage *background,
                      double illegibleBelow) {
  run = RealisticRun{};
  const GreyImage before = CoverageFromCanvas(drawn);
  run.seal = RenderRealistic(CoverageFromCanvas(worn), ink, paper, settings, seed, background);
  if (!run.seal.ok) {
    run.error = run.seal.error;
    return;
  }
  TruthPlacement &t = run.truth;
  const Placement *placement = &run.seal.placement;
  t.place = [placement](ImagePoint p) { return PlacePoint(*placement, p); };
  t.matrix = run.seal.placement.m;
  t.width = run.seal.image.width;
  t.height = run.seal.image.height;
  t.illegibleBelow = illegibleBelow;
  t.level = level;
  t.seed = seed;
  for (const RealismParamInfo &info : RealismParamTable())
    t.values.emplace_back(info.name, run.seal.values[info.param]);
  // Each glyph's share, and each line's as the ink-weighted mean of its
  // glyphs'.
  std::vector<double> lineSum(layout.lines.size()), lineCount(layout.lines.size());
  for (const GlyphPlacement &g : layout.glyphs) {
    long count = 0;
    for (int y = g.ink.top; y < g.ink.bottom; ++y)
      for (int x = g.ink.left; x < g.ink.right; ++x)
        count += before.At(x, y) >= 128;
    const double share = InkSurvival(before, run.seal.impression, g.ink);
    t.glyphSurvival.push_back(share);
    const size_t line = LineOfGlyph(layout, g);
    if (line < layout.lines.size()) {
      lineSum[line] += share * static_cast<double>(count);
      lineCount[line] += static_cast<double>(count);
    }
  }
  for (size_t k = 0; k < layout.lines.size(); ++k) {
    const LineLayout &line = layout.lines[k];
    const double share = lineCount[k] > 0 ? lineSum[k] / lineCount[k] : 1.0;
    t.lineSurvival.push_back(share);
    t.lineLegible.push_back(share >= illegibleBelow);
    if (line.polygon.empty() || line.text.find_first_not_of(U' ') == std::u32string::npos)
      continue;
    TextRegion region;
    for (char32_t c : line.text)
      region.text += Utf8(codePage866 && c <= 0xFF ? Cp866CodePoint(static_cast<uint8_t>(c)) : c);
    for (const ImagePoint &p : line.polygon)
      region.polygon.push_back(PlacePoint(run.seal.placement, p));
    region.legible = share >= illegibleBelow;
    region.inkSurvival = share;
    region.curved = line.group != LineGroup::Centre;
    run.regions.push_back(std::move(region));
  }
  run.ok = true;
}

} // namespace zolvo
