// The finished seal as "zolvo.bmp": 768 x 768, 8 bits per pixel, blue ink
// (palette entry 0) on near-white paper (entry 1), 590,902 bytes.
#pragma once

#include <string>

#include "canvas/canvas.h"
#include "finishing/file_errors.h"
#include "formats/encode.h"
#include "platform/console.h"
#include "platform/files.h"

namespace zolvo {

using OutputResult = FileWriteResult;
// A save in progress as a signal cleanup sees it.
using PendingSave = PendingFile;

// Writes the image to a temporary file beside path and renames it over
// path, so a failed write never destroys an image already there. A file
// replaced keeps its permission bits; a new one gets 0666 less the umask.
OutputResult WriteOutputImageTo(const Canvas &canvas, const std::string &path,
                                PendingSave *pending = nullptr);
// Writes the image under a free name "zolvo-XXXXXX.bmp" in directory.
OutputResult WriteOutputImageInto(const Canvas &canvas, const std::string &directory,
                                  PendingSave *pending = nullptr);
// Prints "Сохранение печати ..." and saves "zolvo.bmp"; on failure prints
// why on the next line.
OutputResult WriteOutputImage(Console &console, const Canvas &canvas, PendingSave *pending = nullptr);

} // namespace zolvo
