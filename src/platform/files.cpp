#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvo {

FileBytes ReadWholeFile(const std::string &path, size_t limit) {
  FileBytes file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    file.error = errno;
    return file;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    file.error = EISDIR;
    return file;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0)
    file.bytes.reserve(std::min<size_t>(static_cast<size_t>(st.st_size), limit));
  uint8_t buffer[1 << 16];
  while (file.bytes.size() < limit) {
    const size_t want = std::min(sizeof buffer, limit - file.bytes.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      file.error = errno;
      ::close(fd);
      return file;
    }
    if (n == 0)
      break;
    file.bytes.insert(file.bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  file.ok = true;
  return file;
}

bool IsTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

bool IsDirectory(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return {};
  const std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

} // namespace zolvo
