// A designed seal as image bytes in memory: PNG with grey levels, SVG and
// PDF of the same outlines, and their pixels as RGB and RGBA. Writing them anywhere is the caller's job.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "formats/image_look.h"
#include "formats/raster_image.h"

namespace zolvo {

struct DesignLook {
  Rgb ink = kClassicInk;
  bool transparentPaper = true;
  Rgb paper = kWhite;
  double pixelsPerMm = 0; // the print size written into the file
};

// An 8-bit PNG whose 256 palette entries are the ink at each coverage
// (with that alpha on transparent paper, or mixed with the paper's colour).
std::vector<uint8_t> EncodeDesignPng(const Coverage &coverage, const DesignLook &look);
// The same as an 8-bit BMP (no transparency: ink mixed with the paper).
std::vector<uint8_t> EncodeDesignBmp(const Coverage &coverage, const DesignLook &look);
// Whether some element has an ink of its own.
bool HasOwnInks(const DesignResult &result);
// The seal in its inks, 4 bytes a pixel (red, green, blue, alpha): each
// pixel's colour the inks of the elements covering it laid over each other
// in the order drawn, its alpha that of coverage (the whole seal's, after
// any effects) times their inks'. Empty when out of memory.
std::vector<uint8_t> ColourDesign(const DesignResult &result, const Coverage &coverage, const Rgba &ink);
// The same pixels a row at a time for the encoders: each ink's parts
// rasterised for a band of rows (bandBytes an ink) at a time, so that a
// large seal is held once, as its coverage, and not again in colour and
// once for every ink. Rows are asked for in any order, best band by band.
struct ColourRows {
  const DesignResult *result = nullptr;
  const Coverage *coverage = nullptr;
  std::vector<Rgba> inks;
  std::vector<size_t> group;                // each element's ink
  std::vector<std::pair<long, long>> reach; // the rows each element may touch
  std::vector<Coverage> bands;              // one for each ink
  int top = -1, rows = 0;                   // the bands' first row (-1: none drawn), rows a band
  Rasteriser rasteriser;
};
bool StartColourRows(const DesignResult &result, const Coverage &coverage, const Rgba &ink, ColourRows &rows,
                     size_t bandBytes = size_t{1} << 21);
// Row y as 4 bytes a pixel into rgba (room for the coverage's width).
bool ColourRow(ColourRows &rows, int y, uint8_t *rgba);
// The seal's inks as a plane: inks in the order each first comes (the
// seal's own ink for the parts without one), and for each pixel the index
// of the ink covering it most (the later when two cover it alike); a pixel
// no part covers takes the ink of the nearest one covered, so that ink
// spreading past a part keeps its colour. At most 256 inks (any beyond
// take the first). False when out of memory.
struct DesignInkPlane {
  std::vector<Rgba> inks;
  std::vector<uint8_t> index;
};
bool DesignInks(const DesignResult &result, int width, int height, const Rgba &ink, DesignInkPlane &out);
// An 8-bit RGBA PNG of those pixels on transparent paper, or RGB laid over
// the paper's colour; a 24-bit BMP laid over the paper.
std::vector<uint8_t> EncodeDesignColourPng(int width, int height, std::span<const uint8_t> rgba,
                                           const DesignLook &look);
std::vector<uint8_t> EncodeDesignColourBmp(int width, int height, std::span<const uint8_t> rgba,
                                           const DesignLook &look);
// The same from rows made as they are written.
std::vector<uint8_t> EncodeDesignColourPng(ColourRows &rows, const DesignLook &look);
std::vector<uint8_t> EncodeDesignColourBmp(ColourRows &rows, const DesignLook &look);
// The same with each row from rowAt (4 bytes a pixel, valid until the next).
std::vector<uint8_t> EncodeDesignColourPng(int width, int height,
                                           const std::function<const uint8_t *(int)> &rowAt,
                                           const DesignLook &look);
std::vector<uint8_t> EncodeDesignColourBmp(int width, int height,
                                           const std::function<const uint8_t *(int)> &rowAt,
                                           const DesignLook &look);
// The outlines as SVG paths, the image's millimetres as its size.
std::string EncodeDesignSvg(const DesignResult &result, const DesignLook &look);
// The outlines as a one-page PDF at the print size; empty when out of memory.
std::vector<uint8_t> EncodeDesignPdf(const DesignResult &result, const DesignLook &look);
// The coverage as RGB, the ink mixed with the paper (white for a
// transparent one): what a JPEG holds.
RgbImage FlatDesign(const Coverage &coverage, const DesignLook &look);
// The coverage as RGBA rows: the ink with the coverage as alpha on
// transparent paper, or mixed with the paper as the PNG's palette mixes it.
std::vector<uint8_t> DesignRgba(const Coverage &coverage, const DesignLook &look);

} // namespace zolvo
