#include "lettering/angles.h"

#include <cmath>

namespace zolvo {

void BuildAngleTables(AngleTables &tables) {
  for (int d = 0; d < kAngleTableSize; ++d) {
    const double t = d * M_PI / 180;
    tables.CosTable[d] = std::cos(t);
    tables.SinTable[d] = std::sin(t);
  }
}

} // namespace zolvo
