// One designed seal in the modern form: the design fields with the lines,
// font, look and outputs of the options record; a PNG (grey levels), BMP,
// SVG or PDF image, the ground truth and the label line.
#pragma once

#include <string>
#include <vector>

#include "cli/environment.h"
#include "cli/modern_options.h"
#include "design/design_truth.h"
#include "spec/design_fields.h"

namespace zolvo {

// Makes the seal; returns the exit code (0, or a sysexits code after a
// message). An existing output file is replaced only on success.
int RunDesignedSeal(const ModernOptions &options, const DesignFields &design, const ModernEnvironment &env);

} // namespace zolvo
