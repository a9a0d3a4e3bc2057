// Code page 866 bytes in the output character set: UTF-8, raw code page 866
// where the locale asks for it, or whatever else iconv knows. The bytes
// 0x00..0x1F and 0x7F come out as the PC shows them (in UTF-8) or as "?",
// never as control characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zolvo {

struct OutputCharset {
  // Output form of each code page 866 byte.
  char glyphs[256][4];
  uint8_t glyphLength[256];
};

// The table for the named character set; null: the locale's (C and POSIX
// taken as UTF-8, a modern terminal's default).
void OpenOutputCharset(OutputCharset &charset, const char *name);
// True when the locale's characters are UTF-8 (C and POSIX taken as UTF-8,
// as the output takes them): what a terminal sends as typed text then.
bool LocaleIsUtf8();
// Appends the output form of code page 866 text.
void AppendInCharset(const OutputCharset &charset, std::string_view cp866, std::string &out);

} // namespace zolvo
