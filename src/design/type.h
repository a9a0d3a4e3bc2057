// Outline fonts for designed seals: text shaped by HarfBuzz (kerning,
// ligatures, marks on their letters, right-to-left scripts in reading
// order) and each glyph's outline in font units, from FreeType.
//
// A font is read from bytes, which it keeps; one font shapes in one thread
// at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "design/geometry.h"

namespace zolvo {

struct TypeFaceData;
struct TypeFaceDataDeleter {
  void operator()(TypeFaceData *data) const;
};

struct TypeFace {
  std::unique_ptr<TypeFaceData, TypeFaceDataDeleter> data;
  double unitsPerEm = 1000;
  double capHeight = 700;                  // font units: the top of a capital H
  double ascender = 800, descender = -200; // font units, y up
};

// "" when opened, otherwise the reason in words.
std::string OpenTypeFace(std::vector<uint8_t> bytes, long faceIndex, TypeFace &face);
// The same over a font file's bytes that faces in other threads may share:
// FreeType and HarfBuzz only read them.
std::string OpenTypeFace(std::shared_ptr<const std::vector<uint8_t>> bytes, long faceIndex, TypeFace &face);

// The classic glyph font (255 bitmaps of 40 x 45 pixels by code page 866)
// as a face: each glyph traced into smooth outlines, 20 font units a pixel,
// its advance its ink's width and a little room; no shaping beyond that.
// "" when opened, otherwise the reason in words.
std::string OpenClassicFace(std::vector<uint8_t> bytes, TypeFace &face);
bool IsClassicFontSize(size_t bytes);

// One shaped glyph: its glyph index in its face, the advance and offset in
// font units (y up), and the first character of the text it stands for.
struct ShapedGlyph {
  size_t face = 0; // which face of the list
  uint32_t glyph = 0;
  double advance = 0, offsetX = 0, offsetY = 0; // in the first face's units
  double scale = 1;                             // from the glyph's face's units to the first face's
  size_t character = 0;                         // index into the text
  bool blank = false;                           // a space: takes room, has no ink
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs; // in visual order, left to right
  std::vector<char32_t> missing;   // characters none of the faces has
  double width = 0;                // sum of the advances, font units of the first face
};

// Shapes text with the first face, and every run of characters it lacks
// with the first face after it that has them (advances scaled to the first
// face's units). Characters no face has are listed and left out.
ShapedText ShapeText(std::span<TypeFace *const> faces, const std::u32string &text);

// A glyph's outline in font units, y up; its ink box.
struct GlyphShape {
  DesignOutline outline;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
const GlyphShape &GlyphOutline(TypeFace &face, uint32_t glyph);

// A glyph outline (font units, y up) with its strokes made wider by
// strength units (narrower below 0), by FreeType's emboldening in whole
// 1/64 units.
DesignOutline Emboldened(const DesignOutline &outline, double strength);

} // namespace zolvo
