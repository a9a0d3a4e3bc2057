// The modes a program switches a terminal into, and their undoing.
//
// Raw input (no line editing, no echo; Ctrl-C still raises SIGINT), the
// kitty keyboard protocol (key release events), mouse reporting (any motion,
// SGR coordinates), the alternate screen and a hidden cursor. Every mode
// switched on is recorded, so RestoreTerminal can switch it off again from a
// signal handler: it only uses write(2) and tcsetattr(3).
//
// While raw mode is on the modes are also listed for a stop (SIGTSTP, see
// shutdown.h): SuspendTerminal gives the terminal back as it was found,
// keeping the record, and ResumeTerminal switches the recorded modes on
// again once the program is back in the foreground.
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
  // The modes above are recorded but switched off (the program is stopped,
  // or continued in the background).
  volatile sig_atomic_t suspended = 0;
  // Counts the times the modes were switched on again after a stop; what was
  // on the screen then has to be drawn again.
  volatile sig_atomic_t resumes = 0;
  // Questions sent whose answers (primary device attributes, which every
  // terminal gives, after any other answer) have not been read yet.
  volatile sig_atomic_t pendingReplies = 0;
  int suspendSlot = -1;
};

// How long RestoreTerminal waits for answers still owed.
inline constexpr int kReplyTimeoutMs = 250;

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
// when raw mode was never entered). Answers to questions still owed are read
// from the terminal first (kReplyTimeoutMs at most), so that they never
// reach the program that reads the terminal next (the shell).
// Async-signal-safe.
void RestoreTerminal(TerminalModes &modes);
// RestoreTerminal as a cleanup (data: the TerminalModes).
void RestoreTerminalCleanup(void *data);

// Switches every recorded mode off and puts the saved settings back, but
// keeps the record; while suspended, the Set functions above only record.
// Async-signal-safe.
void SuspendTerminal(TerminalModes &modes);
// Switches the recorded modes on again, when suspended and the program is in
// the terminal's foreground (or the terminal has no job control); counts a
// resume. Async-signal-safe.
void ResumeTerminal(TerminalModes &modes);
// SuspendTerminal and ResumeTerminal as stop hooks (data: the TerminalModes).
void SuspendTerminalHook(void *data);
void ResumeTerminalHook(void *data);

// True unless another process group has the terminal on fd (a job in the
// background); a terminal without job control counts as ours.
// Async-signal-safe.
bool InForeground(int fd);

} // namespace zolvo
