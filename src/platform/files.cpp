#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fd_write.h"
#include "platform/shutdown.h"

namespace zolvo {

namespace {

// Reads into bytes until it holds want bytes or the file ends; false with
// error set when reading fails.
bool ReadUpTo(int fd, std::vector<uint8_t> &bytes, size_t want, int &error) {
  uint8_t buffer[1 << 16];
  while (bytes.size() < want) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, want - bytes.size()));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      error = errno;
      return false;
    }
    if (n == 0)
      break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return true;
}

// The file opened to be read, st its status; -1 with file.error set when
// it cannot be opened or is a directory.
int OpenToRead(const std::string &path, struct stat &st, FileBytes &file) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    file.error = errno;
    return -1;
  }
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    file.error = EISDIR;
    return -1;
  }
  return fd;
}

} // namespace

FileBytes ReadWholeFile(const std::string &path, size_t limit) {
  FileBytes file;
  struct stat st {};
  const int fd = OpenToRead(path, st, file);
  if (fd < 0)
    return file;
  if (S_ISREG(st.st_mode) && st.st_size > 0)
    file.bytes.reserve(std::min<size_t>(static_cast<size_t>(st.st_size), limit));
  file.ok = ReadUpTo(fd, file.bytes, limit, file.error);
  ::close(fd);
  return file;
}

FileBytes ReadFileWithin(const std::string &path, const ReadLimits &limits) {
  FileBytes file;
  struct stat st {};
  const int fd = OpenToRead(path, st, file);
  if (fd < 0)
    return file;
  const auto done = [&](bool ok) {
    ::close(fd);
    file.ok = ok;
    return file;
  };
  const size_t head = std::min(limits.headBytes, limits.limit);
  if (!ReadUpTo(fd, file.bytes, head, file.error))
    return done(false);
  if (limits.acceptHead && !limits.acceptHead(file.bytes)) {
    file.headRefused = true;
    return done(true);
  }
  if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > limits.limit) {
    file.overLimit = true;
    return done(true);
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0)
    file.bytes.reserve(static_cast<size_t>(st.st_size));
  if (!ReadUpTo(fd, file.bytes, limits.limit, file.error))
    return done(false);
  // One byte more tells a file that goes on past the limit.
  if (file.bytes.size() == limits.limit) {
    std::vector<uint8_t> probe;
    if (!ReadUpTo(fd, probe, 1, file.error))
      return done(false);
    file.overLimit = !probe.empty();
  }
  return done(true);
}

namespace {

std::string DirectoryOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Read once a run: umask() sets the mask as it reads it, and threads that
// write files at once must not race on it.
mode_t CurrentUmask() {
  static const mode_t mask = [] {
    const mode_t m = umask(022);
    umask(m);
    return m;
  }();
  return mask;
}

// Writes the bytes into fd with the mode, flushed to the disk, and closes it.
bool WriteWhole(int fd, std::span<const uint8_t> bytes, mode_t mode, int &error, bool flush = true) {
  bool ok = fchmod(fd, mode) == 0;
  ok = ok && WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && (!flush || fsync(fd) == 0);
  error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok && !error)
    error = EIO;
  return ok;
}

// The temporary file's name, for the signal cleanup, before it exists.
bool NotePartial(PendingFile *pending, const std::string &name) {
  if (!pending)
    return true;
  if (name.size() >= sizeof pending->partial)
    return false;
  name.copy(pending->partial, name.size());
  pending->partial[name.size()] = '\0';
  pending->placed = 0;
  pending->partialExists = 1;
  return true;
}

void DropPartial(PendingFile *pending, const std::string &name) {
  ::unlink(name.c_str());
  if (pending)
    pending->partialExists = 0;
}

// The content is complete under its name: from here on a signal keeps it.
void MarkPlaced(PendingFile *pending, const std::string &name) {
  if (pending) {
    const size_t n = std::min(name.size(), sizeof pending->placedName - 1);
    name.copy(pending->placedName, n);
    pending->placedName[n] = '\0';
    pending->placed = 1;
    pending->partialExists = 0;
  }
}

