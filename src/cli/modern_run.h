// One seal in the modern form: text, centre, effects and output as the
// options record gives them, errors as one line each and a sysexits code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/modern_options.h"
#include "cli/seal_font.h"

namespace zolvo {

struct ModernEnvironment {
  std::string dataDir;       // where the glyph font "script" lies
  std::string localeCharset; // the locale's character set, for the texts of options
  int outFd = 1;             // standard output, for -o -
  int errFd = 2;             // messages and the progress line
  bool outIsTerminal = false;
  bool errIsTerminal = false;          // the progress line is shown only then
  std::function<uint32_t()> freshSeed; // the seed when --seed is not given
  // A batch's seals share their fonts, and say what they say through it
  // (each message without "zolvo: "); a single seal opens its own and
  // writes to errFd.
  FontShelf *fonts = nullptr;
  std::function<void(const std::string &)> say;
  std::string *labelLine = nullptr; // the label line is kept here rather than appended to --labels
  // Each file flushed to the disk before it takes its name; a batch flushes
  // all its files once at the end instead.
  bool flushEachFile = true;
  bool batchRecord = false; // the seal is a record of a batch
};

// A ground truth replaces, and labels are appended to, only a file of their
// kind (a name ending in .json, .txt) or a new or empty one: a batch record
// may name any path, and a ground truth named ~/.bashrc must not destroy
// it. The message when options name such a file, else "".
std::string ForeignFileProblem(const ModernOptions &options);

// Makes one seal; returns the exit code (0, or a sysexits code after a
// message on errFd). An existing output file is replaced only on success.
int RunSingleSeal(const ModernOptions &options, const ModernEnvironment &env);

// "zolvo: " and the message, as one line on errFd.
void SayLine(const ModernEnvironment &env, const std::string &message);

} // namespace zolvo
