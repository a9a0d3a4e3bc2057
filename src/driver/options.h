// The command line.
#pragma once

#include "driver/seal.h"
#include "platform/input_stream.h"

namespace zolvo {

// Two passes over argument positions 1..20 (argv[1..]); positions past the
// last argument are empty and arguments after the 20th are never looked at.
// The first pass finds "/t" and "/u" anywhere; the second sets the other
// switches and reads the input text each time it meets "/f".
void ScanOptions(int argc, const char *const *argv, SealOptions &options, SealText &text,
                 InputStream &standardInput);

} // namespace zolvo