// A file of a free name from a template ending in XXXXXX and then suffix
// characters; the descriptor, or -1 with error set.
int CreateUnique(std::string &name, int suffixLength, PendingFile *pending, int &error) {
  if (pending && name.size() >= sizeof pending->partial) {
    error = ENAMETOOLONG;
    return -1;
  }
  HoldSignals(); // the file's name is known to the cleanup before it exists
  if (!BeginFileCreation()) {
    ReleaseSignals();
    error = EINTR;
    return -1;
  }
  int fd = mkstemps(name.data(), suffixLength);
  error = errno;
  if (fd >= 0)
    NotePartial(pending, name);
  if (EndFileCreation() && fd >= 0) {
    // A signal in another thread is ending the run.
    DropPartial(pending, name);
    ::close(fd);
    fd = -1;
    error = EINTR;
  }
  ReleaseSignals();
  return fd;
}

// Writes the bytes into what path names as it is, without a temporary file.
FileWriteResult WriteInPlace(const std::string &path, std::span<const uint8_t> bytes) {
  FileWriteResult result;
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  result.created = true;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  result.error = ok ? 0 : (errno ? errno : EIO);
  if (::close(fd) != 0 && ok) {
    ok = false;
    result.error = errno;
  }
  result.written = ok;
  if (ok)
    result.path = path;
  return result;
}

} // namespace

FileWriteResult ReplaceFile(const std::string &name, std::span<const uint8_t> bytes, PendingFile *pending,
                            bool flush) {
  FileWriteResult result;
  // A symbolic link keeps pointing where it did: the file it names is the
  // one replaced (a dangling link is replaced itself).
  std::string path = name;
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved))
      path = resolved;
  }
  // The file replaced keeps its mode, as an editor keeps it.
  mode_t mode = 0666 & ~CurrentUmask();
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) {
      result.error = EISDIR;
      return result;
    }
    // A device or a FIFO (/dev/stdout, a named pipe) takes the bytes as it
    // stands: a file renamed over it would put a plain file in its place.
    if (!S_ISREG(old.st_mode))
      return WriteInPlace(path, bytes);
    mode = old.st_mode & 07777;
  }
  std::string temp = DirectoryOf(path) + "." + BaseOf(path) + ".XXXXXX";
  const int fd = CreateUnique(temp, 0, pending, result.error);
  if (fd < 0)
    return result;
  result.created = true;
  bool ok = WriteWhole(fd, bytes, mode, result.error, flush);
  if (ok) {
    HoldSignals(); // renamed and marked as one step
    ok = std::rename(temp.c_str(), path.c_str()) == 0;
    result.error = ok ? 0 : errno;
    if (ok)
      MarkPlaced(pending, path);
    ReleaseSignals();
  }
  if (!ok) {
    DropPartial(pending, temp);
    return result;
  }
  result.written = true;
  result.path = name;
  return result;
}

FileWriteResult WriteNewFile(const std::string &directory, const std::string &prefix,
                             const std::string &suffix, std::span<const uint8_t> bytes,
                             PendingFile *pending) {
  FileWriteResult result;
  std::string name = directory;
  if (name.empty() || name.back() != '/')
    name += '/';
  name += prefix + "XXXXXX" + suffix;
  const int fd = CreateUnique(name, static_cast<int>(suffix.size()), pending, result.error);
  if (fd < 0)
    return result;
  result.created = true;
  if (!WriteWhole(fd, bytes, 0666 & ~CurrentUmask(), result.error)) {
    DropPartial(pending, name);
    return result;
  }
  MarkPlaced(pending, name);
  result.written = true;
  result.path = name;
  return result;
}

std::string TemporaryDirectory() {
  const char *dir = std::getenv("TMPDIR");
  if (dir && dir[0] == '/' && IsDirectory(dir))
    return dir;
  return "/tmp";
}

