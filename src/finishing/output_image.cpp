#include "finishing/output_image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp866.h"
#include "platform/fd_write.h"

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

OutputResult SaveOutputImage(const Canvas &canvas, const std::string &path) {
  OutputResult result;
  std::string temp = DirectoryOf(path) + ".zolvo.bmp.XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  bool ok = fchmod(fd, 0666 & ~CurrentUmask()) == 0;
  const std::vector<uint8_t> image = EncodeOutputBmp(canvas);
  ok = ok && WriteAll(fd, image.data(), image.size());
  ok = ok && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    result.error = error ? error : EIO;
    return result;
  }
  result.written = true;
  return result;
}

std::string FileErrorText(int error) {
  switch (error) {
  case EACCES:
  case EPERM:
    return std::string("нет прав на запись"_cp866);
  case EROFS:
    return std::string("диск только для чтения"_cp866);
  case ENOSPC:
  case EDQUOT:
    return std::string("нет места на диске"_cp866);
  case ENOENT:
  case ENOTDIR:
    return std::string("нет такого каталога"_cp866);
  default:
    return std::string("ошибка записи (код "_cp866) + std::to_string(error) + ")";
  }
}

OutputResult WriteOutputImage(Console &console, const Canvas &canvas) {
  WriteLine(console, "Сохранение печати в формате BMP 768*768*256 под иминем ZOLVO.BMP"_cp866);
  PresentNow(console);
  OutputResult result = SaveOutputImage(canvas, "zolvo.bmp");
  if (!result.written) {
    Write(console, "Не удалось записать zolvo.bmp: "_cp866);
    WriteLine(console, FileErrorText(result.error));
  }
  return result;
}

} // namespace zolvo
