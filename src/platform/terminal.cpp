#include "platform/terminal.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "platform/fd_write.h"
#include "platform/shutdown.h"

namespace zolvo {
namespace {

void Send(int fd, const char *text) {
  if (fd >= 0)
    WriteAll(fd, text, std::strlen(text));
}

// Kitty flags: disambiguate (1), report event types (2), report all keys as
// escape codes (8), so that every key has a release.
constexpr const char *kKittyPush = "\x1b[>11u";
constexpr const char *kKittyPop = "\x1b[<u";
constexpr const char *kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr const char *kMouseOff = "\x1b[?1006l\x1b[?1003l";
constexpr const char *kAltOn = "\x1b[?1049h\x1b[?25l";
constexpr const char *kAltOff = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr const char *kAltOnKitty = "\x1b[?1049h\x1b[?25l\x1b[>11u";
constexpr const char *kAltOffKitty = "\x1b[<u\x1b[0m\x1b[?25h\x1b[?1049l";

// Blocks the signals and returns the mask as it was.
sigset_t BlockSignals(std::initializer_list<int> signals) {
  sigset_t set, old;
  sigemptyset(&set);
  for (int s : signals)
    sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old);
  return old;
}

void SetMask(const sigset_t &mask) { sigprocmask(SIG_SETMASK, &mask, nullptr); }

// A stop must see every mode either fully recorded or not at all; with
// SIGTTOU held back a program continued in the background can still give
// the terminal its settings back instead of being stopped again.
sigset_t BlockStops() { return BlockSignals({SIGTSTP, SIGCONT, SIGTTOU}); }

termios RawSettings(const termios &saved) {
  termios t = saved;
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Records the mode and, unless suspended, tells the terminal.
void SetMode(TerminalModes &modes, volatile sig_atomic_t &mode, bool on, const char *onText,
             const char *offText) {
  const sigset_t old = BlockSignals({SIGTSTP, SIGCONT});
  if (on != static_cast<bool>(mode)) {
    if (!modes.suspended)
      Send(modes.outFd, on ? onText : offText);
    mode = on;
  }
  SetMask(old);
}

// A terminal keeps one stack of kitty flags a screen: with the alternate
// screen on, the flags are pushed there too, and each screen's are popped on
// that screen.
void SwitchModesOff(const TerminalModes &modes) {
  if (modes.mouse)
    Send(modes.outFd, kMouseOff);
  if (modes.altScreen) {
    if (modes.kitty)
      Send(modes.outFd, kKittyPop);
    Send(modes.outFd, kAltOff);
  }
  if (modes.kitty)
    Send(modes.outFd, kKittyPop);
}

void SwitchModesOn(const TerminalModes &modes) {
  if (modes.kitty)
    Send(modes.outFd, kKittyPush);
  if (modes.altScreen) {
    Send(modes.outFd, kAltOn);
    if (modes.kitty)
      Send(modes.outFd, kKittyPush);
  }
  if (modes.mouse)
    Send(modes.outFd, kMouseOn);
}

// True unless another process group has the terminal (a job in the
// background); a terminal without job control counts as ours.
bool InForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

} // namespace

bool SaveTerminal(TerminalModes &modes, int inFd, int outFd) {
  modes.inFd = inFd;
  modes.outFd = outFd;
  modes.haveSaved = isatty(inFd) && tcgetattr(inFd, &modes.saved) == 0;
  return modes.haveSaved;
}

bool EnterRawMode(TerminalModes &modes) {
  if (!modes.haveSaved)
    return false;
  const sigset_t old = BlockSignals({SIGTSTP, SIGCONT});
  const termios t = RawSettings(modes.saved);
  const bool ok = modes.suspended || tcsetattr(modes.inFd, TCSANOW, &t) == 0;
  if (ok) {
    modes.raw = 1;
    if (modes.suspendSlot < 0)
      modes.suspendSlot = AddStopHook(SuspendTerminalHook, ResumeTerminalHook, &modes);
  }
  SetMask(old);
  return ok;
}

void SetKittyKeyboard(TerminalModes &modes, bool on) {
  SetMode(modes, modes.kitty, on, kKittyPush, kKittyPop);
}

void SetMouseReporting(TerminalModes &modes, bool on) {
  SetMode(modes, modes.mouse, on, kMouseOn, kMouseOff);
}

void SetAltScreen(TerminalModes &modes, bool on) {
  // The alternate screen has a kitty stack of its own: push the flags there
  // on entering, pop them before leaving.
  if (modes.kitty)
    SetMode(modes, modes.altScreen, on, kAltOnKitty, kAltOffKitty);
  else
    SetMode(modes, modes.altScreen, on, kAltOn, kAltOff);
}

void RestoreTerminal(TerminalModes &modes) {
  const sigset_t old = BlockStops();
  RemoveStopHook(modes.suspendSlot);
  modes.suspendSlot = -1;
  if (!modes.suspended)
    SwitchModesOff(modes);
  if (modes.haveSaved)
    tcsetattr(modes.inFd, TCSANOW, &modes.saved);
  modes.mouse = 0;
  modes.kitty = 0;
  modes.altScreen = 0;
  modes.raw = 0;
  modes.suspended = 0;
  SetMask(old);
}

void RestoreTerminalCleanup(void *data) { RestoreTerminal(*static_cast<TerminalModes *>(data)); }

void SuspendTerminal(TerminalModes &modes) {
  const sigset_t old = BlockStops();
  if (!modes.suspended) {
    SwitchModesOff(modes);
    if (modes.haveSaved)
      tcsetattr(modes.inFd, TCSANOW, &modes.saved);
    modes.suspended = 1;
  }
  SetMask(old);
}

void ResumeTerminal(TerminalModes &modes) {
  const sigset_t old = BlockStops();
  if (modes.suspended && InForeground(modes.inFd)) {
    const termios t = RawSettings(modes.saved);
    if (modes.raw && modes.haveSaved)
      tcsetattr(modes.inFd, TCSANOW, &t);
    SwitchModesOn(modes);
    modes.suspended = 0;
    modes.resumes = modes.resumes + 1;
  }
  SetMask(old);
}

void SuspendTerminalHook(void *data) { SuspendTerminal(*static_cast<TerminalModes *>(data)); }

void ResumeTerminalHook(void *data) { ResumeTerminal(*static_cast<TerminalModes *>(data)); }

} // namespace zolvo
