#include "finishing/effects.h"

#include "finishing/typed_number.h"
#include "platform/cp866.h"

namespace zolvo {
namespace {

void PrintMenu(Console &console) {
  WriteLine(console, "Введите один из способов эффекта:"_cp866);
  WriteLine(console, "1. С верху вниз"_cp866);
  WriteLine(console, "2. С низу вверх"_cp866);
  WriteLine(console, "3. С права на лево"_cp866);
  WriteLine(console, "4. С лева на право"_cp866);
  WriteLine(console, "5. С правого верхнива угла на левый нижний угол"_cp866);
  WriteLine(console, "6. С левого верхнива угла на на правый нижний угол"_cp866);
  WriteLine(console, "7. С правого нижнего угла на левый верхний угол"_cp866);
  WriteLine(console, "8. С левого нижнего угла на на правый верхний угол"_cp866);
  WriteLine(console, "9. От центра"_cp866);
  WriteLine(console, "0. К центру"_cp866);
}

} // namespace

void WalkEffectLines(Console &console, Canvas &canvas, RandomSource &random, const EffectState &state) {
  EffectRun run;
  run.kind = state.kind ? EffectKind::Smear : EffectKind::KnockOut;
  run.lineCount = state.lineCount;
  run.tolerance = state.tolerance;
  run.pattern = state.direction;
  ApplyEffect(canvas, random, run,
              [&](Stage, int percent) { WritePercent(console, state.savedColumn, state.savedRow, percent); });
  if (run.lineCount > 0)
    PresentNow(console);
}

void RunDistortionEffect(Devices &devices, Canvas &canvas, RandomSource &random, EffectState &state) {
  Console &console = devices.console;
  Keyboard &keyboard = devices.keyboard;
  WriteLine(console, "Что будем делать?"_cp866);
  WriteLine(console, "1. Размазывать"_cp866);
  WriteLine(console, "2. Придать не точность"_cp866);
  // At the end of the input: inaccuracy, whose questions are fewer; the
  // missing numbers are 0, so no line is walked.
  const uint8_t key = WaitForKeys(keyboard, {kKeyDigit1, kKeyDigit2}, kKeyDigit2);
  state.kind = key == kKeyDigit1 ? 1 : 0;
  FlushKeyboard(keyboard);
  WriteLine(console, "Введите число случайных линий:"_cp866);
  state.lineCount = static_cast<uint16_t>(ReadWholeNumber(keyboard, console));
  if (state.kind) {
    WriteLine(console, "Введите допуск по пикселям:"_cp866);
    state.tolerance = static_cast<uint8_t>(ReadWholeNumber(keyboard, console));
  }
  PrintMenu(console);
  state.direction = static_cast<uint8_t>(ReadWholeNumber(keyboard, console));
  Write(console, "Пошел процесс..."_cp866);
  state.savedColumn = WhereX(console);
  state.savedRow = WhereY(console);
  PresentNow(console);
  WalkEffectLines(console, canvas, random, state);
}

} // namespace zolvo
