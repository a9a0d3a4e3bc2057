// The bundled data a run reads: the glyph font "script".
#pragma once

#include <string>
#include <vector>

#include "lettering/glyph_font.h"

namespace zolvo {

inline constexpr const char *kFontFileName = "script";

// Reads the first file of `candidates` that can be opened: its first 57375
// bytes go into the font, and what a short file leaves out stays blank. With
// no file at all every glyph is blank.
FontLoadResult LoadGlyphFont(GlyphFont &font, const std::vector<std::string> &candidates);

// The data installed with the program: dataFromBin from the program's own
// directory (<prefix>/share/zolvo beside <prefix>/bin/zolvo by default), or
// an absolute path, or the build tree's share/zolvo beside its bin/.
std::string DataDirectory(const std::string &dataFromBin);

} // namespace zolvo
