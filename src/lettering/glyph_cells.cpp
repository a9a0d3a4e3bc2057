#include "lettering/glyph_cells.h"

#include <algorithm>

namespace zolvo {

const RenderedGlyph &StoreGlyph(GlyphCellStore &store, char32_t c) {
  const std::lock_guard<std::mutex> lock(store.mutex);
  const auto found = store.glyphs.find(c);
  if (found != store.glyphs.end())
    return found->second;
  RenderedGlyph &glyph = store.glyphs[c];
  if (!IsBlankCharacter(c))
    glyph.found = RenderOutlineCell(store.fonts, c, glyph.cell, &glyph.outline);
  return glyph;
}

void CollectCells(GlyphCellStore &store, std::span<const std::u32string> lines,
                  std::unordered_map<char32_t, GlyphCell> &cells, std::vector<char32_t> &missing) {
  for (const std::u32string &line : lines)
    for (char32_t c : line) {
      if (IsBlankCharacter(c) || cells.contains(c))
        continue;
      const RenderedGlyph &glyph = StoreGlyph(store, c);
      if (glyph.found)
        cells.emplace(c, glyph.cell);
      else if (std::find(missing.begin(), missing.end(), c) == missing.end())
        missing.push_back(c);
    }
}

} // namespace zolvo
