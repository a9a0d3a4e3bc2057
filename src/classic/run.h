// The order of a run: switches, banner, composing stages, finishing.
#pragma once

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "classic/seal.h"
#include "engine/compose.h"
#include "engine/exit_codes.h"
#include "platform/console.h"
#include "platform/input_stream.h"
#include "platform/terminal.h"

namespace zolvo {

struct RunEnvironment {
  Console &console;
  Canvas &canvas;
  InputStream &standardInput;
  std::string dataDir;     // where the bundled data (the font "script") is installed
  TerminalModes &terminal; // the terminal's settings as the program found them
};

// Where each composing stage writes its percentage: right behind its
// heading, rows 6, 7 and 8 of the screen (an effect's place is kept by the
// dialogue).
struct StagePlace {
  int column, row;
};
StagePlace PlaceOf(Stage stage);
// The classic screen as a progress callable: every percentage at its place.
ProgressFn ScreenProgress(Console &console);

// The 80-character banner (code page 866).
std::string Banner();
void PrintUsage(Console &console);
void PrintWaitMessages(Console &console);

// The whole run after start-up; returns the exit code.
int RunZolvo(int argc, const char *const *argv, RunEnvironment &env);

} // namespace zolvo
