// The picture centre, from an 8-bit BMP file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "canvas/canvas.h"
#include "layout/emblem.h"

namespace zolvo {

enum class PictureStatus {
  Drawn,
  NotBmp,        // refused: shorter than 14 bytes, or not starting with "BM"
  NegativeWidth, // refused: the header gives a width below zero
};

// Draws the picture, the bytes of an 8-bit BMP file, into the centre box of
// the scale (its canvas pixels per box unit, about its centre), reporting the percentage of its
// rows done. Even palette indices are ink, odd ones paper.
//
// Sound where the header lies: sizes are worked out in 64 bits, a file too
// short for W x H bytes keeps the BMP format's row padding instead of a
// negative one, and rows (or parts of rows) missing from the file stay
// paper; the work done is bounded by the file's length, whatever height it
// claims. A height of 0 or less draws nothing.
// What is wrong with a BMP file that DrawPicture still draws by its rules:
// it reads one byte a pixel, bottom row first, uncompressed, whatever the
// header says.
struct PictureFlaws {
  bool topDown = false;     // the height is negative: nothing is drawn
  int bitsPerPixel = 8;     // not 8: the bytes are read as if they were
  uint32_t compression = 0; // not 0 (1, 2: RLE): read as if it were not
  bool truncated = false;   // an 8-bit file that ends before its last row
  int64_t rows = 0;         // the height
  int64_t rowsInFile = 0;   // the rows the file holds (truncated)
  bool Any() const { return topDown || bitsPerPixel != 8 || compression != 0 || truncated; }
};

// The flaws of a file that starts with "BM"; none for any other.
PictureFlaws InspectPicture(std::span<const uint8_t> file);

PictureStatus DrawPicture(Canvas &canvas, std::span<const uint8_t> file, const CentreScale &scale,
                          const std::function<void(int)> &percent);

// A top-down 8-bit uncompressed BMP (negative height) as the bottom-up file
// of the same picture: the height made positive and the rows put in the
// other order, so that DrawPicture shows it upright. Empty when the file is
// not such a picture or is cut short.
std::vector<uint8_t> UprightPicture(std::span<const uint8_t> file);

} // namespace zolvo
