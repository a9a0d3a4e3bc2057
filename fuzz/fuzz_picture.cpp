// libFuzzer target for the picture reader: each input is written to a file
// and drawn as the picture centre, at a scale chosen by the input's length.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "layout/emblem.h"
#include "layout/picture.h"

namespace {

char scratchPath[64];

void RemoveScratchFile() { std::remove(scratchPath); }

const char *ScratchFile() {
  std::snprintf(scratchPath, sizeof scratchPath, "/tmp/zolvo-fuzz-picture-%d.bmp",
                static_cast<int>(getpid()));
  std::atexit(RemoveScratchFile);
  return scratchPath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const char *const path = ScratchFile();
  std::FILE *f = std::fopen(path, "wb");
  if (!f)
    return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  static zolvo::Canvas canvas;
  zolvo::ClearCanvas(canvas);
  std::string transcript;
  zolvo::Console console;
  zolvo::OpenConsole(console, zolvo::ConsoleConfig{.sink = zolvo::ScreenSink::Transcript,
                                                   .charset = "UTF-8",
                                                   .capture = &transcript});
  const zolvo::CentreScale scale = zolvo::ComputeCentreScale(375 - 55 * static_cast<int>(size % 6));
  zolvo::DrawPictureCentre(console, canvas, path, scale.s);
  zolvo::CloseConsole(console);
  return 0;
}
