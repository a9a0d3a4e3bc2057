// The order of a run: switches, banner, composing stages, finishing.
#pragma once

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "driver/seal.h"
#include "platform/console.h"
#include "platform/input_stream.h"

namespace zolvo {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotBmp = 1;
inline constexpr int kExitImageNotSaved = 2;
inline constexpr int kExitNoMemory = 203;

struct RunEnvironment {
  Console &console;
  Canvas &canvas;
  InputStream &standardInput;
  std::string dataDir; // where the bundled data (the font "script") is installed
};

// The 80-character banner (code page 866).
std::string Banner();
void PrintUsage(Console &console);
void PrintWaitMessages(Console &console);

// The whole run after start-up; returns the exit code.
int RunZolvo(int argc, const char *const *argv, RunEnvironment &env);

} // namespace zolvo
