#include "dataset/realistic_seal.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/random.h"
#include "lettering/code_page.h"

namespace zolvo {

SealCoverage CoverageOfCanvas(const Canvas &drawn, const Canvas &worn, const SealLayout &layout,
                              bool codePage866) {
  SealCoverage seal;
  seal.drawn = CoverageFromCanvas(drawn);
  seal.wornAsDrawn = &drawn == &worn;
  if (!seal.wornAsDrawn)
    seal.worn = CoverageFromCanvas(worn);
  for (const GlyphPlacement &g : layout.glyphs)
    seal.glyphs.push_back({g.ink, LineOfGlyph(layout, g)});
  for (const LineLayout &line : layout.lines) {
    SealCoverage::Line out;
    if (!line.polygon.empty() && line.text.find_first_not_of(U' ') != std::u32string::npos)
      for (char32_t c : line.text)
        out.text += Utf8(codePage866 && c <= 0xFF ? Cp866CodePoint(static_cast<uint8_t>(c)) : c);
    out.polygon = line.polygon;
    out.curved = line.group != LineGroup::Centre;
    seal.lines.push_back(std::move(out));
  }
  return seal;
}

namespace {

using P = RealismParam;

// The shares of a seal's drawn ink its glyphs and lines kept.
struct Survival {
  std::vector<double> glyphs, lines;
};

// The pixels of a box with ink as drawn (128 and over).
long InkedIn(const GreyImage &drawn, const PixelBox &box) {
  const int left = std::max(box.left, 0), right = std::min(box.right, drawn.width);
  long count = 0;
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, drawn.height); ++y) {
    const uint8_t *row = drawn.pixels.data() + static_cast<size_t>(y) * drawn.width;
    unsigned inRow = 0;
    for (int x = left; x < right; ++x)
      inRow += row[x] >> 7;
    count += inRow;
  }
  return count;
}

Survival Survived(const SealCoverage &seal, const SealImpression &impression) {
  Survival out;
  std::vector<double> lineSum(seal.lines.size()), lineCount(seal.lines.size());
  const GreyImage &drawn = seal.Drawn();
  for (const SealCoverage::Glyph &g : seal.glyphs) {
    const long count = InkedIn(drawn, g.ink);
    const double share = InkSurvival(drawn, impression, g.ink);
    out.glyphs.push_back(share);
    if (g.line < seal.lines.size()) {
      lineSum[g.line] += share * static_cast<double>(count);
      lineCount[g.line] += static_cast<double>(count);
    }
  }
  for (size_t k = 0; k < seal.lines.size(); ++k)
    out.lines.push_back(lineCount[k] > 0 ? lineSum[k] / lineCount[k] : 1.0);
  return out;
}

void AddRegions(const SealCoverage &seal, const Placement &placement, const Survival &survival,
                double illegibleBelow, std::vector<TextRegion> &regions) {
  for (size_t k = 0; k < seal.lines.size(); ++k) {
    const SealCoverage::Line &line = seal.lines[k];
    if (line.polygon.empty() || line.text.empty())
      continue;
    TextRegion region;
    region.text = line.text;
    for (const ImagePoint &p : line.polygon)
      region.polygon.push_back(PlacePoint(placement, p));
    region.legible = survival.lines[k] >= illegibleBelow;
    region.inkSurvival = survival.lines[k];
    region.curved = line.curved;
    regions.push_back(std::move(region));
  }
}

std::vector<std::pair<std::string, double>> NamedValues(const RealismValues &values) {
  std::vector<std::pair<std::string, double>> out;
  for (const RealismParamInfo &info : RealismParamTable())
    out.emplace_back(info.name, values[info.param]);
  return out;
}

} // namespace

