// Horizontal lines of text across the middle of the seal.
#pragma once

#include <cstdint>
#include <string_view>

#include "canvas/canvas.h"
#include "lettering/arc_lettering.h"
#include "lettering/glyph_font.h"
#include "lettering/placement.h"

namespace zolvo {

// Line g of n, unscaled (one glyph pixel to one canvas pixel), 40 pixels per
// character, centred on column centreX; its glyph rows take canvas rows
// top + 1 .. top + 45 with top = centreY + 50 (g - n div 2) - 25. Every
// character, space and "*" included, is drawn from its glyph and counted.
// Pixels beyond the canvas are left out. Every character but a space is
// told to `placements` when given.
void DrawCentreText(Canvas &canvas, const GlyphSet &glyphs, LetterProgress &progress,
                    const std::function<void(int)> &percent, std::u32string_view line, int16_t centreX,
                    int16_t centreY, int g, int n, const PlacementFn *placements = nullptr);

} // namespace zolvo
