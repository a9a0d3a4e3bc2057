// The modes a program switches a terminal into, and their undoing.
//
// Raw input (no line editing, no echo; Ctrl-C still raises SIGINT), the
// kitty keyboard protocol (key release events), mouse reporting (any motion,
// SGR coordinates), the alternate screen and a hidden cursor. Every mode
// switched on is recorded, so RestoreTerminal can switch it off again from a
// signal handler: it only uses write(2) and tcsetattr(3).
#pragma once

#include <csignal>
#include <termios.h>

namespace zolvo {

struct TerminalModes {
  int inFd = -1;  // the terminal the keys come from
  int outFd = -1; // where the mode sequences go
  bool haveSaved = false;
  termios saved{};
  volatile sig_atomic_t raw = 0;
  volatile sig_atomic_t kitty = 0;
  volatile sig_atomic_t mouse = 0;
  volatile sig_atomic_t altScreen = 0;
};

// Remembers the terminal's settings for RestoreTerminal; false when inFd is
// not a terminal.
bool SaveTerminal(TerminalModes &modes, int inFd, int outFd);
// Raw input on the saved terminal; false when there is none.
bool EnterRawMode(TerminalModes &modes);
void SetKittyKeyboard(TerminalModes &modes, bool on);
void SetMouseReporting(TerminalModes &modes, bool on);
// The alternate screen with the cursor hidden, or back to the normal screen.
void SetAltScreen(TerminalModes &modes, bool on);
// Switches every recorded mode off and puts the saved settings back (also
// when raw mode was never entered).
// Async-signal-safe.
void RestoreTerminal(TerminalModes &modes);
// RestoreTerminal as a cleanup (data: the TerminalModes).
void RestoreTerminalCleanup(void *data);

} // namespace zolvo
