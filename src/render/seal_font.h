// The font a seal's letters are drawn from, opened from the bytes of its
// file: a classic glyph font (the bundled "script" among them) or an
// outline font (TrueType, OpenType, a face of a collection) whose glyphs are
// rendered into cells once per character. An opened font is shared by the
// seals composed at once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "lettering/glyph_cells.h"
#include "lettering/glyph_font.h"
#include "lettering/outline_font.h"

namespace zolvo {

struct SealFont {
  std::string file;     // as named, for messages
  bool outline = false; // the text is then Unicode; otherwise code page 866 bytes
  std::unique_ptr<GlyphFont> classic;
  OutlineFont outlineFont;
  mutable GlyphCellStore cells; // the outline font's glyphs as rendered so far (it locks itself)
  std::string faceName;         // "DejaVu Sans Bold"
};

enum class FontOpenStatus {
  Opened,
  NotAFont,          // neither an outline font nor a classic glyph font of 57375 bytes
  NoSuchFace,        // the outline font has no face of that index
  ClassicHasOneFace, // a classic glyph font with a face index other than 0
  Unusable,          // an outline font FreeType cannot use (cut short, no outlines, broken)
};

struct FontOpening {
  FontOpenStatus status = FontOpenStatus::NotAFont;
  std::string reason; // FreeType's words, when not opened
  long faceCount = 0; // faces in the file
};

// Opens face faceIndex of the font file's bytes into font (file is left as
// it was): an outline font, or else a classic glyph font of exactly 57375
// bytes.
FontOpening OpenSealFont(std::vector<uint8_t> bytes, long faceIndex, SealFont &font);

// The bundled glyph font from the bytes of "script" (the first 57375; a
// short file leaves the rest blank): the bytes taken.
size_t OpenClassicFont(std::span<const uint8_t> bytes, SealFont &font);

// Whether the font draws c from a glyph of its own (renders it if need be).
bool FontHasGlyph(const SealFont &font, char32_t c);

// The glyph set the lettering draws the characters of the lines with: the
// classic font's bytes, or cells of the outline font's glyphs kept in
// cells (which must live as long as the set is used).
GlyphSet GlyphsFor(const SealFont &font, std::span<const std::u32string> lines,
                   std::unordered_map<char32_t, GlyphCell> &cells);

} // namespace zolvo
