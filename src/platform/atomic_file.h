// Replacing a file only when its new content is complete: the bytes go to a
// temporary file in the same directory, which is then renamed over it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zolvo {

struct WriteResult {
  bool ok = false;
  bool created = false; // the temporary file could be created (false: 73, true: a write error, 74)
  int error = 0;        // errno when not ok
};

// Writes bytes to path atomically. A file replaced keeps its permission
// bits; a new one gets 0666 less the umask. On failure nothing is left
// behind and an existing file is as it was.
WriteResult WriteFileAtomically(const std::string &path, std::span<const uint8_t> bytes);

} // namespace zolvo
