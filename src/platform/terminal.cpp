#include "platform/terminal.h"

#include <cerrno>
#include <initializer_list>
#include <poll.h>
#include <string_view>
#include <unistd.h>

#include "platform/escapes.h"
#include "platform/fd_write.h"
#include "platform/shutdown.h"

namespace zolvo {
namespace {

void Send(int fd, std::string_view text) {
  if (fd >= 0)
    WriteAll(fd, text.data(), text.size());
}

constexpr auto kMouseOn = kMouseMotionOn + kMouseSgrOn;
constexpr auto kMouseOff = kMouseSgrOff + kMouseMotionOff;
constexpr auto kAltOn = kAlternateScreenOn + kHideCursor;
constexpr auto kAltOff = kResetAttributes + kShowCursor + kAlternateScreenOff;
// The alternate screen has a kitty stack of its own: the flags are pushed
// there on entering and popped before leaving.
constexpr auto kAltOnKitty = kAltOn + kKittyFlagsPush;
constexpr auto kAltOffKitty = kKittyFlagsPop + kAltOff;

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
void SetMode(TerminalModes &modes, volatile sig_atomic_t &mode, bool on, std::string_view onText,
             std::string_view offText) {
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
      Send(modes.outFd, kKittyFlagsPop);
    Send(modes.outFd, kAltOff);
  }
  if (modes.kitty)
    Send(modes.outFd, kKittyFlagsPop);
}

void SwitchModesOn(const TerminalModes &modes) {
  if (modes.kitty)
    Send(modes.outFd, kKittyFlagsPush);
  if (modes.altScreen) {
    Send(modes.outFd, kAltOn);
    if (modes.kitty)
      Send(modes.outFd, kKittyFlagsPush);
  }
  if (modes.mouse)
    Send(modes.outFd, kMouseOn);
}

// Reads what the terminal sends until the answers owed have come (each ends
// with a primary device attributes answer, ESC [ ? ... c) or the time is up.
// Byte by byte, so that what follows the last answer (keys typed ahead)
// stays for the next reader; what comes before it is dropped.
void DrainReplies(TerminalModes &modes) {
  int state = 0; // 0: outside, 1: ESC seen, 2: ESC [, 3: ESC [ ? and parameters
  int waited = 0;
  while (modes.pendingReplies > 0 && waited < kReplyTimeoutMs) {
    pollfd p{modes.inFd, POLLIN, 0};
    const int step = 10;
    const int ready = poll(&p, 1, step);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0) {
      waited += step;
      continue;
    }
    char c;
    if (::read(modes.inFd, &c, 1) != 1)
      return; // the terminal is gone
    if (c == '\x1b')
      state = 1;
    else if (state == 1)
      state = c == '[' ? 2 : 0;
    else if (state == 2)
      state = c == '?' ? 3 : 0;
    else if (state == 3 && ((c >= '0' && c <= '9') || c == ';'))
      state = 3;
    else {
      if (state == 3 && c == 'c')
        modes.pendingReplies = modes.pendingReplies - 1;
      state = 0;
    }
  }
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
  SetMode(modes, modes.kitty, on, kKittyFlagsPush, kKittyFlagsPop);
}

void SetMouseReporting(TerminalModes &modes, bool on) {
  SetMode(modes, modes.mouse, on, kMouseOn, kMouseOff);
}

void SetAltScreen(TerminalModes &modes, bool on) {
  if (modes.kitty)
    SetMode(modes, modes.altScreen, on, kAltOnKitty, kAltOffKitty);
  else
    SetMode(modes, modes.altScreen, on, kAltOn, kAltOff);
}

void RestoreTerminal(TerminalModes &modes) {
  const sigset_t old = BlockStops();
  RemoveStopHook(modes.suspendSlot);
  modes.suspendSlot = -1;
  if (!modes.suspended) {
    if (modes.raw)
      DrainReplies(modes);
    SwitchModesOff(modes);
  }
  modes.pendingReplies = 0;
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

bool InForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

} // namespace zolvo
