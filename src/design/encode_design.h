// A designed seal as image bytes in memory: PNG with grey levels, SVG and
// PDF of the same outlines. Writing them anywhere is the caller's job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/design.h"
#include "formats/image_look.h"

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
// The outlines as SVG paths, the image's millimetres as its size.
std::string EncodeDesignSvg(const DesignResult &result, const DesignLook &look);
// The outlines as a one-page PDF at the print size; empty when cairo fails.
std::vector<uint8_t> EncodeDesignPdf(const DesignResult &result, const DesignLook &look);

} // namespace zolvo
