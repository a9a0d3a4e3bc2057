#include "lettering/lettering.h"

#include <algorithm>
#include <string_view>

#include "lettering/centre_text.h"
#include "platform/cp866.h"

namespace zolvo {
namespace {

// A group's count held to its five slots.
int GroupCount(int count) { return std::clamp(count, 0, kMaxGroupLines); }

bool AnyLetters(const SealText &text) {
  const std::array<const std::array<std::string, kMaxGroupLines> *, 3> groups = {
      &text.clockwiseLines, &text.counterClockwiseLines, &text.centreLines};
  const int counts[3] = {text.clockwiseCount, text.counterClockwiseCount, text.centreCount};
  for (int k = 0; k < 3; ++k)
    for (int g = 0; g < GroupCount(counts[k]); ++g)
      if (!(*groups[k])[g].empty())
        return true;
  return false;
}

std::string FontNote(const FontLoadResult &load) {
  switch (load.source) {
  case FontSource::Missing:
    return std::string("Внимание: не найден файл шрифта script, буквы на печати не нарисованы."_cp866);
  case FontSource::Short:
    if (load.bytesRead == 0)
      return std::string("Внимание: файл шрифта script пуст, буквы на печати не нарисованы."_cp866);
    return std::string("Внимание: файл шрифта script короче 57375 байт, часть букв пуста."_cp866);
  case FontSource::Found:
    break;
  }
  return {};
}

// With no letter counted no percentage was written; the cursor still goes
// behind the heading, so that the rows after it keep their places.
void FinishStage(Console &console, const LetterProgress &progress, int column, int row) {
  if (progress.total == 0)
    GotoXY(console, column, row);
  PresentNow(console);
}

} // namespace

void EnsureGlyphFont(LetteringState &state, const LetteringInputs &inputs, const SealText &text,
                     LetteringReport &report) {
  if (state.fontLoaded)
    return;
  state.fontLoad = LoadGlyphFont(state.font, {kFontFileName, inputs.installedFontPath});
  state.fontLoaded = true;
  if (AnyLetters(text))
    report.note = FontNote(state.fontLoad);
}

void DrawTextCentre(Console &console, Canvas &canvas, const SealText &text, const LetteringInputs &inputs,
                    LetteringState &state, LetteringReport &report) {
  EnsureGlyphFont(state, inputs, text, report);
  const int n = GroupCount(text.centreCount);
  std::string_view lines[kMaxGroupLines];
  for (int g = 0; g < n; ++g)
    lines[g] = text.centreLines[g];
  StartLetterProgress(state.progress, lines, n);
  for (int g = 1; g <= n; ++g)
    DrawCentreText(canvas, state.font, state.progress, console, lines[g - 1], kArcCentre, kArcCentre, g, n);
  FinishStage(console, state.progress, kCentrePercentColumn, kCentrePercentRow);
}

void DrawArcLettering(Console &console, Canvas &canvas, const SealOptions &options, const SealText &text,
                      const LetteringInputs &inputs, LetteringState &state, LetteringReport &report) {
  EnsureGlyphFont(state, inputs, text, report);
  const int clockwise = GroupCount(text.clockwiseCount);
  const int counter = options.counterClockwise ? GroupCount(text.counterClockwiseCount) : 0;
  std::string_view lines[2 * kMaxGroupLines];
  for (int g = 0; g < clockwise; ++g)
    lines[g] = text.clockwiseLines[g];
  for (int g = 0; g < counter; ++g)
    lines[clockwise + g] = text.counterClockwiseLines[g];
  StartLetterProgress(state.progress, lines, clockwise + counter);
  BuildAngleTables(state.tables);
  ArcPen pen{canvas, state.font, state.tables, state.progress, console, options.secondStar};
  for (int g = 1; g <= clockwise; ++g)
    DrawArcText(pen, lines[g - 1], static_cast<int16_t>(ArcLineRadius(g)), kArcCentre, kArcCentre, kArcScale);
  for (int g = 1; g <= counter; ++g)
    DrawArcTextReversed(pen, lines[clockwise + g - 1], static_cast<int16_t>(ArcLineRadius(g)), kArcCentre,
                        kArcCentre, kArcScale);
  FinishStage(console, state.progress, kArcPercentColumn, kArcPercentRow);
}

} // namespace zolvo
