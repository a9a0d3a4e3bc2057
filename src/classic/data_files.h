// The classic run's glyph font "script", read from the first place that has it.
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

} // namespace zolvo