int CreateFileForWriting(const char *name, bool exclusive, int &error) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  const int fd = ::open(name, flags, 0644);
  error = fd < 0 ? errno : 0;
  return fd;
}

bool WriteAndClose(int fd, std::span<const std::span<const uint8_t>> parts, int &error) {
  bool ok = true;
  for (const std::span<const uint8_t> part : parts)
    ok = ok && WriteAll(fd, part.data(), part.size());
  error = ok ? 0 : (errno ? errno : EIO);
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok;
}

bool AppendToFile(const std::string &path, std::span<const uint8_t> bytes, int &error, bool *opened,
                  bool *restored) {
  if (restored)
    *restored = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (opened)
    *opened = fd >= 0;
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat st {};
  const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  bool ok = n == static_cast<ssize_t>(bytes.size());
  error = ok ? 0 : (n < 0 ? errno : ENOSPC);
  // Half a line would glue the next append to it: the part written goes.
  if (!ok && n > 0 && sized && ftruncate(fd, st.st_size) == 0 && restored)
    *restored = true;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok;
}

bool AppendFileToFile(const std::string &to, const std::string &from, int &error) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = errno;
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (out < 0) {
    error = errno;
    ::close(in);
    return false;
  }
  std::vector<char> block(size_t{1} << 20);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = n == 0;
      error = ok ? 0 : errno;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, block.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR)
        continue;
      if (w <= 0) {
        ok = false;
        error = w < 0 ? errno : ENOSPC;
        break;
      }
      done += w;
    }
    if (!ok)
      break;
  }
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok;
}

void RemoveFile(const char *name) { ::unlink(name); }

bool RenameFile(const std::string &from, const std::string &to, int &error) {
  if (std::rename(from.c_str(), to.c_str()) == 0)
    return true;
  error = errno;
  return false;
}

std::string FileIdentity(const std::string &path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path p(path);
  if (p.is_relative()) {
    const fs::path here = fs::current_path(error);
    if (!error)
      p = here / p;
  }
  return p.lexically_normal().string();
}

bool SameFile(const std::string &a, const std::string &b) {
  if (FileIdentity(a) == FileIdentity(b))
    return true;
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string DirectoryOfPath(const std::string &path) {
  const std::string dir = DirectoryOf(path);
  return dir.empty() ? "." : dir;
}

std::string PathSeenFrom(const std::string &file, const std::string &directory) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path f(file);
  const fs::path where = fs::weakly_canonical(DirectoryOfPath(file), error);
  if (error || !f.has_filename())
    return file;
  const fs::path from = fs::weakly_canonical(directory.empty() ? "." : directory, error);
  if (error)
    return file;
  const fs::path seen = (where / f.filename()).lexically_relative(from);
  return seen.empty() ? file : seen.string();
}

bool FlushFileSystemOf(const std::string &path, int &error) {
  const int fd = ::open(DirectoryOfPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  const bool ok = syncfs(fd) == 0;
  error = ok ? 0 : errno;
  ::close(fd);
  return ok;
}

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    // The lowest free number: fd itself, the ones below it being open.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      ::close(null);
    }
  }
}

bool IsTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

void KeepFreedImageMemory() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

long long RegularFileSize(const std::string &path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return -1;
  return static_cast<long long>(st.st_size);
}

bool IsDirectory(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CouldCreate(const std::string &path, int &error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = EISDIR;
    return false;
  }
  const std::string dir = DirectoryOfPath(path);
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = errno;
    return false;
  }
  error = 0;
  return true;
}

bool DirectoryTakesFiles(const std::string &directory, int &error) {
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) {
    error = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = ENOTDIR;
    return false;
  }
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    error = errno;
    return false;
  }
  error = 0;
  return true;
}

bool MakeDirectories(const std::string &directory, int &error) {
  std::error_code e;
  std::filesystem::create_directories(directory, e);
  error = e ? e.value() : 0;
  return !e;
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
