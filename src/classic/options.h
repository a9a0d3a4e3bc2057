// The command line.
#pragma once

#include "classic/seal.h"
#include "platform/input_stream.h"

namespace zolvo {

// Two passes over argument positions 1..20 (argv[1..]); positions past the
// last argument are empty and arguments after the 20th are never looked at.
// The first pass finds "/t" and "/u" anywhere; the second sets the other
// switches and reads the input text each time it meets "/f".
// True when one of the argument positions 1..20 is the input switch alone
// ("/f" or "/F"): ScanOptions reads the text from standard input.
bool ReadsTextFromInput(int argc, const char *const *argv);
// True when the run is the usage text alone: no first argument, or no input
// switch ("/f..." or "/F...") among the positions 1..20.
bool ShowsUsage(int argc, const char *const *argv);
void ScanOptions(int argc, const char *const *argv, SealOptions &options, SealText &text,
                 InputStream &standardInput);

} // namespace zolvo
