#include "canvas/canvas.h"

namespace zolvo {

void ClearCanvas(Canvas &canvas) {
  canvas.upper.fill(0);
  canvas.lower.fill(0);
}

} // namespace zolvo
