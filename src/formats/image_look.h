// How a seal's two kinds of pixel, ink and paper, look in an image file,
// and the size it is printed at: what every image format is given besides
// the seal itself.
#pragma once

#include <cstdint>

#include "layout/seal_geometry.h"

namespace zolvo {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb &) const = default;
};

inline constexpr Rgb kClassicInk{4, 4, 212};
inline constexpr Rgb kClassicPaper{252, 252, 252};
inline constexpr Rgb kWhite{255, 255, 255};

// The look of an image: its ink and paper, and its print size.
struct ImageLook {
  Rgb ink = kClassicInk;
  uint8_t inkAlpha = 255;       // the ink's opacity; a BMP lays it over the paper
  bool transparentPaper = true; // PNG only: a BMP has no transparency
  Rgb paper = kWhite;           // the paper's colour (a transparent paper keeps it too)
  uint8_t paperAlpha = 255;     // an opaque paper's opacity (PNG and SVG; a BMP's paper is opaque)
  uint32_t pixelsPerMetre = 0;  // 0: no print size written
};

// The ink a BMP, which has no transparency, shows: the ink laid over the
// paper at its opacity.
Rgb InkOverPaper(const Rgb &ink, uint8_t alpha, const Rgb &paper);

// Pixels per metre for which the geometry's outer diameter measures
// millimetres, and for a resolution in dots per inch.
uint32_t PixelsPerMetreForDiameter(const SealGeometry &geometry, double millimetres);
uint32_t PixelsPerMetreForDpi(double dpi);

} // namespace zolvo
