// The command line's realistic impressions: the spec's realism fields made
// settings (or one line saying what is wrong with them), and the paper
// image read.
#pragma once

#include <optional>
#include <string>

#include "formats/formats.h"
#include "formats/raster_image.h"
#include "realism/realism_params.h"
#include "spec/seal_spec.h"

namespace zolvo {

// Whether the spec asks for a realistic impression at all.
bool WantsRealism(const SealSpec &spec);

// The level's strengths with the spec's strengths, values and ranges
// over them. False with the fault in words ("--realism-set: 'rotaton=5':
// no parameter rotaton; ...") when they cannot be used.
bool RealismSettingsOf(const SealSpec &spec, RealismSettings &settings, std::string &error);

// The names of the realism parameters with their limits and help, one a
// line, for the README and --help's readers.
std::string RealismParameterList();

PngCompression PngCompressionOf(const SealSpec &spec);

} // namespace zolvo
