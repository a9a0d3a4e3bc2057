// One seal in the modern form: text, centre, effects and output as the
// options record gives them, errors as one line each and a sysexits code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/environment.h"
#include "cli/modern_options.h"

namespace zolvo {

// A ground truth replaces, and labels are appended to, only a file of their
// kind (a name ending in .json, .txt) or a new or empty one: a batch record
// may name any path, and a ground truth named ~/.bashrc must not destroy
// it. The message when options name such a file, else "".
std::string ForeignFileProblem(const ModernOptions &options);

// Makes one seal; returns the exit code (0, or a sysexits code after a
// message on errFd). An existing output file is replaced only on success.
int RunSingleSeal(const ModernOptions &options, const ModernEnvironment &env);

} // namespace zolvo
