#include "lettering/glyph_font.h"

#include <cstdio>

namespace zolvo {

FontLoadResult LoadGlyphFont(GlyphFont &font, const std::vector<std::string> &candidates) {
  font.bytes.fill(0);
  FontLoadResult result;
  for (const std::string &path : candidates) {
    if (path.empty())
      continue;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
      continue;
    const size_t n = std::fread(font.bytes.data(), 1, font.bytes.size(), file);
    const bool unreadable = n == 0 && std::ferror(file); // e.g. a directory of that name
    std::fclose(file);
    if (unreadable)
      continue;
    result.path = path;
    result.bytesRead = static_cast<long>(n);
    result.source = n == font.bytes.size() ? FontSource::Found : FontSource::Short;
    return result;
  }
  return result;
}

} // namespace zolvo
