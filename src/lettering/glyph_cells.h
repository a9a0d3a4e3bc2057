// Glyph cells rendered from outline fonts, each distinct character once,
// kept for the whole run and shared by the threads that compose seals.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "lettering/outline_font.h"

namespace zolvo {

struct RenderedGlyph {
  bool found = false; // false: no font of the store has the character
  GlyphCell cell{};
  CellOutline outline;
};

// The fonts (the first one asked first) and what they rendered so far. The
// fonts are only touched under the lock; a glyph once rendered never moves
// or changes.
struct GlyphCellStore {
  std::vector<OutlineFont *> fonts;
  std::mutex mutex;
  std::unordered_map<char32_t, RenderedGlyph> glyphs;
};

// Whether a character is drawn without a glyph: the blanks.
inline bool IsBlankCharacter(char32_t c) { return c == U' ' || c == 0xA0 || c == 0; }

// The glyph of c, rendered now if it was not yet. Never null.
const RenderedGlyph &StoreGlyph(GlyphCellStore &store, char32_t c);

// The cells of every character of the lines (blanks left out) into cells,
// and the characters that no font has, each once, into missing.
void CollectCells(GlyphCellStore &store, std::span<const std::u32string> lines,
                  std::unordered_map<char32_t, GlyphCell> &cells, std::vector<char32_t> &missing);

} // namespace zolvo
