// The input text file: a count line and its lines for each group.
#pragma once

#include <string>
#include <string_view>

#include "driver/seal.h"
#include "platform/input_stream.h"

namespace zolvo {

// A count line: leading spaces, an optional sign, then decimal digits or "$"
// and hexadecimal digits, nothing after them; anything else, or a value out
// of the signed 32-bit range, is 0. The count is the low 8 bits.
int ParseCountLine(std::string_view line);

// Fills text from the named file, or from standardInput when the name is
// empty. Counts above 5 keep their first five lines; the lines beyond them
// are read and dropped, so the next group's count line is the one the file
// has after them. Never fails: an unreadable file leaves every count 0.
void ReadSealText(SealText &text, const std::string &inputFileName, bool counterClockwise, bool centreText,
                  InputStream &standardInput);

} // namespace zolvo
