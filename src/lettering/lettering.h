// The lettering stages: text round the circle and text across the centre.
#pragma once

#include <string>

#include "canvas/canvas.h"
#include "driver/seal.h"
#include "platform/console.h"

namespace zolvo {

// Everything the two lettering stages share for the run.
struct LetteringInputs {
  std::string installedFontPath; // the copy of "script" installed with the program
};

// What the stages found worth telling the user after the run ("" if nothing).
struct LetteringReport {
  std::string note; // code page 866
};

// With "/t": loads the font and lays the centre lines, percentage at row 7.
void DrawTextCentre(Console &console, Canvas &canvas, const SealText &text,
                    const LetteringInputs &inputs, LetteringReport &report);
// Loads the font unless the centre text did, and lays the lines round the
// circle, percentage at row 8.
void DrawArcLettering(Console &console, Canvas &canvas, const SealOptions &options,
                      const SealText &text, const LetteringInputs &inputs, LetteringReport &report);

} // namespace zolvo
