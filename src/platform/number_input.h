// The token of a whole number typed as a line: read from a terminal
// (echoed, with Backspace) or from a key script.
#pragma once

#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace zolvo {

// Reads the token of one whole number typed as a line, echoed into the text
// screen (Backspace works on a terminal): characters up to 32 before it are
// skipped, also whole empty lines, the token ends at the next such character
// and the rest of its line is discarded. Empty when the input has ended. The
// latch then shows Enter released.
std::string ReadNumberToken(Keyboard &keyboard, Console &console);

} // namespace zolvo
