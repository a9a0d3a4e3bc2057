// The picture centre, from an 8-bit BMP file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "canvas/canvas.h"
#include "platform/console.h"

namespace zolvo {

enum class PictureOutcome { Drawn, Refused };

// One row of the pixel array, or a window of 10000 bytes of a longer row.
inline constexpr int kPictureRowBufferBytes = 10000;
using PictureRowBuffer = std::array<uint8_t, kPictureRowBufferBytes>;

// Draws the picture into the centre box with its percentage at column 25 of
// row 7. Even palette indices are ink, odd ones paper.
//
// Refused, after its message line on the screen (the run then ends with
// exit code 1): no file name, a file that cannot be opened, is shorter than
// 14 bytes or does not start with "BM", and a negative width.
//
// Sound where the header lies: sizes are worked out in 64 bits, a file too
// short for W x H bytes keeps the BMP format's row padding instead of a
// negative one, rows longer than the buffer are read window by window, and
// rows (or parts of rows) missing from the file stay paper; the work done is
// bounded by the file's length, whatever height it claims.
PictureOutcome DrawPictureCentre(Console &console, Canvas &canvas, const std::string &pictureFileName,
                                 double s);

} // namespace zolvo
