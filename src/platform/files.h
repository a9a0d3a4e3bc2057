// Files and descriptors as the rest of the program needs them: a file read
// whole, whether a descriptor is a terminal, where the program lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zolvo {

struct FileBytes {
  bool ok = false;
  int error = 0; // errno when not ok (EISDIR for a directory)
  std::vector<uint8_t> bytes;
};

// Opens the file once and reads it to its end (or up to limit bytes), so a
// pipe or a FIFO gives what it holds. A directory is not readable.
FileBytes ReadWholeFile(const std::string &path, size_t limit = SIZE_MAX);

bool IsTerminal(int fd);
bool IsDirectory(const std::string &path);
// The directory of the running program ("" when it cannot be told).
std::string ExecutableDirectory();

} // namespace zolvo
