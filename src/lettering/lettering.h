// The lettering stages: text round the circle and text across the centre.
#pragma once

#include <string>

#include "canvas/canvas.h"
#include "driver/seal.h"
#include "lettering/angles.h"
#include "lettering/arc_lettering.h"
#include "lettering/glyph_font.h"
#include "platform/console.h"

namespace zolvo {

// Where the stages look for the font.
struct LetteringInputs {
  std::string installedFontPath; // the copy of "script" installed with the program
};

// What the two stages share for the run: the font, loaded once by whichever
// stage runs first, the angle tables and the letter count.
struct LetteringState {
  GlyphFont font;
  bool fontLoaded = false;
  FontLoadResult fontLoad;
  AngleTables tables;
  LetterProgress progress;
};

// What the stages found worth telling the user after the run ("" if nothing).
struct LetteringReport {
  std::string note; // code page 866
};

inline constexpr const char *kFontFileName = "script";

// Loads the font unless it is loaded: "script" in the current directory,
// else the installed copy. When letters are to be drawn and the font is
// missing or short, the report's note says so.
void EnsureGlyphFont(LetteringState &state, const LetteringInputs &inputs, const SealText &text,
                     LetteringReport &report);

// With "/t": loads the font and lays the centre lines, percentage at row 7.
void DrawTextCentre(Console &console, Canvas &canvas, const SealText &text, const LetteringInputs &inputs,
                    LetteringState &state, LetteringReport &report);
// Loads the font unless the centre text did, and lays the lines round the
// circle, percentage at row 8.
void DrawArcLettering(Console &console, Canvas &canvas, const SealOptions &options, const SealText &text,
                      const LetteringInputs &inputs, LetteringState &state, LetteringReport &report);

} // namespace zolvo
