#include "finishing/session.h"

#include "platform/files.h"
#include "platform/shutdown.h"

namespace zolvo {

void OpenFinishingSession(FinishingSession &s, Console &console, Canvas &canvas, InputStream &standardInput,
                          TerminalModes &terminal) {
  s.terminal = &terminal;
  const bool keysFromTerminal = IsTerminal(standardInput.fd);
  const bool drawOnTerminal = keysFromTerminal && console.config.sink != ScreenSink::Transcript;

  s.snapshotCleanup = AddCleanup(DeleteSnapshotsCleanup, &s.snapshots);
  SeedRandomFromEnvironment(s.random);

  OpenKeyboard(s.keyboard, standardInput, keysFromTerminal ? KeySource::Terminal : KeySource::Script);
  s.keyboard.mouse = &s.mouse;
  if (keysFromTerminal) {
    if (!terminal.haveSaved) {
      SaveTerminal(terminal, standardInput.fd, drawOnTerminal ? console.config.fd : standardInput.fd);
      s.terminalCleanup = AddCleanup(RestoreTerminalCleanup, &terminal);
    }
    EnterRawMode(terminal);
    s.keyboard.console = &console;
    s.keyboard.terminal = s.terminal;
    NegotiateReleaseEvents(s.keyboard);
  }
  s.mouse.available = drawOnTerminal;
  s.mouse.terminal = s.terminal;
  s.graphics.fd = drawOnTerminal ? console.config.fd : -1;
  s.graphics.terminal = s.terminal;
  s.graphics.console = &console;
  s.graphics.mouse = &s.mouse;

  s.finishing.reset(new Finishing{Devices{console, s.keyboard, s.mouse, s.graphics},
                                  canvas,
                                  s.snapshots,
                                  s.random,
                                  {},
                                  {},
                                  DialogueState::FirstView});
}

void CloseFinishingSession(FinishingSession &s) {
  ConsumeTerminalReplies(s.keyboard);
  if (s.terminal)
    RestoreTerminal(*s.terminal);
  RemoveCleanup(s.terminalCleanup);
  RemoveCleanup(s.snapshotCleanup);
  s.terminalCleanup = s.snapshotCleanup = -1;
}

} // namespace zolvo
