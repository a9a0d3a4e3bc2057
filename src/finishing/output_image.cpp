#include "finishing/output_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp866.h"
#include "platform/fd_write.h"
#include "platform/shutdown.h"

namespace zolvo {
namespace {

std::string DirectoryOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

mode_t CurrentUmask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

} // namespace

namespace {

// Writes the image into fd and closes it; false with error set on failure.
bool WriteImage(int fd, const Canvas &canvas, mode_t mode, int &error) {
  bool ok = fchmod(fd, mode) == 0;
  const std::vector<uint8_t> image = EncodeOutputBmp(canvas);
  ok = ok && WriteAll(fd, image.data(), image.size());
  ok = ok && fsync(fd) == 0;
  error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok && !error)
    error = EIO;
  return ok;
}

// A file made by mkstemp(s) is being written: a signal now removes it.
bool NotePartial(PendingSave *pending, const std::string &name) {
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

void DropPartial(PendingSave *pending, const std::string &name) {
  ::unlink(name.c_str());
  if (pending)
    pending->partialExists = 0;
}

// The image is complete under its name: from here on a signal keeps it.
void MarkPlaced(PendingSave *pending, const std::string &name) {
  if (pending) {
    const size_t n = std::min(name.size(), sizeof pending->placedName - 1);
    name.copy(pending->placedName, n);
    pending->placedName[n] = '\0';
    pending->placed = 1;
    pending->partialExists = 0;
  }
}

} // namespace

OutputResult SaveOutputImage(const Canvas &canvas, const std::string &path, PendingSave *pending) {
  OutputResult result;
  // The file replaced keeps its mode, as an editor keeps it.
  mode_t mode = 0666 & ~CurrentUmask();
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    mode = old.st_mode & 07777;
  std::string temp = DirectoryOf(path) + ".zolvo.bmp.XXXXXX";
  if (pending && temp.size() >= sizeof pending->partial) {
    result.error = ENAMETOOLONG;
    return result;
  }
  HoldSignals(); // the file's name is known to the cleanup before it exists
  int fd = mkstemp(temp.data());
  const int openError = errno;
  if (fd >= 0)
    NotePartial(pending, temp);
  ReleaseSignals();
  if (fd < 0) {
    result.error = openError;
    return result;
  }
  int error = 0;
  bool ok = WriteImage(fd, canvas, mode, error);
  if (ok) {
    HoldSignals(); // renamed and marked as one step
    ok = std::rename(temp.c_str(), path.c_str()) == 0;
    error = ok ? 0 : errno;
    if (ok)
      MarkPlaced(pending, path);
    ReleaseSignals();
  }
  if (!ok) {
    DropPartial(pending, temp);
    result.error = error;
    return result;
  }
  result.written = true;
  result.path = path;
  return result;
}

OutputResult SaveOutputImageInto(const Canvas &canvas, const std::string &directory, PendingSave *pending) {
  OutputResult result;
  std::string name = directory;
  if (name.empty() || name.back() != '/')
    name += '/';
  name += "zolvo-XXXXXX.bmp";
  if (pending && name.size() >= sizeof pending->partial) {
    result.error = ENAMETOOLONG;
    return result;
  }
  HoldSignals();
  int fd = mkstemps(name.data(), 4);
  const int openError = errno;
  if (fd >= 0)
    NotePartial(pending, name);
  ReleaseSignals();
  if (fd < 0) {
    result.error = openError;
    return result;
  }
  int error = 0;
  if (!WriteImage(fd, canvas, 0666 & ~CurrentUmask(), error)) {
    DropPartial(pending, name);
    result.error = error;
    return result;
  }
  MarkPlaced(pending, name);
  result.written = true;
  result.path = name;
  return result;
}

std::string TemporaryDirectory() {
  const char *dir = std::getenv("TMPDIR");
  struct stat st {};
  if (dir && dir[0] == '/' && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode))
    return dir;
  return "/tmp";
}

OutputResult WriteOutputImage(Console &console, const Canvas &canvas, PendingSave *pending) {
  WriteLine(console, "Сохранение печати в формате BMP 768*768*256 под иминем ZOLVO.BMP"_cp866);
  PresentNow(console);
  OutputResult result = SaveOutputImage(canvas, "zolvo.bmp", pending);
  if (!result.written) {
    Write(console, "Не удалось записать zolvo.bmp: "_cp866);
    WriteLine(console, FileErrorText(result.error) + ".");
  }
  return result;
}

} // namespace zolvo
