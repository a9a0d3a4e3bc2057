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
inline int ReduceAngle(int a) { return ((a % 360) + 360) % 360; }

// Turns (x, y, z) through angleA (mixing y and z), angleB (changing x) and
// angleC (mixing x and y), then rounds origin + result, halves away from
// zero. Only table entries are read; no trigonometric call is made.
CanvasPoint RotatePoint(const AngleTables &tables, double x, double y, double z, double originX,
                        double originY, int16_t angleA, int16_t angleB, int16_t angleC);

} // namespace zolvo
