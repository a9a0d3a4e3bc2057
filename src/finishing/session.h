// Everything the finishing stage of a run needs, set up over the run's
// console, canvas and standard input: keys from the terminal (raw mode,
// restored however the run ends) or from a script, the mouse and graphics
// screen on a terminal, the snapshot store (its files deleted on SIGINT,
// SIGTERM and SIGHUP) and the random generator.
#pragma once

#include <memory>

#include "finishing/dialogue.h"
#include "platform/terminal.h"

namespace zolvo {

struct FinishingSession {
  TerminalModes *terminal = nullptr; // the program's record of the terminal's settings
  Keyboard keyboard;
  Mouse mouse;
  GraphicsScreen graphics;
  SnapshotStore snapshots;
  RandomSource random;
  std::unique_ptr<Finishing> finishing;
  int terminalCleanup = -1;
  int snapshotCleanup = -1;
};

// Standard input a terminal: keys from it, its modes switched through the
// program's one record of the terminal (saved at start; saved here when it
// was not); otherwise a script.
void OpenFinishingSession(FinishingSession &session, Console &console, Canvas &canvas,
                          InputStream &standardInput, TerminalModes &terminal);
// The terminal as it was; the snapshot cleanup dropped (the files are
// deleted, or kept on purpose).
void CloseFinishingSession(FinishingSession &session);

} // namespace zolvo
