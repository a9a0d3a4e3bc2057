#include "driver/modern_main.h"

#include <clocale>
#include <langinfo.h>
#include <libintl.h>
#include <random>

#include "driver/messages.h"
#include "driver/modern_run.h"
#include "platform/files.h"
#include "platform/shutdown.h"

namespace zolvo {

int ModernMain(int argc, char **argv, const std::string &dataDir, const std::string &localeDir) {
  std::setlocale(LC_ALL, "");
  // Numbers on the command line are read the same in every locale.
  std::setlocale(LC_NUMERIC, "C");
  bindtextdomain(kTextDomain, localeDir.c_str());

  // Ctrl-C, SIGTERM and SIGHUP end the run with 128 + the signal, after
  // the cleanups (a file half written is removed).
  InstallSignalCleanup();

  ModernEnvironment env;
  env.dataDir = dataDir;
  env.localeCharset = nl_langinfo(CODESET);
  env.outFd = 1;
  env.errFd = 2;
  env.outIsTerminal = IsTerminal(1);
  env.errIsTerminal = IsTerminal(2);
  env.freshSeed = [] { return static_cast<uint32_t>(std::random_device{}()); };
  return RunModernCommandLine(argc, argv, env);
}

} // namespace zolvo
