// The finished seal as "zolvo.bmp": 768 x 768, 8 bits per pixel, blue ink
// (palette entry 0) on near-white paper (entry 1), 590,902 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "canvas/canvas.h"
#include "engine/encode.h"
#include "platform/console.h"

namespace zolvo {

struct OutputResult {
  bool written = false;
  int error = 0; // errno of the failure
};

// Writes the image to a temporary file beside path and renames it over
// path, so a failed write never destroys an image already there.
OutputResult SaveOutputImage(const Canvas &canvas, const std::string &path);

// Prints "Сохранение печати ..." and saves "zolvo.bmp"; on failure prints
// why on the next line.
OutputResult WriteOutputImage(Console &console, const Canvas &canvas);

// A short Russian reason for a failed file operation (code page 866).
std::string FileErrorText(int error);

} // namespace zolvo
