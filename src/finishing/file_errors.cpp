#include "finishing/file_errors.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/cp866.h"

namespace zolvo {
namespace {

struct Reason {
  int error;
  std::string_view writing; // code page 866
  std::string_view reading; // where it reads differently; empty: as writing
};

const Reason kReasons[] = {
    {EACCES, "нет прав на запись"_cp866, "нет прав на чтение"_cp866},
    {EPERM, "нет прав на запись"_cp866, "нет прав на чтение"_cp866},
    {EROFS, "диск только для чтения"_cp866, {}},
    {ENOSPC, "нет места на диске"_cp866, {}},
    {EDQUOT, "исчерпана дисковая квота"_cp866, {}},
    {ENOENT, "нет такого каталога"_cp866, "нет такого файла"_cp866},
    {ENOTDIR, "часть пути - не каталог"_cp866, {}},
    {EISDIR, "это каталог"_cp866, {}},
    {EIO, "ошибка ввода-вывода"_cp866, {}},
    {EFBIG, "файл слишком велик"_cp866, {}},
    {ENAMETOOLONG, "слишком длинное имя"_cp866, {}},
    {ELOOP, "слишком много символических ссылок"_cp866, {}},
    {EBUSY, "файл занят"_cp866, {}},
    {ETXTBSY, "файл занят"_cp866, {}},
    {EMFILE, "открыто слишком много файлов"_cp866, {}},
    {ENFILE, "открыто слишком много файлов"_cp866, {}},
    {ENOMEM, "не хватает памяти"_cp866, {}},
    {EXDEV, "файл на другом диске"_cp866, {}},
    {EINTR, "прервано сигналом"_cp866, {}},
    {ENXIO, "нет такого устройства"_cp866, {}},
    {ENODEV, "нет такого устройства"_cp866, {}},
};

} // namespace

std::string FileErrorText(int error, FileAccess access) {
  const bool reading = access == FileAccess::Read;
  for (const Reason &r : kReasons)
    if (r.error == error)
      return std::string(reading && !r.reading.empty() ? r.reading : r.writing);
  // A rare one: its symbolic name, which a search finds.
  std::string other(reading ? "ошибка чтения"_cp866 : "ошибка записи"_cp866);
  if (const char *name = strerrorname_np(error))
    other += std::string(" (") + name + ")";
  return other;
}

} // namespace zolvo
