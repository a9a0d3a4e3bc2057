/*
 * Writes the bytes to a fresh temporary file beside the target, sets its permission bits, flushes
 * it and renames it over the target, and on a failure removes the temporary file and reports an
 * errno.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fd_write.h"

namespace zolvo {

WriteResult WriteFileAtomically(const std::string &path, std::span<const uint8_t> bytes) {
  WriteResult result;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string temp = (slash == std::string::npos ? std::string() : dir) + ".zolvo-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  result.created = true;
  mode_t mode = 0;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is zero for a moment and put back; a mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  // Saved at once, because close and unlink can overwrite errno.
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    result.error = error;
    return result;
  }
  result.ok = true;
  return result;
}

} // namespace zolvo
