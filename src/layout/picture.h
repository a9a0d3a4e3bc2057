// The picture centre, from an 8-bit BMP file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "canvas/canvas.h"

namespace zolvo {

enum class PictureStatus {
  Drawn,
  NotBmp,        // refused: shorter than 14 bytes, or not starting with "BM"
  NegativeWidth, // refused: the header gives a width below zero
};

// Draws the picture, the bytes of an 8-bit BMP file, into the centre box of
// scale s (canvas pixels per box unit), reporting the percentage of its
// rows done. Even palette indices are ink, odd ones paper.
//
// Sound where the header lies: sizes are worked out in 64 bits, a file too
// short for W x H bytes keeps the BMP format's row padding instead of a
// negative one, and rows (or parts of rows) missing from the file stay
// paper; the work done is bounded by the file's length, whatever height it
// claims. A height of 0 or less draws nothing.
PictureStatus DrawPicture(Canvas &canvas, std::span<const uint8_t> file, double s,
                          const std::function<void(int)> &percent);

} // namespace zolvo
