// libFuzzer target for the picture reader: each input is the bytes of a
// picture file, drawn as the picture centre at a scale chosen by its length.
#include <cstdint>
#include <span>

#include "layout/emblem.h"
#include "layout/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static zolvo::Canvas canvas;
  zolvo::ClearCanvas(canvas);
  const zolvo::CentreScale scale =
      zolvo::ComputeCentreScale(zolvo::ClassicGeometry(false, static_cast<int>(size % 6)));
  int last = 0;
  zolvo::DrawPicture(canvas, std::span<const uint8_t>(data, size), scale, [&last](int p) { last = p; });
  return 0;
}
