// What a modern-form seal is made in: where its data lies, where its
// output and messages go, and what a batch shares with its records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cli/seal_font.h"
#include "platform/files.h"

namespace zolvo {

// What one thread keeps from a designed seal for the seals it makes after
// it: the faces (a font's file read, its tables opened and its glyphs'
// outlines traced once a thread rather than once a seal) and the edges its
// layouts sampled. A face shapes in one thread at a time, so each thread
// has a shelf of its own.
struct DesignShelf;
struct DesignShelfDeleter {
  void operator()(DesignShelf *shelf) const;
};
using DesignShelfHandle = std::unique_ptr<DesignShelf, DesignShelfDeleter>;
DesignShelfHandle MakeDesignShelf();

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
  // A batch worker's shelf for designed seals, kept from seal to seal
  // (none: a designed seal opens its own faces).
  DesignShelf *designShelf = nullptr;
};

// "zolvo: " and the message, as one line on errFd (or through say).
void SayLine(const ModernEnvironment &env, const std::string &message);

// A file named on the command line, "-" for standard input, read within
// its limits.
FileBytes ReadInput(const std::string &name, const ReadLimits &limits);

// The shutdown hook of a file being written (a PendingFile): its partial
// copy removed if there is one.
void RemovePartialFile(void *pending);

} // namespace zolvo
