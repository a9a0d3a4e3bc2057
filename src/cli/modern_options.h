// The modern command line: GNU long options read into one plain record.
//
// The seal's options are the rows of the field table (spec/fields.h) that
// have an option; the options of the whole run (--batch, --help, ...) are
// the rows of ModernOptionTable(). --help lists both.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/effects.h"
#include "engine/exit_codes.h"
#include "formats/image_look.h"
#include "spec/fields.h"
#include "spec/seal_spec.h"

namespace zolvo {

enum class Verbosity { Quiet, Normal, Verbose };
enum class Action { Run, Help, Version, PrintSpec, ListPresets };

// Everything one run needs, as the command line gave it: the seal's spec
// and what the run does with it. Texts stand as they were given, in the
// locale's character set (UTF-8 under the C locale).
struct ModernOptions : SealSpec {
  Action action = Action::Run;
  Verbosity verbosity = Verbosity::Normal;
  bool makeDirectories = false; // the output files' directories made when they are not there
  // Batches.
  std::optional<std::string> batchFile; // JSON Lines or CSV, one seal a record; - is standard input
  int jobs = 0;                         // seals composed at once; 0: one per core
  int shardIndex = 0, shardCount = 1;   // only records whose number is shardIndex modulo shardCount
  // The lists a seal spec or preset filled that no option has added to
  // since (a bit each, in the order of SpecLists): a list given next, a
  // batch record's too, replaces them.
  uint8_t specLists = 0;
};

// The lists a seal spec or preset fills: the lines of each group, the effects.
std::array<const void *, 4> SpecLists(const SealSpec &spec);

// Reading a record over options: its lists replace those the spec or
// preset filled, as an option after them would.
void MarkSpecLists(const ModernOptions &options, SpecState &state);

// The state of one parse: the record, the fields' reading state, and how a
// spec file is read.
struct ParseState {
  ModernOptions options;
  SpecState fields;
  // The bytes of a spec file ("-" is standard input); false with the
  // reason in words.
  std::function<bool(const std::string &name, std::vector<uint8_t> &bytes, std::string &reason)> readFile;
  int failure = kExitUsage; // the exit code of the error
};

// An option of the whole run, not of the seal.
struct ModernOption {
  const char *name;     // the long name, without "--"
  char shortName;       // 0: none
  const char *argument; // the argument's name in the help ("FILE"), null: none
  OptionGroup group;
  const char *help; // English; translated when shown
  // Takes the option (its argument, or null) into the state; on a bad value
  // returns false with error set to the reason in words.
  bool (*take)(ParseState &state, const char *value, std::string &error);
};

std::span<const ModernOption> ModernOptionTable();

struct ParseResult {
  bool ok = false;
  ModernOptions options;
  std::string error;         // one line, without the "zolvo: " before it
  int exitCode = kExitUsage; // 65 or 66 when a spec file is at fault
};

// Reads the whole command line (argv[1..]) in the modern form; readFile
// reads a spec file (none: the platform's files).
ParseResult ParseModernCommandLine(int argc, char *const *argv,
                                   decltype(ParseState::readFile) readFile = nullptr);

// The text of --help (translated), ending in a line end.
std::string ModernUsage();

// The exit codes of the modern form and what each says, as --help and the
// manual page list them.
struct ExitCodeWords {
  int code;
  const char *words; // English
};
std::span<const ExitCodeWords> ModernExitCodes();

} // namespace zolvo
