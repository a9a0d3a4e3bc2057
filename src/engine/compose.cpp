#include "engine/compose.h"

#include <algorithm>

#include "layout/border_rings.h"
#include "lettering/angles.h"
#include "lettering/arc_lettering.h"
#include "lettering/centre_text.h"

namespace zolvo {
namespace {

constexpr int kSealCentre = 384;

// The percentage callable of one stage.
std::function<void(int)> StagePercent(const ProgressFn &progress, Stage stage) {
  if (!progress)
    return {};
  return [&progress, stage](int percent) { progress(stage, percent); };
}

// A group held to its five slots.
std::vector<std::u32string_view> GroupLines(const std::vector<std::u32string> &lines) {
  const size_t n = std::min<size_t>(lines.size(), kMaxGroupLines);
  return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n)};
}

void DrawTextCentre(const SealRequest &request, Canvas &canvas, const std::function<void(int)> &percent) {
  const std::vector<std::u32string_view> lines = GroupLines(request.centre);
  const int n = static_cast<int>(lines.size());
  LetterProgress progress;
  StartLetterProgress(progress, lines.data(), n);
  for (int g = 1; g <= n; ++g)
    DrawCentreText(canvas, request.glyphs, progress, percent, lines[static_cast<size_t>(g - 1)], kSealCentre,
                   kSealCentre, g, n);
}

void DrawArcLettering(const SealRequest &request, Canvas &canvas, const std::function<void(int)> &percent) {
  const std::vector<std::u32string_view> clockwise = GroupLines(request.clockwise);
  const std::vector<std::u32string_view> counter = GroupLines(request.counterClockwise);
  std::vector<std::u32string_view> all = clockwise;
  all.insert(all.end(), counter.begin(), counter.end());
  LetterProgress progress;
  StartLetterProgress(progress, all.data(), static_cast<int>(all.size()));
  AngleTables tables;
  BuildAngleTables(tables);
  ArcPen pen{canvas, request.glyphs, tables, progress, percent, request.secondStar};
  for (size_t g = 1; g <= clockwise.size(); ++g)
    DrawArcText(pen, clockwise[g - 1], static_cast<int16_t>(ArcLineRadius(static_cast<int>(g))), kArcCentre,
                kArcCentre, kArcScale);
  for (size_t g = 1; g <= counter.size(); ++g)
    DrawArcTextReversed(pen, counter[g - 1], static_cast<int16_t>(ArcLineRadius(static_cast<int>(g))),
                        kArcCentre, kArcCentre, kArcScale);
}

} // namespace

void ComposeRings(const SealRequest &request, Canvas &canvas, ComposeResult &result,
                  const ProgressFn &progress) {
  const int clockwiseCount = static_cast<int>(std::min<size_t>(request.clockwise.size(), kMaxGroupLines));
  result.innerRingRadius =
      DrawBorderRings(canvas, request.doubleFrame, clockwiseCount, StagePercent(progress, Stage::Rings));
}

void ComposeCentre(const SealRequest &request, Canvas &canvas, ComposeResult &result,
                   const ProgressFn &progress) {
  const std::function<void(int)> percent = StagePercent(progress, Stage::Centre);
  switch (request.centreKind) {
  case CentreKind::Text:
    DrawTextCentre(request, canvas, percent);
    break;
  case CentreKind::Picture: {
    const CentreScale scale = ComputeCentreScale(result.innerRingRadius);
    result.picture = DrawPicture(canvas, request.picture, scale.s, percent);
    result.complete = result.picture == PictureStatus::Drawn;
    break;
  }
  case CentreKind::Emblem: {
    const CentreScale scale = ComputeCentreScale(result.innerRingRadius);
    DrawEmblemTable(canvas, scale, request.emblem ? *request.emblem : EmblemBitmap, percent);
    break;
  }
  case CentreKind::None:
    break;
  }
}

void ComposeLettering(const SealRequest &request, Canvas &canvas, const ProgressFn &progress) {
  DrawArcLettering(request, canvas, StagePercent(progress, Stage::Lettering));
}

ComposeResult ComposeSeal(const SealRequest &request, Canvas &canvas, const ProgressFn &progress) {
  ComposeResult result;
  ComposeRings(request, canvas, result, progress);
  ComposeCentre(request, canvas, result, progress);
  if (result.complete)
    ComposeLettering(request, canvas, progress);
  return result;
}

std::vector<std::u32string> WidenLines(const std::array<std::string, kMaxGroupLines> &lines, int count) {
  std::vector<std::u32string> wide;
  for (int g = 0; g < std::clamp(count, 0, kMaxGroupLines); ++g) {
    std::u32string line;
    for (const char c : lines[static_cast<size_t>(g)])
      line.push_back(static_cast<unsigned char>(c));
    wide.push_back(std::move(line));
  }
  return wide;
}

} // namespace zolvo
