// What makes an impression look real, as numbers: four groups (ink,
// placement, paper, capture), each with a strength from 0 to 1, and the
// parameters within them. One table holds every parameter's name, limits,
// the value that changes nothing and the range it is drawn from at full
// strength; the levels none, light, medium and heavy are strengths of the
// four groups. A seal draws each parameter's value with its seed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolvo {

enum class RealismGroup : uint8_t { Ink, Placement, Paper, Capture };
inline constexpr size_t kRealismGroups = 4;

enum class RealismParam : uint8_t {
  InkColour,
  InkDensity,
  InkMottle,
  InkPressure,
  InkPressureAngle,
  InkGrain,
  InkBleed,
  InkBlotches,
  InkWeight,
  InkGhost,
  InkGhostOffset,
  InkGhostAngle,
  InkPartial,
  InkPartialAngle,
  InkOpacity,
  Rotation,
  TiltX,
  TiltY,
  Scale,
  PositionX,
  PositionY,
  PaperTone,
  PaperFibres,
  PaperTexture,
  Blur,
  MotionBlur,
  MotionAngle,
  Noise,
  ToneCurve,
  Resample,
  JpegRecompression,
};
inline constexpr size_t kRealismParams = static_cast<size_t>(RealismParam::JpegRecompression) + 1;

struct RealismParamInfo {
  RealismParam param;
  const char *name; // snake_case, as in specs and the ground truth
  RealismGroup group;
  double min, max;          // the limits of a value or range given
  double neutral;           // the value that changes nothing
  double fullLow, fullHigh; // drawn from at strength 1
  // Scaled parameters move from the neutral value toward their draw as the
  // strength grows; the others (directions) are drawn from their whole
  // range at any strength above 0.
  bool scaled;
  const char *help;
};

// Every parameter, in the order of RealismParam.
const std::array<RealismParamInfo, kRealismParams> &RealismParamTable();
const RealismParamInfo &RealismParamOf(RealismParam p);
const char *RealismGroupName(RealismGroup g);
// The parameter or group of a name; nullopt for none.
std::optional<RealismParam> RealismParamNamed(std::string_view name);
std::optional<RealismGroup> RealismGroupNamed(std::string_view name);

struct RealismRange {
  double low = 0, high = 0; // one value: low == high
};

struct RealismSettings {
  std::array<double, kRealismGroups> strength{}; // 0..1 each
  // A parameter given a range draws from it, whatever its group's strength.
  std::array<std::optional<RealismRange>, kRealismParams> range{};
  // The page the seal is laid on; 0 takes the seal image's size.
  int pageWidth = 0, pageHeight = 0;
};

enum class RealismLevel : uint8_t { None, Light, Medium, Heavy };
inline constexpr std::array<const char *, 4> kRealismLevelNames{"none", "light", "medium", "heavy"};
std::optional<RealismLevel> RealismLevelNamed(std::string_view name);
RealismSettings RealismPreset(RealismLevel level);

// Whether nothing at all would change the image: every strength 0 and no
// range given.
bool RealismIsNone(const RealismSettings &settings);

// "" when the settings keep to their limits, else the fault in words
// ("the ink strength 1.5 lies outside 0 to 1").
std::string RealismSettingsFault(const RealismSettings &settings);

// The values one seal uses.
struct RealismValues {
  std::array<double, kRealismParams> value{};
  double operator[](RealismParam p) const { return value[static_cast<size_t>(p)]; }
};

// Each parameter's value for a seed: from its own stream of draws, so that
// the values do not depend on which other parameters are given.
RealismValues DrawRealism(const RealismSettings &settings, uint64_t seed);
RealismValues NeutralRealism();

} // namespace zolvo
