/*
 * Turns realism settings into the numbers one seal is rendered with, from a compile-time table
 * with one row for each parameter. Settings start from a preset level or are filled in by the
 * caller, RealismSettingsFault tells in words whether they keep to the table's limits, and
 * DrawRealism makes one value per parameter from them and a seed. The name lookups turn text into
 * the enums, whose numeric values then index the table, the strengths, the ranges and the values.
 * There is no mutable shared state, so the same settings and seed draw the same values.
 */
#include "realism/realism_params.h"

#include <cstdio>

#include "engine/random.h"

namespace zolvo {
namespace {

using G = RealismGroup;
using P = RealismParam;

// name, group, min, max, neutral, drawn from at full strength, scaled, help.
constexpr std::array<RealismParamInfo, kRealismParams> kTable{{
    {P::InkColour, "ink_colour", G::Ink, 0, 1, 0, 0.2, 0.6, true,
     "how far the ink's colour strays from the ink given (0 not at all, 1 far)"},
    {P::InkDensity, "ink_density", G::Ink, 0, 1, 1, 0.55, 0.95, true,
     "the ink's mean density (1 full, 0 none)"},
    {P::InkMottle, "ink_mottle", G::Ink, 0, 1, 0, 0.25, 0.6, true,
     "broad variation of the density within the seal"},
    {P::InkPressure, "ink_pressure", G::Ink, 0, 1, 0, 0.2, 0.75, true,
     "how much lighter one side is than the other (uneven pressure)"},
    {P::InkPressureAngle, "ink_pressure_angle", G::Ink, -360, 360, 0, 0, 360, false,
     "the direction of the lighter side, degrees clockwise from the right"},
    {P::InkGrain, "ink_grain", G::Ink, 0, 1, 0, 0.15, 0.5, true, "fine specks where the paper took no ink"},
    {P::InkBleed, "ink_bleed", G::Ink, 0, 4, 0, 0.6, 2.0, true,
     "the spread and blur of the strokes, pixels of a 768-pixel seal"},
    {P::InkBlotches, "ink_blotches", G::Ink, 0, 1, 0, 0.2, 0.7, true,
     "blotches and thin patches of uneven inking, broken borders"},
    {P::InkWeight, "ink_weight", G::Ink, -3, 3, 0, -1.2, 1.4, true,
     "strokes thickened (above 0) or thinned (below), pixels of a 768-pixel seal"},
    {P::InkGhost, "ink_ghost", G::Ink, 0, 1, 0, 0.0, 0.3, true,
     "the density of a faint second impression beside the first"},
    {P::InkGhostOffset, "ink_ghost_offset", G::Ink, 0, 0.2, 0, 0.005, 0.025, true,
     "how far the second impression lies from the first, a share of the seal's width"},
    {P::InkGhostAngle, "ink_ghost_angle", G::Ink, -360, 360, 0, 0, 360, false,
     "the direction of the second impression, degrees clockwise from the right"},
    {P::InkPartial, "ink_partial", G::Ink, 0, 1, 0, 0.0, 0.35, true,
     "the share of the seal's width left out on one side (a tilted stamp)"},
    {P::InkPartialAngle, "ink_partial_angle", G::Ink, -360, 360, 0, 0, 360, false,
     "the side left out, degrees clockwise from the right"},
    {P::InkOpacity, "ink_opacity", G::Ink, 0, 1, 1, 0.8, 0.95, true,
     "how much of the paper the ink hides (ink is laid over the paper by multiplying)"},
    {P::Rotation, "rotation", G::Placement, -360, 360, 0, -180, 180, true,
     "the turn of the seal about its centre, degrees clockwise as the image is seen"},
    {P::TiltX, "tilt_x", G::Placement, -60, 60, 0, -30, 30, true,
     "perspective: the seal's plane turned about the horizontal axis, degrees"},
    {P::TiltY, "tilt_y", G::Placement, -60, 60, 0, -30, 30, true,
     "perspective: the seal's plane turned about the vertical axis, degrees"},
    {P::Scale, "scale", G::Placement, 0.05, 8, 1, 0.75, 1.05, true, "the seal's size on the page"},
    {P::PositionX, "position_x", G::Placement, 0, 1, 0.5, 0.4, 0.6, true,
     "the seal's centre across the page, 0 the left edge, 1 the right"},
    {P::PositionY, "position_y", G::Placement, 0, 1, 0.5, 0.4, 0.6, true,
     "the seal's centre down the page, 0 the top edge, 1 the bottom"},
    {P::PaperTone, "paper_tone", G::Paper, 0, 1, 0, 0.2, 0.7, true,
     "how far the generated paper is from the paper colour given (greyed, yellowed)"},
    {P::PaperFibres, "paper_fibres", G::Paper, 0, 1, 0, 0.3, 1.0, true,
     "the fibres seen in the generated paper"},
    {P::PaperTexture, "paper_texture", G::Paper, 0, 1, 0, 0.3, 1.0, true,
     "the generated paper's faint mottled texture"},
    {P::Blur, "blur", G::Capture, 0, 8, 0, 0.3, 1.4, true,
     "defocus: the blur's standard deviation in pixels of the page"},
    {P::MotionBlur, "motion_blur", G::Capture, 0, 32, 0, 0, 3.5, true,
     "a shaken capture: the length of the motion blur in pixels of the page"},
    {P::MotionAngle, "motion_angle", G::Capture, -360, 360, 0, 0, 180, false,
     "the direction of the motion blur, degrees clockwise from the right"},
    {P::Noise, "noise", G::Capture, 0, 64, 0, 2, 12, true,
     "the sensor's noise, its standard deviation in levels of 255"},
    {P::ToneCurve, "tone_curve", G::Capture, 0, 1, 0, 0.2, 0.9, true,
     "a scanner's or camera's tone curve: contrast, darker greys, a colour cast"},
    {P::Resample, "resample", G::Capture, 0.1, 1, 1, 0.45, 0.9, true,
     "the resolution the page is captured at, a share of its own (then scaled back)"},
    {P::JpegRecompression, "jpeg_recompression", G::Capture, 0, 1, 0, 0.2, 0.9, true,
     "JPEG compression of the capture: 0 none, 1 the lowest quality"},
}};

// Indexed by RealismGroup's numeric value, so the order here must follow that enum; unlike the
// parameter table, no assertion checks it.
constexpr std::array<const char *, kRealismGroups> kGroupNames{"ink", "placement", "paper", "capture"};

// Lookups index kTable by the enum's value without searching, which holds only while row i
// describes parameter i. A row left out is caught too: the rows after it shift up and the array's
// last element is zero-filled, so its param reads as InkColour, which is 0, and not as its own
// index.
constexpr bool TableInOrder() {
  for (size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<size_t>(kTable[i].param) != i)
      return false;
  return true;
}
static_assert(TableInOrder(), "the table lists the parameters in their enum's order");

// Purposes of the random streams: one for each parameter.
constexpr uint64_t kParamStreams = 0x7265616C00000000u; // "real"

// %g keeps six significant digits and drops trailing zeros, so 1.5 prints as "1.5" and 360 as
// "360", where std::to_string would give "1.500000".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

} // namespace

const std::array<RealismParamInfo, kRealismParams> &RealismParamTable() { return kTable; }
const RealismParamInfo &RealismParamOf(RealismParam p) { return kTable[static_cast<size_t>(p)]; }
const char *RealismGroupName(RealismGroup g) { return kGroupNames[static_cast<size_t>(g)]; }

// The match is exact, case included; an empty or unknown name gives nullopt.
std::optional<RealismParam> RealismParamNamed(std::string_view name) {
  for (const RealismParamInfo &info : kTable)
    if (name == info.name)
      return info.param;
  return std::nullopt;
}

std::optional<RealismGroup> RealismGroupNamed(std::string_view name) {
  for (size_t g = 0; g < kGroupNames.size(); ++g)
    if (name == kGroupNames[g])
      return static_cast<RealismGroup>(g);
  return std::nullopt;
}

std::optional<RealismLevel> RealismLevelNamed(std::string_view name) {
  for (size_t i = 0; i < kRealismLevelNames.size(); ++i)
    if (name == kRealismLevelNames[i])
      return static_cast<RealismLevel>(i);
  return std::nullopt;
}

// Sets strengths alone: no parameter has a range and the page size stays 0, so the page takes its
// size from the seal image. The rows follow RealismLevel and the columns RealismGroup; Medium, for
// example, gives paper strength 0.8.
RealismSettings RealismPreset(RealismLevel level) {
  // ink, placement, paper, capture
  static constexpr std::array<std::array<double, kRealismGroups>, 4> kStrengths{{
      {0, 0, 0, 0},
      {0.3, 0.15, 0.5, 0.2},
      {0.6, 0.35, 0.8, 0.5},
      {1, 0.8, 1, 1},
  }};
  RealismSettings settings;
  settings.strength = kStrengths[static_cast<size_t>(level)];
  return settings;
}

// A range counts even when it holds just the neutral value, since only its presence is looked at.
// The page size is not considered. RenderRealistic uses the answer to choose whether generated
// paper gets room round the seal.
bool RealismIsNone(const RealismSettings &settings) {
  for (double s : settings.strength)
    if (s != 0)
      return false;
  for (const auto &r : settings.range)
    if (r)
      return false;
  return true;
}

// Reports the first fault only: strengths first, then each parameter's range in table order, then
// the page size.
std::string RealismSettingsFault(const RealismSettings &settings) {
  for (size_t g = 0; g < kRealismGroups; ++g) {
    const double s = settings.strength[g];
    // Written as a negated "inside" test so that NaN, for which each comparison is false, is
    // reported as well.
    if (!(s >= 0 && s <= 1))
      return std::string("the ") + kGroupNames[g] + " strength " + Number(s) + " lies outside 0 to 1";
  }
  for (const RealismParamInfo &info : kTable) {
    const auto &r = settings.range[static_cast<size_t>(info.param)];
    if (!r)
      continue;
    for (double v : {r->low, r->high})
      if (!(v >= info.min && v <= info.max))
        return std::string(info.name) + " " + Number(v) + " lies outside " + Number(info.min) + " to " +
               Number(info.max);
    // Both ends are known to be numbers within the limits by now, so this comparison can be relied
    // on. Equal ends pass: they fix the parameter to one value.
    if (r->low > r->high)
      return std::string(info.name) + " range " + Number(r->low) + " to " + Number(r->high) +
             " runs backwards (give the lower end first)";
  }
  // 0 passes because it means that no size was given; the message names the sizes that can be
  // asked for.
  if (settings.pageWidth < 0 || settings.pageHeight < 0 || settings.pageWidth > 16384 ||
      settings.pageHeight > 16384)
    return "the page size " + std::to_string(settings.pageWidth) + " x " +
           std::to_string(settings.pageHeight) + " lies outside 1 to 16384 pixels a side";
  return "";
}

RealismValues NeutralRealism() {
  RealismValues values;
  for (const RealismParamInfo &info : kTable)
    values.value[static_cast<size_t>(info.param)] = info.neutral;
  return values;
}

// Nothing is clamped here, so the values keep to the table's limits only for settings that
// RealismSettingsFault finds no fault with.
RealismValues DrawRealism(const RealismSettings &settings, uint64_t seed) {
  RealismValues values;
  for (const RealismParamInfo &info : kTable) {
    const size_t i = static_cast<size_t>(info.param);
    // The stream is keyed by the parameter's index, so moving a parameter within the enum changes
    // what an existing seed draws for it.
    CounterRandom random = RandomStream(seed, kParamStreams + i);
    // One draw serves both branches below, so a parameter's position within its range is the same
    // for a seed whether the range is the caller's or the table's.
    const double u = NextUnit(random);
    const double strength = settings.strength[static_cast<size_t>(info.group)];
    double v = info.neutral;
    // A given range wins over the strength, even at strength 0, and is not scaled by it. With low
    // equal to high the result is exactly that value, whatever u is.
    if (settings.range[i])
      v = settings.range[i]->low + (settings.range[i]->high - settings.range[i]->low) * u;
    else if (strength > 0) {
      // For ink_density at strength 0.6 with u = 0.5, drawn is 0.55 + 0.4 * 0.5 = 0.75 and the
      // value 1 + 0.6 * (0.75 - 1) = 0.85. A direction such as ink_pressure_angle is not scaled: u
      // = 0.25 gives 90 degrees at strength 0.3 and at 1 alike, as shrinking it would only favour
      // angles near 0.
      const double drawn = info.fullLow + (info.fullHigh - info.fullLow) * u;
      v = info.scaled ? info.neutral + strength * (drawn - info.neutral) : drawn;
    }
    values.value[i] = v;
  }
  return values;
}

} // namespace zolvo
