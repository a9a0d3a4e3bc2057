// A realistic impression: the seal's coverage inked unevenly, placed on a
// page (turned, tilted, scaled, moved), laid over paper as ink is, and
// captured as a scanner or camera would. Pure functions, memory in and
// memory out; the same coverage, values and seed give the same bytes on
// every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/image_look.h"
#include "formats/raster_image.h"
#include "lettering/placement.h"
#include "realism/realism_params.h"

namespace zolvo {

// A page being made: red, green, blue bytes per pixel.
struct PageImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// A seal whose parts have inks of their own: for each pixel of the seal
// image the index of its ink in inks. Empty: the whole seal in one ink.
struct SealInks {
  std::vector<Rgb> inks;
  std::vector<uint8_t> index;
};

// The seal as ink, before it meets the paper: how much ink each pixel of
// the seal image carries (0 none .. 255 full), and its colour (in several inks, each
// pixel's own: inks.inks[inks.index[pixel]]).
struct SealImpression {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;
  Rgb colour;
  SealInks inks;
};

// Where a point of the seal image lands on the page: a projective map,
// page = (m0 x + m1 y + m2, m3 x + m4 y + m5) / (m6 x + m7 y + m8).
struct Placement {
  std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// The placement the values ask for: the seal's centre on the page at
// position_x, position_y, scaled, turned clockwise by rotation, its plane
// tilted (seen from a distance of twice the seal's width).
Placement MakePlacement(const RealismValues &values, int sealWidth, int sealHeight, int pageWidth,
                        int pageHeight);
// A point of the seal image (image coordinates) on the page, and back.
ImagePoint PlacePoint(const Placement &placement, ImagePoint p);
Placement InversePlacement(const Placement &placement);

// The ink of the impression: density, pressure, grain, bleed, blotches,
// weight, ghost and partial impression as the values say. In several
// inks (inks given and not empty), each of them strays as ink does.
SealImpression InkImpression(const GreyImage &coverage, Rgb ink, const RealismValues &values, uint64_t seed,
                             const SealInks *inks = nullptr);

// Generated paper of the paper colour with its tone, fibres and texture.
PageImage GeneratedPaper(int width, int height, Rgb paper, const RealismValues &values, uint64_t seed);
PageImage PageFromRgb(const RgbImage &image);
RgbImage RgbFromPage(PageImage page);
// The page's own print (its coverage, the page's size) laid in its ink, as
// ink is: each channel multiplied.
void LayPrint(PageImage &page, const GreyImage &print, Rgb ink);

// The impression laid onto the page through the placement: each channel of
// the paper multiplied by the ink's, as far as ink amount times opacity.
void LayImpression(PageImage &page, const SealImpression &impression, const Placement &placement,
                   double opacity);

// The page's bytes as captured, in a camera's order: motion blur on the
// page, the sensor's sampling (resample), then at the sensor's resolution
// the defocus blur, the tone curve, the noise and the JPEG re-compression,
// and last the growth back to the page's size. False only when the JPEG
// library gave up.
bool CapturePage(RgbImage &page, const RealismValues &values, uint64_t seed, std::string &error);

struct RealisticSeal {
  bool ok = false;
  std::string error;
  RgbImage image;
  SealImpression impression;
  Placement placement;
  RealismValues values;
};

// All of it: the values drawn from the settings with the seed, the paper
// generated (or the background, whose size the page then has), the
// impression laid and captured. Generated paper without a page size given
// is a quarter larger than the seal image each way (the seal's own size
// when the settings change nothing).
RealisticSeal RenderRealistic(const GreyImage &coverage, Rgb ink, Rgb paper, const RealismSettings &settings,
                              uint64_t seed, const RgbImage *background = nullptr);

// Ink from this amount on (a quarter of full ink) is seen; lighter is lost
// in the paper.
inline constexpr uint8_t kVisibleInk = 64;

// The share of a region's drawn ink that survives in the impression: of
// the pixels of `box` that `drawn` inks at least half, those whose ink is
// still seen (1 for a box with no such pixel).
double InkSurvival(const GreyImage &drawn, const SealImpression &impression, const PixelBox &box);

} // namespace zolvo
