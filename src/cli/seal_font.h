// The font a seal's letters are drawn from: the bundled glyph font
// "script", a classic glyph font named by --font, or an outline font
// (TrueType, OpenType, a face of a collection) whose glyphs are rendered
// into cells once per character. Fonts are opened once a run and shared by
// the seals composed at once.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "lettering/glyph_cells.h"
#include "lettering/glyph_font.h"

namespace zolvo {

struct SealFont {
  std::string file;     // as named, for messages
  bool outline = false; // the text is then Unicode; otherwise code page 866 bytes
  std::unique_ptr<GlyphFont> classic;
  OutlineFont outlineFont;
  mutable GlyphCellStore cells; // the outline font's glyphs as rendered so far (it locks itself)
  std::string faceName;         // "DejaVu Sans Bold"
};

struct FontOutcome {
  const SealFont *font = nullptr; // null on failure
  int exitCode = 0;
  std::string error; // "FILE: reason", without "zolvo: "
};

// Every font the run opened, by file and face index ("" is the bundled
// font); a failure is kept too, so a file is read once however many seals
// name it.
struct FontShelf {
  std::string dataDir; // where the bundled "script" lies
  std::mutex mutex;
  std::map<std::pair<std::string, long>, std::unique_ptr<SealFont>> fonts;
  std::map<std::pair<std::string, long>, FontOutcome> failures;
};

// The font of a file ("" for the bundled one) and face, opened on first use.
FontOutcome ShelvedFont(FontShelf &shelf, const std::string &file, long faceIndex);

// Whether the font draws c from a glyph of its own (renders it if need be).
bool FontHasGlyph(const SealFont &font, char32_t c);

// The glyph set the lettering draws the characters of the lines with: the
// classic font's bytes, or cells of the outline font's glyphs kept in
// cells (which must live as long as the set is used).
GlyphSet GlyphsFor(const SealFont &font, std::span<const std::u32string> lines,
                   std::unordered_map<char32_t, GlyphCell> &cells);

} // namespace zolvo
