// Where the program's bundled data is installed.
#pragma once

#include <string>

namespace zolvo {

// The data installed with the program: dataFromBin from the program's own
// directory (<prefix>/share/zolvo beside <prefix>/bin/zolvo by default), or
// an absolute path, or the build tree's share/zolvo beside its bin/.
std::string DataDirectory(const std::string &dataFromBin);

} // namespace zolvo
