#include "classic/data_files.h"

#include "platform/files.h"

namespace zolvo {

FontLoadResult LoadGlyphFont(GlyphFont &font, const std::vector<std::string> &candidates) {
  font.bytes.fill(0);
  for (const std::string &path : candidates) {
    if (path.empty())
      continue;
    const FileBytes file = ReadWholeFile(path, kGlyphFontBytes);
    if (!file.ok)
      continue; // missing, unreadable, or a directory of that name
    FontLoadResult result = GlyphFontFromBytes(font, file.bytes);
    result.path = path;
    return result;
  }
  return {};
}

} // namespace zolvo
