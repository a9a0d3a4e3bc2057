#include "driver/data_files.h"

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

std::string DataDirectory(const std::string &dataFromBin) {
  const std::string dir = ExecutableDirectory();
  if (dir.empty())
    return dataFromBin[0] == '/' ? dataFromBin : "/usr/local/share/zolvo";
  const std::string candidate = dataFromBin[0] == '/' ? dataFromBin : dir + "/" + dataFromBin;
  if (IsDirectory(candidate))
    return candidate;
  return dir.substr(0, dir.rfind('/')) + "/share/zolvo";
}

} // namespace zolvo
