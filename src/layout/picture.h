// The picture centre, from an 8-bit BMP file.
#pragma once

#include <string>

#include "canvas/canvas.h"
#include "platform/console.h"

namespace zolvo {

enum class PictureOutcome { Drawn, Refused };

// Draws the picture into the centre box with its percentage at column 25 of
// row 7. A file that is not a BMP (or cannot be used) gets its message on
// the screen and Refused: the run then ends with exit code 1.
PictureOutcome DrawPictureCentre(Console &console, Canvas &canvas, const std::string &pictureFileName,
                                 double s);

} // namespace zolvo
