#include "platform/data_dir.h"

#include "platform/files.h"

namespace zolvo {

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
