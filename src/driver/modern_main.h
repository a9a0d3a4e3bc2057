// The program's entry for the modern form of the command line.
#pragma once

#include <string>

#include "cli/modern_run.h"

namespace zolvo {

// Sets up the locale and the translations (from localeDir) and runs the
// command line with the bundled data from dataDir; returns the exit code.
int ModernMain(int argc, char **argv, const std::string &dataDir, const std::string &localeDir);

// After the classic usage text: one line on standard error, in the locale's
// language, that points to the modern form's options.
void PointToModernHelp(const std::string &localeDir);

// The whole modern command line: --help, --version, a batch or one seal.
int RunModernCommandLine(int argc, char *const *argv, const ModernEnvironment &env);

} // namespace zolvo
