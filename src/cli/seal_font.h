// The fonts of a run, read from their files: the bundled glyph font
// "script", or the classic glyph font or outline font named by --font.
// Fonts are opened once a run and shared by the seals composed at once.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "render/seal_font.h"

namespace zolvo {

struct FontOutcome {
  const SealFont *font = nullptr; // null on failure
  int exitCode = 0;
  std::string error; // "FILE: reason", without "zolvo: "
};

// Every font the run opened, by file and face index ("" is the bundled
// font); a failure is kept too, so a file is read once however many seals
// name it.
struct FontShelf {
  std::string dataDir; // where the bundled "script" lies
  std::mutex mutex;
  std::map<std::pair<std::string, long>, std::unique_ptr<SealFont>> fonts;
  std::map<std::pair<std::string, long>, FontOutcome> failures;
};

// The font of a file ("" for the bundled one) and face, opened on first use.
FontOutcome ShelvedFont(FontShelf &shelf, const std::string &file, long faceIndex);

} // namespace zolvo
