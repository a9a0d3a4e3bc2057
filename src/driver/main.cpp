// zolvo: round seal impressions from a few lines of text.
#include <climits>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/run.h"
#include "platform/shutdown.h"
#include "platform/terminal.h"

namespace {

// The data installed with the program: ZOLVO_DATA_FROM_BIN from the
// program's own directory (<prefix>/share/zolvo beside <prefix>/bin/zolvo by
// default), or the build tree's share/zolvo beside its bin/.
std::string DataDirectory() {
  const std::string installed = ZOLVO_DATA_FROM_BIN;
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return installed[0] == '/' ? installed : "/usr/local/share/zolvo";
  std::string exe(path, static_cast<size_t>(n));
  std::string dir = exe.substr(0, exe.rfind('/'));
  std::string candidate = installed[0] == '/' ? installed : dir + "/" + installed;
  struct stat st {};
  if (stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return candidate;
  return dir.substr(0, dir.rfind('/')) + "/share/zolvo";
}

void RestoreTerminalText(void *) {
  // Colours back to normal and the shell's prompt on a fresh line.
  static const char reset[] = "\x1b[0m\x1b[?25h\r\n";
  ssize_t ignored = write(1, reset, sizeof reset - 1);
  (void)ignored;
}

} // namespace

int main(int argc, char **argv) {
  using namespace zolvo;
  auto *canvas = new (std::nothrow) Canvas;
  auto *console = new (std::nothrow) Console;
  auto *standardInput = new (std::nothrow) InputStream;
  if (!canvas || !console || !standardInput)
    return kExitNoMemory;

  InstallSignalCleanup();
  ConsoleConfig config;
  config.fd = 1;
  config.sink = isatty(1) ? ScreenSink::Terminal : ScreenSink::Transcript;
  OpenConsole(*console, config);
  if (config.sink == ScreenSink::Terminal)
    AddCleanup(RestoreTerminalText, nullptr);
  // Ctrl-Z on the program's own terminal gives it back as it was and takes
  // it again after "fg", the screen drawn anew.
  if (isatty(0)) {
    InstallStopHandler();
    if (config.sink == ScreenSink::Terminal)
      AddStopHook(nullptr, RedrawConsoleHook, console);
  }
  AttachInputFd(*standardInput, 0);
  // Keys come from standard input when it is a terminal: the finishing stage
  // switches it to raw mode; whatever ends the run, it gets back the
  // settings it had at start.
  auto *startTerminal = new (std::nothrow) TerminalModes;
  if (startTerminal && SaveTerminal(*startTerminal, 0, isatty(1) ? 1 : 0))
    AddCleanup(RestoreTerminalCleanup, startTerminal);
  SetTextMode(*console);

  RunEnvironment env{*console, *canvas, *standardInput, DataDirectory()};
  int code = RunZolvo(argc, argv, env);
  CloseConsole(*console);
  if (startTerminal)
    RestoreTerminal(*startTerminal);
  ResetCleanups();
  delete startTerminal;
  delete standardInput;
  delete console;
  delete canvas;
  return code;
}
