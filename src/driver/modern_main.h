// The program's entry for the modern form of the command line.
#pragma once

#include <string>

namespace zolvo {

// Sets up the locale and the translations (from localeDir), reads
// ZOLVO_DATA (which, when set, replaces installedDataDir), and runs the
// command line; returns the exit code.
int ModernMain(int argc, char **argv, const std::string &installedDataDir, const std::string &localeDir);

} // namespace zolvo
