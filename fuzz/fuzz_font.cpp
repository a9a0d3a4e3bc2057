// libFuzzer target for the outline-font loader: each input is opened as a
// font (face 0, or face 1 when the input's length is odd, so collections are
// walked too) and a few characters of several scripts are fitted into their
// cells with their outlines.
#include <cstdint>
#include <vector>

#include "lettering/outline_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zolvo::OutlineFont font;
  const long index = static_cast<long>(size % 2);
  const zolvo::OutlineFontOpening opening =
      zolvo::OpenOutlineFont(std::vector<uint8_t>(data, data + size), index, zolvo::kBundledFitting, font);
  if (opening.status != zolvo::OutlineFontStatus::Opened)
    return 0;
  for (char32_t c : U"AHOgpЖΩ中█╬ ") {
    zolvo::GlyphCell cell;
    zolvo::CellOutline outline;
    if (zolvo::HasOutlineGlyph(font, c))
      zolvo::RenderOutlineCell(font, c, cell, &outline);
  }
  return 0;
}
