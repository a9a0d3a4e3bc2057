// How a seal's two kinds of pixel, ink and paper, look in an image file,
// and the size it is printed at: what every image format is given besides
// the seal itself.
#pragma once

#include <cstdint>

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
  bool transparentPaper = true; // PNG only: a BMP has no transparency
  Rgb paper = kWhite;           // the paper's colour (a transparent paper keeps it too)
  uint32_t pixelsPerMetre = 0;  // 0: no print size written
};

} // namespace zolvo