void MakeRealisticRun(RealisticRun &run, const SealCoverage &seal, Rgb ink, Rgb paper,
                      const RealismSettings &settings, const std::string &level, uint64_t seed,
                      const RgbImage *background, double illegibleBelow, const PageContents &contents) {
  run = RealisticRun{};
  const GreyImage &coverage = seal.Worn();
  const int seals = std::max(1, contents.seals);
  RealisticSeal &out = run.seal;
  out.values = DrawRealism(settings, seed);
  // Generated paper is a sheet with room round the seal (a quarter of its
  // size), unless the page's size is given; without realism the seal's own.
  // Several impressions have a cell each of such a sheet.
  // Impressions that may overlap share one sheet with more room.
  const bool apart = seals > 1 && !contents.overlap;
  const int columns = apart ? static_cast<int>(std::ceil(std::sqrt(static_cast<double>(seals)))) : 1;
  const int rows = apart ? (seals + columns - 1) / columns : 1;
  const double room = seals > 1 && !apart ? 1.5 : RealismIsNone(settings) && seals == 1 ? 1.0 : 1.25;
  int pageWidth = settings.pageWidth > 0 ? settings.pageWidth
                                         : static_cast<int>(std::lround(coverage.width * room * columns));
  int pageHeight = settings.pageHeight > 0 ? settings.pageHeight
                                           : static_cast<int>(std::lround(coverage.height * room * rows));
  PageImage page;
  if (background) {
    page = PageFromRgb(*background);
    pageWidth = background->width;
    pageHeight = background->height;
  } else {
    page = GeneratedPaper(pageWidth, pageHeight, paper, out.values, seed);
  }
  // The page's own print, under the ink.
  if (contents.text) {
    GreyImage print;
    if (!SetPageText(*contents.text, pageWidth, pageHeight, seed, print, run.error)) {
      run.error = "the printed text's font: " + run.error;
      return;
    }
    LayPrint(page, print, contents.textInk);
  }
  // Each impression: its values (the first one's drawn with the seed), its
  // place, its ink.
  const bool positionGiven = settings.range[static_cast<size_t>(P::PositionX)].has_value() ||
                             settings.range[static_cast<size_t>(P::PositionY)].has_value();
  for (int k = 0; k < seals; ++k) {
    const uint64_t own = k == 0 ? seed : HashBits(seed, 0x7365616Cu, static_cast<uint64_t>(k)); // "seal"
    RealismValues values = k == 0 ? out.values : DrawRealism(settings, own);
    if (seals > 1 && !positionGiven) {
      CounterRandom random{HashBits(seed, 0x706C616365u, static_cast<uint64_t>(k)), 0}; // "place"
      if (contents.overlap) {
        values.value[static_cast<size_t>(P::PositionX)] = 0.38 + 0.24 * NextUnit(random);
        values.value[static_cast<size_t>(P::PositionY)] = 0.38 + 0.24 * NextUnit(random);
      } else {
        const int column = k % columns, row = k / columns;
        values.value[static_cast<size_t>(P::PositionX)] = (column + 0.45 + 0.1 * NextUnit(random)) / columns;
        values.value[static_cast<size_t>(P::PositionY)] = (row + 0.45 + 0.1 * NextUnit(random)) / rows;
      }
    }
    const Placement placement = MakePlacement(values, coverage.width, coverage.height, pageWidth, pageHeight);
    SealImpression impression = InkImpression(coverage, ink, values, own, &seal.inks);
    LayImpression(page, impression, placement, values[P::InkOpacity]);
    if (k == 0) {
      out.values = values;
      out.placement = placement;
      out.impression = std::move(impression);
      continue;
    }
    const Survival survival = Survived(seal, impression);
    TruthPlacement::OtherSeal other;
    other.matrix = placement.m;
    other.values = NamedValues(values);
    for (size_t i = 0; i < seal.lines.size(); ++i) {
      if (seal.lines[i].polygon.empty() || seal.lines[i].text.empty())
        continue;
      TruthPlacement::OtherSeal::Line line{
          seal.lines[i].text, {}, survival.lines[i], survival.lines[i] >= illegibleBelow};
      for (const ImagePoint &p : seal.lines[i].polygon)
        line.polygon.push_back(PlacePoint(placement, p));
      other.lines.push_back(std::move(line));
    }
    run.truth.otherSeals.push_back(std::move(other));
    AddRegions(seal, placement, survival, illegibleBelow, run.regions);
  }
  out.image = RgbFromPage(std::move(page));
  if (!CapturePage(out.image, out.values, seed, out.error)) {
    run.error = out.error;
    return;
  }
  out.ok = true;

  TruthPlacement &t = run.truth;
  const Placement *placed = &out.placement;
  t.place = [placed](ImagePoint p) { return PlacePoint(*placed, p); };
  t.matrix = out.placement.m;
  t.width = out.image.width;
  t.height = out.image.height;
  t.illegibleBelow = illegibleBelow;
  t.level = level;
  t.seed = seed;
  t.values = NamedValues(out.values);
  const Survival survival = Survived(seal, out.impression);
  t.glyphSurvival = survival.glyphs;
  t.lineSurvival = survival.lines;
  for (double share : survival.lines)
    t.lineLegible.push_back(share >= illegibleBelow);
  // The first impression's regions first.
  std::vector<TextRegion> others = std::move(run.regions);
  run.regions.clear();
  AddRegions(seal, out.placement, survival, illegibleBelow, run.regions);
  run.regions.insert(run.regions.end(), std::make_move_iterator(others.begin()),
                     std::make_move_iterator(others.end()));
  run.ok = true;
}

void MakeRealisticRun(RealisticRun &run, const Canvas &drawn, const Canvas &worn, const SealLayout &layout,
                      bool codePage866, Rgb ink, Rgb paper, const RealismSettings &settings,
                      const std::string &level, uint64_t seed, const RgbImage *background,
                      double illegibleBelow, const PageContents &contents) {
  MakeRealisticRun(run, CoverageOfCanvas(drawn, worn, layout, codePage866), ink, paper, settings, level, seed,
                   background, illegibleBelow, contents);
}

} // namespace zolvo
