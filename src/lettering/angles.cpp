#include "lettering/angles.h"

#include <cmath>

namespace zolvo {
namespace {

// The low 16 bits of a rounded coordinate; values beyond any canvas are
// first held to the 32-bit range so the conversion stays defined.
int16_t ToCoordinate(double v) {
  const double r = std::round(v);
  if (!(r > -2147483648.0))
    return 0;
  if (r > 2147483647.0)
    return -1;
  return static_cast<int16_t>(static_cast<int32_t>(r));
}

} // namespace

void BuildAngleTables(AngleTables &tables) {
  for (int d = 0; d < kAngleTableSize; ++d) {
    const double t = d * M_PI / 180;
    tables.CosTable[d] = std::cos(t);
    tables.SinTable[d] = std::sin(t);
  }
}

CanvasPoint RotatePoint(const AngleTables &tables, double x, double y, double z, double originX,
                        double originY, int16_t angleA, int16_t angleB, int16_t angleC) {
  const int a = ReduceAngle(angleA);
  const int b = ReduceAngle(angleB);
  const int c = ReduceAngle(angleC);
  const double y1 = y * tables.CosTable[a] - z * tables.SinTable[a];
  const double z1 = y * tables.SinTable[a] + z * tables.CosTable[a];
  const double x1 = x * tables.CosTable[b] - z1 * tables.SinTable[b];
  const double x2 = x1 * tables.CosTable[c] - y1 * tables.SinTable[c];
  const double y2 = x1 * tables.SinTable[c] + y1 * tables.CosTable[c];
  return {ToCoordinate(originX + x2), ToCoordinate(originY + y2)};
}

} // namespace zolvo
