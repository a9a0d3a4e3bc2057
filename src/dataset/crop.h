// Recognition crops: a line of text unwrapped along its polygon into a
// straight strip, the letters upright, left to right.
#pragma once

#include <vector>

#include "formats/raster_image.h"
#include "lettering/placement.h"

namespace zolvo {

// The strip under a region's polygon (top edge first to last, then the
// bottom edge back; an even number of points, at least 4), `height` pixels
// high and as long as the polygon's mean edge length at that height; empty
// for a polygon it cannot follow.
RgbImage UnwrapLine(const RgbImage &image, const std::vector<ImagePoint> &polygon, int height);

} // namespace zolvo
