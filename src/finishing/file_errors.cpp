#include "finishing/file_errors.h"

#include <cerrno>
#include <cstring>

#include "platform/cp866.h"

namespace zolvo {

std::string FileErrorText(int error, FileAccess access) {
  const bool reading = access == FileAccess::Read;
  std::string_view text;
  switch (error) {
  case EACCES:
  case EPERM:
    text = reading ? "нет прав на чтение"_cp866 : "нет прав на запись"_cp866;
    break;
  case EROFS:
    text = "диск только для чтения"_cp866;
    break;
  case ENOSPC:
    text = "нет места на диске"_cp866;
    break;
  case EDQUOT:
    text = "исчерпана дисковая квота"_cp866;
    break;
  case ENOENT:
    text = reading ? "нет такого файла"_cp866 : "нет такого каталога"_cp866;
    break;
  case ENOTDIR:
    text = "часть пути - не каталог"_cp866;
    break;
  case EISDIR:
    text = "это каталог"_cp866;
    break;
  case EIO:
    text = "ошибка ввода-вывода"_cp866;
    break;
  case EFBIG:
    text = "файл слишком велик"_cp866;
    break;
  case ENAMETOOLONG:
    text = "слишком длинное имя"_cp866;
    break;
  case ELOOP:
    text = "слишком много символических ссылок"_cp866;
    break;
  case EBUSY:
  case ETXTBSY:
    text = "файл занят"_cp866;
    break;
  case EMFILE:
  case ENFILE:
    text = "открыто слишком много файлов"_cp866;
    break;
  case ENOMEM:
    text = "не хватает памяти"_cp866;
    break;
  case EXDEV:
    text = "файл на другом диске"_cp866;
    break;
  case EINTR:
    text = "прервано сигналом"_cp866;
    break;
  case ENXIO:
  case ENODEV:
    text = "нет такого устройства"_cp866;
    break;
  default: {
    // A rare one: its symbolic name, which a search finds.
    std::string other(reading ? "ошибка чтения"_cp866 : "ошибка записи"_cp866);
    if (const char *name = strerrorname_np(error))
      other += std::string(" (") + name + ")";
    return other;
  }
  }
  return std::string(text);
}

} // namespace zolvo
