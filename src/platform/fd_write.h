// Writing a whole buffer to a file descriptor.
#pragma once

#include <cstddef>

namespace zolvo {

// Writes all size bytes, going on after interrupted and partial writes.
// False on an error (a closed pipe, a full disk). Safe in a signal handler.
bool WriteAll(int fd, const void *data, size_t size);

} // namespace zolvo
