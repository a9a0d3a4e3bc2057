#include "platform/terminal.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/fd_write.h"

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
  termios t = modes.saved;
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(modes.inFd, TCSANOW, &t) != 0)
    return false;
  modes.raw = 1;
  return true;
}

void SetKittyKeyboard(TerminalModes &modes, bool on) {
  if (on == static_cast<bool>(modes.kitty))
    return;
  Send(modes.outFd, on ? kKittyPush : kKittyPop);
  modes.kitty = on;
}

void SetMouseReporting(TerminalModes &modes, bool on) {
  if (on == static_cast<bool>(modes.mouse))
    return;
  Send(modes.outFd, on ? kMouseOn : kMouseOff);
  modes.mouse = on;
}

void SetAltScreen(TerminalModes &modes, bool on) {
  if (on == static_cast<bool>(modes.altScreen))
    return;
  Send(modes.outFd, on ? kAltOn : kAltOff);
  modes.altScreen = on;
}

void RestoreTerminal(TerminalModes &modes) {
  if (modes.mouse) {
    Send(modes.outFd, kMouseOff);
    modes.mouse = 0;
  }
  if (modes.kitty) {
    Send(modes.outFd, kKittyPop);
    modes.kitty = 0;
  }
  if (modes.altScreen) {
    Send(modes.outFd, kAltOff);
    modes.altScreen = 0;
  }
  if (modes.haveSaved)
    tcsetattr(modes.inFd, TCSANOW, &modes.saved);
  modes.raw = 0;
}

void RestoreTerminalCleanup(void *data) { RestoreTerminal(*static_cast<TerminalModes *>(data)); }

} // namespace zolvo
