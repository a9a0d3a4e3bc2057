// The program's entry for the classic form of the command line.
#pragma once

#include <string>

namespace zolvo {

// Sets up the screen, the keyboard and the cleanups, and runs the classic
// program with the bundled data from dataDir; returns the exit code.
int ClassicMain(int argc, char **argv, const std::string &dataDir);

} // namespace zolvo
