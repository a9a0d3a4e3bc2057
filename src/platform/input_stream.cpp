#include "platform/input_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvo {
namespace {

bool Fill(InputStream &s) {
  if (s.position < s.length)
    return true;
  if (s.atEnd || s.fd < 0)
    return false;
  for (;;) {
    ssize_t n = ::read(s.fd, s.buffer, sizeof s.buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      s.atEnd = true;
      return false;
    }
    s.position = 0;
    s.length = static_cast<size_t>(n);
    return true;
  }
}

} // namespace

bool OpenInputFile(InputStream &stream, const char *path) {
  CloseInput(stream);
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return false;
  }
  AttachInputFd(stream, fd);
  stream.ownsFd = true;
  return true;
}

void AttachInputFd(InputStream &stream, int fd) {
  stream.fd = fd;
  stream.ownsFd = false;
  stream.atEnd = false;
  stream.position = stream.length = 0;
}

void ReadOnAfterEnd(InputStream &stream) { stream.atEnd = false; }

void CloseInput(InputStream &stream) {
  if (stream.ownsFd && stream.fd >= 0)
    ::close(stream.fd);
  stream.fd = -1;
  stream.ownsFd = false;
  stream.atEnd = true;
  stream.position = stream.length = 0;
}

int ReadByte(InputStream &stream) {
  if (!Fill(stream))
    return -1;
  return stream.buffer[stream.position++];
}

int PeekByte(InputStream &stream) {
  if (!Fill(stream))
    return -1;
  return stream.buffer[stream.position];
}

bool InputReady(InputStream &stream, int timeoutMs) {
  if (stream.position < stream.length || stream.atEnd || stream.fd < 0)
    return true;
  pollfd p{stream.fd, POLLIN, 0};
  for (;;) {
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR)
      continue;
    return r != 0;
  }
}

int SkipUntil(InputStream &stream, uint8_t stop, int end) {
  while (Fill(stream)) {
    const uint8_t *begin = stream.buffer + stream.position;
    const size_t size = stream.length - stream.position;
    const void *hitStop = std::memchr(begin, stop, size);
    const void *hitEnd = end >= 0 ? std::memchr(begin, end, size) : nullptr;
    if (hitEnd && (!hitStop || hitEnd < hitStop)) {
      stream.position = static_cast<size_t>(static_cast<const uint8_t *>(hitEnd) - stream.buffer);
      return end;
    }
    if (hitStop) {
      stream.position = static_cast<size_t>(static_cast<const uint8_t *>(hitStop) - stream.buffer) + 1;
      return stop;
    }
    stream.position = stream.length;
  }
  return -1;
}

} // namespace zolvo
