// A composed seal made a realistic impression with its description: the
// image on its page, the ground truth's placement (every point placed as
// the pixels were, the ink each line and glyph kept, legibility), and the
// text regions a data set's labels are made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "dataset/labels.h"
#include "dataset/page_text.h"
#include "engine/seal_layout.h"
#include "realism/realism.h"
#include "truth/ground_truth.h"

namespace zolvo {

inline constexpr double kDefaultIllegibleBelow = 0.5;

// A seal of any kind as the realistic run takes it: its coverage as drawn
// and after the classic effects, where each glyph's ink lies, and its lines.
struct SealCoverage {
  GreyImage drawn, worn;
  // Or lent by the seal's maker, which keeps them while the run is made;
  // and worn as drawn when no effect wore it (worn then left empty).
  const GreyImage *drawnAt = nullptr, *wornAt = nullptr;
  bool wornAsDrawn = false;
  const GreyImage &Drawn() const { return drawnAt ? *drawnAt : drawn; }
  const GreyImage &Worn() const { return wornAt ? *wornAt : wornAsDrawn ? Drawn() : worn; }
  struct Glyph {
    PixelBox ink;    // image pixels
    size_t line = 0; // index in lines; lines.size() for none
  };
  std::vector<Glyph> glyphs;
  struct Line {
    std::string text;                // UTF-8; a line of spaces only has no region
    std::vector<ImagePoint> polygon; // image coordinates; empty: no region
    bool curved = true;
  };
  std::vector<Line> lines;
  SealInks inks; // parts in inks of their own; empty: the one ink
};

// What the page holds besides the seal: its own printed text, under the
// ink, and more impressions of the same seal.
struct PageContents {
  const PageText *text = nullptr;
  Rgb textInk{34, 34, 38};
  int seals = 1;        // impressions of the seal
  bool overlap = false; // placed anywhere about the middle, rather than apart
};

struct RealisticRun {
  bool ok = false;
  std::string error;
  RealisticSeal seal;
  TruthPlacement truth;            // its place function refers to seal.placement: keep the run where it is
  std::vector<TextRegion> regions; // every line with a character, in the lines' order
};

// The classic seal as coverage: drawn, the canvas as composed; worn, after
// the classic effects (the same canvas when there were none). Lines keep
// their text UTF-8 (code page 866 bytes turned into their characters when
// codePage866).
SealCoverage CoverageOfCanvas(const Canvas &drawn, const Canvas &worn, const SealLayout &layout,
                              bool codePage866);

// The seal made a photograph on its page: the values drawn from the
// settings with the seed, the paper (the background, or generated), the
// page's text printed on it, each impression's ink laid over both, the page
// captured. Several impressions are each drawn with a seed of their own, on
// a page with room for them, apart (a cell each of a grid) unless they may
// overlap (then about the middle of one sheet half as large again); their lines are among the regions, after
// the first one's, and in the ground truth's otherSeals.
void MakeRealisticRun(RealisticRun &run, const SealCoverage &seal, Rgb ink, Rgb paper,
                      const RealismSettings &settings, const std::string &level, uint64_t seed,
                      const RgbImage *background, double illegibleBelow, const PageContents &contents = {});

// The classic seal's run: MakeRealisticRun of CoverageOfCanvas.
void MakeRealisticRun(RealisticRun &run, const Canvas &drawn, const Canvas &worn, const SealLayout &layout,
                      bool codePage866, Rgb ink, Rgb paper, const RealismSettings &settings,
                      const std::string &level, uint64_t seed, const RgbImage *background,
                      double illegibleBelow, const PageContents &contents = {});

} // namespace zolvo
