// Key events read from an input stream: the key decoder fed byte by byte,
// and the end of a unit when its rest does not come in time.
#pragma once

#include "platform/input_stream.h"
#include "platform/key_decoder.h"

namespace zolvo {

// How long a lone Esc (or the first byte of a UTF-8 character) on a
// terminal waits for the rest of its unit.
inline constexpr int kEscapeTimeoutMs = 40;

// Reads the next unit of input; waitEscape (a terminal): the rest of a unit
// must come within kEscapeTimeoutMs, otherwise it waits as long as it
// takes. A byte that belongs to the next unit stays in the stream. False at
// the end of the input.
bool ReadKeyEvent(InputStream &input, bool waitEscape, KeyEvent &out);

} // namespace zolvo
