// Code points as UTF-8, by plain arithmetic (no converter to open).
#pragma once

#include <string>

namespace zolvo {

// A character as UTF-8 (a code point past U+10FFFF or a surrogate gives
// U+FFFD).
std::string Utf8(char32_t c);
// A text as UTF-8, each character as Utf8 writes it.
std::string Utf8(const std::u32string &text);

} // namespace zolvo
