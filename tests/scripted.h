// The devices of the finishing stage driven by a key script: the keys from a
// file in a scratch directory, no terminal, the screen as a transcript.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/input_stream.h"
#include "support.h"

namespace zolvo::test {

struct ScriptedDevices {
  TempDir dir;
  InputStream input;
  Keyboard keyboard;
  Mouse mouse;
  std::unique_ptr<GraphicsScreen> graphics = std::make_unique<GraphicsScreen>();
  Console console;
  std::string transcript;
  Devices devices{console, keyboard, mouse, *graphics};

  explicit ScriptedDevices(const std::string &script) {
    OpenInputFile(input, dir.Write("script", script).c_str());
    OpenKeyboard(keyboard, input, KeySource::Script);
    OpenConsole(console,
                ConsoleConfig{.sink = ScreenSink::Transcript, .charset = "UTF-8", .capture = &transcript});
  }
  ScriptedDevices(const ScriptedDevices &) = delete;
  ScriptedDevices &operator=(const ScriptedDevices &) = delete;
  // Closes the screen; the transcript, line by line.
  std::vector<std::string> CloseScreen() {
    CloseConsole(console);
    return Lines(transcript);
  }
};

} // namespace zolvo::test
