#include "finishing/output_image.h"

#include "platform/cp866.h"

namespace zolvo {

OutputResult WriteOutputImageTo(const Canvas &canvas, const std::string &path, PendingSave *pending) {
  return ReplaceFile(path, EncodeOutputBmp(canvas), pending);
}

OutputResult WriteOutputImageInto(const Canvas &canvas, const std::string &directory, PendingSave *pending) {
  return WriteNewFile(directory, "zolvo-", ".bmp", EncodeOutputBmp(canvas), pending);
}

OutputResult WriteOutputImage(Console &console, const Canvas &canvas, PendingSave *pending) {
  WriteLine(console, "Сохранение печати в формате BMP 768*768*256 под иминем ZOLVO.BMP"_cp866);
  PresentNow(console);
  OutputResult result = WriteOutputImageTo(canvas, "zolvo.bmp", pending);
  if (!result.written) {
    Write(console, "Не удалось записать zolvo.bmp: "_cp866);
    WriteLine(console, FileErrorText(result.error) + ".");
  }
  return result;
}

} // namespace zolvo
