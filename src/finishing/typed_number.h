// Whole numbers typed at the dialogue's questions.
#pragma once

#include "engine/seal_text.h"
#include "platform/number_input.h"

namespace zolvo {

// One number typed as a line (see ReadNumberToken), by the rule of the count
// lines: 0 when it is not a number or the input has ended.
inline long ReadWholeNumber(Keyboard &keyboard, Console &console) {
  return ParseWholeNumber(ReadNumberToken(keyboard, console));
}

} // namespace zolvo
