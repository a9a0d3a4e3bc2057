#include "driver/modern_main.h"

#include <clocale>
#include <langinfo.h>
#include <libintl.h>
#include <random>

#include "batch/batch.h"
#include "cli/modern_options.h"
#include "design/presets.h"
#include "platform/fd_write.h"
#include "platform/files.h"
#include "platform/shutdown.h"
#include "spec/messages.h"
#include "spec/spec_json.h"

namespace zolvo {

int RunModernCommandLine(int argc, char *const *argv, const ModernEnvironment &env) {
  ParseResult parsed = ParseModernCommandLine(argc, argv);
  if (!parsed.ok) {
    SayLine(env, parsed.error);
    return parsed.exitCode;
  }
  if (parsed.options.action == Action::PrintSpec) {
    const std::string spec = SpecText(parsed.options);
    return WriteAll(env.outFd, spec.data(), spec.size()) ? 0 : kExitWriteError;
  }
  if (parsed.options.action == Action::ListPresets) {
    const std::string list = PresetList();
    return WriteAll(env.outFd, list.data(), list.size()) ? 0 : kExitWriteError;
  }
  if (parsed.options.action == Action::Help) {
    const std::string usage = ModernUsage();
    return WriteAll(env.outFd, usage.data(), usage.size()) ? 0 : kExitWriteError;
  }
  if (parsed.options.action == Action::Version) {
    const std::string version = "zolvo " ZOLVO_VERSION "\n";
    return WriteAll(env.outFd, version.data(), version.size()) ? 0 : kExitWriteError;
  }
  if (parsed.options.batchFile)
    return RunBatch(parsed.options, env);
  return RunSingleSeal(parsed.options, env);
}

void PointToModernHelp(const std::string &localeDir) {
  std::setlocale(LC_ALL, "");
  bindtextdomain(kTextDomain, localeDir.c_str());
  const std::string line =
      std::string("zolvo: ") +
      Tr("zolvo --help lists the options of the modern form (UTF-8 text, PNG and SVG, any font)") + "\n";
  WriteAll(2, line.data(), line.size());
}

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
