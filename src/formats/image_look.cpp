#include "formats/image_look.h"

#include <cmath>

namespace zolvo {

uint32_t PixelsPerMetreForDiameter(const SealGeometry &geometry, double millimetres) {
  return static_cast<uint32_t>(std::round(geometry.outerDiameter * 1000.0 / millimetres));
}

uint32_t PixelsPerMetreForDpi(double dpi) { return static_cast<uint32_t>(std::round(dpi / 0.0254)); }

} // namespace zolvo
