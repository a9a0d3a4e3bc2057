// Outline fonts (TrueType, OpenType, collections of them) turned into the
// 40 x 45 glyph cells the lettering draws from.
//
// Every glyph is rendered from its outline without hinting, anti-aliased
// into a grey cell, and turned into ink where the grey reaches the
// threshold. Letters share one baseline and are centred in the cell by their
// ink; one that is wider than the allowed width is narrowed, and accents or
// descenders that would cross the top or bottom of the cell are pressed into
// the room there. Box-drawing and block characters are stretched so that the
// face's full block fills the cell, so that they join from cell to cell. A
// cell depends only on the fitting, the face and the FreeType version.
//
// The font is read from bytes; where they come from is the caller's affair.
// One font renders in one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lettering/glyph_font.h"

namespace zolvo {

// How an outline is fitted into its cell.
struct CellFitting {
  int size = 40;       // pixels per em
  int baseline = 35;   // the last cell row (1..45) above the baseline
  int embolden = 0;    // 1/64 pixel added to every stroke
  int threshold = 128; // grey level (1..255) counted as ink
  int maxWidth = 38;   // wider letters are narrowed to this many pixels
};

// The fitting the bundled font "script" was made with; fonts given at run
// time are fitted the same way, so that their letters sit like its letters.
inline constexpr CellFitting kBundledFitting{46, 37, 0, 128, 38};

enum class OutlineFontStatus {
  Opened,
  NotAFont,   // no format FreeType knows
  Truncated,  // the file ends before the tables it lists
  NoOutlines, // a bitmap-only font, or one without glyphs
  NoSuchFace, // the face index is past the collection's faces
  Broken,     // FreeType refused it for another reason
};

struct OutlineFontData;
struct OutlineFontDataDeleter {
  void operator()(OutlineFontData *data) const;
};

struct OutlineFont {
  std::unique_ptr<OutlineFontData, OutlineFontDataDeleter> data;
  std::string family; // the face's family and style names, for messages
  std::string style;
};

struct OutlineFontOpening {
  OutlineFontStatus status = OutlineFontStatus::NotAFont;
  std::string reason; // in words, when not opened
  long faceCount = 0; // faces in the file (a collection holds several)
};

// Opens face `faceIndex` of the font held in `bytes` (kept by the font).
OutlineFontOpening OpenOutlineFont(std::vector<uint8_t> bytes, long faceIndex, const CellFitting &fitting,
                                   OutlineFont &font);

// Whether the font maps c to a glyph.
bool HasOutlineGlyph(const OutlineFont &font, char32_t c);

// A glyph's fitted outline in cell coordinates: x 0..40 from the cell's
// left edge to the right, y 0..45 from its top edge down (glyph row r spans
// y r - 1 .. r). Filled by the non-zero rule. Each contour starts with Move;
// Quad takes two points (control, end), Cubic three.
enum class PathVerb : uint8_t { Move, Line, Quad, Cubic, Close };
struct PathPoint {
  double x = 0, y = 0;
};
struct CellOutline {
  std::vector<PathVerb> verbs;
  std::vector<PathPoint> points;
};

// Renders the glyph of c into cell (and its fitted outline into outline,
// when given). False when the font has no usable glyph for c: the cell is
// then blank.
bool RenderOutlineCell(OutlineFont &font, char32_t c, GlyphCell &cell, CellOutline *outline = nullptr);

// The same from the first of the fonts that has a glyph for c.
bool RenderOutlineCell(std::span<OutlineFont *const> fonts, char32_t c, GlyphCell &cell,
                       CellOutline *outline = nullptr);

// Why a font's status stops it, in words ("" for Opened).
const char *OutlineFontStatusText(OutlineFontStatus status);

} // namespace zolvo
