// The ink of a canvas traced to vector outlines (potrace), for images that
// are drawn as paths.
#pragma once

#include <string>

#include "canvas/canvas.h"

namespace zolvo {

// SVG path data ("M ... Z") of the canvas's ink in image coordinates (canvas
// pixel (x, y), y from 1, is the square from (x, y - 1) to (x + 1, y)), to
// be filled by the even-odd rule; "" for a canvas without ink. The outlines
// are potrace's polygons (no curves), which follow the pixels closely;
// specks are kept.
std::string TraceCanvasInk(const Canvas &canvas);

} // namespace zolvo
