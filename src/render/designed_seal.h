// A designed seal made from its seal spec, as the command line, its data
// sets and the page make it: laid out with the spec's lines, drawn, worn by
// the classic effects and, as a photograph, laid on its paper; its image
// file, ground truth and label line. The fonts come opened, the lines
// decoded and the files read; no I/O.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dataset/realistic_seal.h"
#include "design/design.h"
#include "formats/formats.h"
#include "realism/realism.h"
#include "spec/seal_spec.h"
#include "truth/ground_truth.h"

namespace zolvo {

struct DesignedSeal {
  DesignSpec spec;
  DesignResult result;
  Coverage coverage;                   // as drawn (its pixels handed on to worn or the photograph)
  GreyImage worn;                      // after the effects (as drawn without any)
  std::vector<EffectRecord> effects;   // the runs and the lines they walked
  std::unique_ptr<RealisticRun> photo; // the photograph, when one was asked for
  long inkBefore = 0, inkAfter = 0;
};

struct DesignPhotoRequest {
  bool wanted = false;
  RealismSettings settings;
  const RgbImage *paper = nullptr;
  PageContents page;
};

struct DesignInputs {
  std::vector<std::u32string> clockwise, counterClockwise, centre;
  std::span<TypeFace *const> faces;              // the main face first, then those for what it lacks
  const std::vector<uint8_t> *picture = nullptr; // the picture file's bytes, when the spec names one
  EdgeCache *edges = nullptr;                    // edges sampled for seals before, kept for the next
};

struct DesignFailure {
  int code = 0;         // a sysexits code; 0: made
  std::string message;  // the line to say
  bool picture = false; // the picture could not be read (message: why, in words)
};

// raster: draw the pixels even when no photograph is asked for.
DesignFailure MakeDesigned(const SealSpec &options, const DesignFields &design, const DesignInputs &inputs,
                           bool raster, const DesignPhotoRequest &photo, DesignedSeal &out);

// The ground truth of a designed seal made, naming options.output: the
// effects walked, and on a photograph every point where the placement took
// it, with the ink each line and glyph kept.
std::string DesignedTruth(const SealSpec &options, const DesignFields &design, const DesignedSeal &made);

// The image file of the seal made in that format (PNG, BMP, SVG, PDF or
// JPEG); empty when it cannot be made, with the library's words in error
// when it gave any. The worn pixels are lent to the encoder and given back.
std::vector<uint8_t> EncodeDesigned(const SealSpec &options, DesignedSeal &made, ImageFormat format,
                                    std::string &error);

// RGB pixels as opaque RGBA.
std::vector<uint8_t> RgbaOfRgb(const RgbImage &image);

// The RGBA rows of a seal made: its photograph, or the worn pixels in the
// ink (each part in its own) on the paper, clear where options have no
// background. Its size: DesignedWidth and DesignedHeight.
std::vector<uint8_t> DesignedRgba(const SealSpec &options, const DesignedSeal &made);
int DesignedWidth(const DesignedSeal &made);
int DesignedHeight(const DesignedSeal &made);

// The label line naming image: PaddleOCR's, or on a photograph its text
// regions' (the illegible left out when options.illegible is "drop").
std::string DesignedLabelLine(const SealSpec &options, const DesignFields &design, const DesignedSeal &made,
                              const std::string &image);

} // namespace zolvo
