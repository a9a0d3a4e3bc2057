// A picture file as the centre reads it: a PNG turned into the 8-bit BMP of
// its ink, a BMP stored top down turned upright, any other BMP as it stands;
// what keeps a file from being used, told as data for the front-end's words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/picture_png.h"
#include "layout/picture.h"

namespace zolvo {

enum class PictureProblem {
  None,
  PngTooLarge,  // over kMaxPicturePixels (width and height say by how much)
  BrokenPng,    // libpng's words in pngError
  NotAPicture,  // neither a PNG nor a BMP
  TopDown,      // a BMP whose rows are stored top down and cannot be turned
  BitsPerPixel, // not 8 (flaws.bitsPerPixel)
  Compressed,   // RLE
  Truncated,    // ends before its last row (flaws.rows, flaws.rowsInFile)
};

// Moved, never copied: bmp may point into converted.
struct PreparedPicture {
  PreparedPicture() = default;
  PreparedPicture(PreparedPicture &&) = default;
  PreparedPicture &operator=(PreparedPicture &&) = default;
  PreparedPicture(const PreparedPicture &) = delete;
  PreparedPicture &operator=(const PreparedPicture &) = delete;

  PictureProblem problem = PictureProblem::None;
  bool png = false;
  std::string pngError;           // libpng's words, or why a PNG is refused
  uint32_t width = 0, height = 0; // a PNG's
  PictureFlaws flaws;             // a BMP's
  std::vector<uint8_t> converted; // the BMP made from the file, when it was not used as it stands
  std::span<const uint8_t> bmp;   // what the centre reads: the file or converted (empty with a problem)
};

// The picture in file (which must outlive the result) with PNG ink below
// threshold.
PreparedPicture PreparePicture(std::span<const uint8_t> file, int threshold, bool invert = false);

} // namespace zolvo
