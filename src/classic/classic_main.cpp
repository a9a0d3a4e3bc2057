#include "classic/classic_main.h"

#include <memory>
#include <new>

#include "classic/run.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "platform/shutdown.h"
#include "platform/terminal.h"
#include "platform/terminal_size.h"

namespace zolvo {
namespace {

// A terminal smaller than the 80 x 25 screen gets it as lines, after this.
std::string SmallTerminalNote(int columns, int rows) {
  return std::string("Окно терминала меньше 80x25 (сейчас "_cp866) + std::to_string(columns) + "x" +
         std::to_string(rows) +
         std::string("): экран идет строками. Для обычного вида нужно окно не меньше 80x25."_cp866);
}

} // namespace

int ClassicMain(int argc, char **argv, const std::string &dataDir) {
  const std::unique_ptr<Canvas> canvas(new (std::nothrow) Canvas);
  const std::unique_ptr<Console> console(new (std::nothrow) Console);
  const std::unique_ptr<InputStream> standardInput(new (std::nothrow) InputStream);
  const std::unique_ptr<TerminalModes> terminal(new (std::nothrow) TerminalModes);
  if (!canvas || !console || !standardInput || !terminal)
    return kExitNoMemory;

  InstallSignalCleanup();
  ConsoleConfig config;
  config.fd = 1;
  config.sink = IsTerminal(1) ? ScreenSink::Terminal : ScreenSink::Transcript;
  // A terminal too small for the 80 x 25 screen gets it as lines, after a
  // word of how large it should be; so does one made that small later.
  const TerminalCells cells = TerminalSize(1);
  const bool small = cells.columns < kScreenColumns || cells.rows < kScreenRows;
  if (config.sink == ScreenSink::Terminal && small)
    config.sink = ScreenSink::Lines;
  config.smallTerminalNote = SmallTerminalNote;
  // Answered from a terminal, the screen written to a file or a pipe: the
  // questions must be there before their keys.
  config.transcriptAtOnce = config.sink == ScreenSink::Transcript && IsTerminal(0);
  OpenConsole(*console, config);
  WriteConsoleNote(*console, SmallTerminalNote(cells.columns, cells.rows));
  if (config.sink != ScreenSink::Transcript)
    AddCleanup(ResetTerminalTextCleanup, console.get());
  // Ctrl-Z on the program's own terminal gives it back as it was and takes
  // it again after "fg", the screen drawn anew.
  if (IsTerminal(0)) {
    InstallStopHandler();
    if (config.sink != ScreenSink::Transcript)
      AddStopHook(nullptr, RedrawConsoleHook, console.get());
  }
  AttachInputFd(*standardInput, 0);
  // Keys come from standard input when it is a terminal: the finishing stage
  // switches it to raw mode through this one record of its settings;
  // whatever ends the run, it gets back the settings it had at start.
  if (SaveTerminal(*terminal, 0, IsTerminal(1) ? 1 : 0))
    AddCleanup(RestoreTerminalCleanup, terminal.get());
  SetTextMode(*console);

  RunEnvironment env{*console, *canvas, *standardInput, dataDir, *terminal};
  const int code = RunZolvo(argc, argv, env);
  CloseConsole(*console);
  RestoreTerminal(*terminal);
  ResetCleanups(); // before the records the cleanups point at are freed
  return code;
}

} // namespace zolvo
