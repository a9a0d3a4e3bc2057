// Sine and cosine of whole degrees, and the turn of a point about an origin.
#pragma once

#include <array>
#include <cstdint>

namespace zolvo {

inline constexpr int kAngleTableSize = 361; // degrees 0..360

struct AngleTables {
  std::array<double, kAngleTableSize> CosTable{};
  std::array<double, kAngleTableSize> SinTable{};
};

struct CanvasPoint {
  int16_t x;
  int16_t y;
  bool operator==(const CanvasPoint &) const = default;
};

// Entry d holds cos and sin of t = d * pi / 180 (the product first).
void BuildAngleTables(AngleTables &tables);

// Any angle reduced to 0..359 (-90 becomes 270, 725 becomes 5).
inline int ReduceAngle(int a) {
  if (a >= 0 && a < 360)
    return a;
  return ((a % 360) + 360) % 360;
}

// The low 16 bits of a rounded coordinate (values outside the 32-bit range,
// never met on a canvas, give 0 or -1). The rounding is std::round's (halves away from zero), worked out with
// a truncating conversion, exact for every value in range and cheaper than the library call.
inline int16_t ToCoordinate(double v) {
  if (!(v > -2147483648.0 && v < 2147483648.0))
    return v < 0 ? 0 : -1;                            // and NaN
  int64_t i = static_cast<int64_t>(v);                // towards zero
  const double fraction = v - static_cast<double>(i); // exact
  if (fraction >= 0.5)
    ++i;
  else if (fraction <= -0.5)
    --i;
  return static_cast<int16_t>(static_cast<int32_t>(i));
}

// Turns (x, y, z) through angleA (mixing y and z), angleB (changing x) and
// angleC (mixing x and y), then rounds origin + result, halves away from
// zero. Only table entries are read; no trigonometric call is made. Inline:
// the lettering calls it for every ink bit.
inline CanvasPoint RotatePoint(const AngleTables &tables, double x, double y, double z, double originX,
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
