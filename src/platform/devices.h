// The console and input devices the finishing stage talks to.
#pragma once

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace zolvo {

struct Devices {
  Console &console;
  Keyboard &keyboard;
  Mouse &mouse;
  GraphicsScreen &graphics;
};

} // namespace zolvo
