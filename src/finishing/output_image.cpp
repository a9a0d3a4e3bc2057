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

void Put32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void Put16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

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

std::array<uint8_t, kOutputHeaderBytes> OutputImageHeader() {
  std::array<uint8_t, kOutputHeaderBytes> h{};
  h[0] = 'B';
  h[1] = 'M';
  Put32(&h[2], kOutputFileBytes);
  Put32(&h[10], kOutputHeaderBytes);
  Put32(&h[14], 40);
  Put32(&h[18], kCanvasSize);
  Put32(&h[22], kCanvasSize);
  Put16(&h[26], 1);
  Put16(&h[28], 8);
  Put32(&h[34], kCanvasSize * kCanvasSize);
  // Palette: entry 0 ink (blue 212, green 4, red 4), entry 1 paper.
  h[54] = 212, h[55] = 4, h[56] = 4;
  h[58] = 252, h[59] = 252, h[60] = 252;
  return h;
}

void OutputImageRow(const Canvas &canvas, int y, uint8_t row[kCanvasSize]) {
  uint8_t flags[8];
  for (int column = 0; column < kCanvasSize / 8; ++column) {
    ByteToBits(CanvasByte(canvas, column, y), flags);
    for (int i = 0; i < 8; ++i)
      row[column * 8 + i] = flags[i] ? 0 : 1;
  }
}

OutputResult SaveOutputImage(const Canvas &canvas, const std::string &path) {
  OutputResult result;
  std::string temp = DirectoryOf(path) + ".zolvo.bmp.XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  bool ok = fchmod(fd, 0666 & ~CurrentUmask()) == 0;
  const auto header = OutputImageHeader();
  ok = ok && WriteAll(fd, header.data(), header.size());
  uint8_t row[kCanvasSize];
  for (int y = kCanvasSize; ok && y >= 1; --y) {
    OutputImageRow(canvas, y, row);
    ok = WriteAll(fd, row, sizeof row);
  }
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
