// Composing a seal from a request: rings, centre, lettering, into a canvas.
// No I/O: the font, the emblem and the picture come as data; progress goes
// to a callable that knows nothing of screens.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "engine/seal_layout.h"
#include "engine/seal_text.h"
#include "layout/emblem.h"
#include "layout/picture.h"
#include "lettering/glyph_font.h"

namespace zolvo {

// The stages a run reports progress for, each from 0 to 100 percent.
enum class Stage { Rings, Centre, Lettering, Effect };
using ProgressFn = std::function<void(Stage stage, int percent)>;

enum class CentreKind { Emblem, Text, Picture, None };
// "emblem", "text", "picture", "none": the kind as the ground truth and the
// page name it.
const char *CentreKindName(CentreKind kind);
// The kind of that name; Emblem for any other.
CentreKind CentreKindOfName(std::string_view name);

struct SealRequest {
  // Up to five lines a group, outermost (or top) first. Each character picks
  // its glyph: a byte value of the classic font, or a code point of the
  // glyph cells rendered from an outline font.
  std::vector<std::u32string> clockwise;
  std::vector<std::u32string> counterClockwise;
  std::vector<std::u32string> centre; // drawn when centreKind is Text
  CentreKind centreKind = CentreKind::Emblem;
  std::span<const uint8_t> picture; // the BMP file's bytes, for Picture
  bool secondStar = false;          // "*" from its glyph rather than as a dot
  bool doubleFrame = false;
  GlyphSet glyphs;                     // a character found in neither is blank
  const EmblemTable *emblem = nullptr; // null: the built-in EmblemBitmap
};

struct ComposeResult {
  bool complete = true; // false: the picture was refused, composing stopped after the rings
  PictureStatus picture = PictureStatus::Drawn;
  int innerRingRadius = 0;
  SealGeometry geometry; // where the parts stand, as the rings' stage made it
};

// The geometry a request's seal is drawn to: the classic one for its frame
// and its count of clockwise lines.
SealGeometry GeometryOf(const SealRequest &request);

// Draws the seal onto canvas (which the caller has cleared). Progress is
// reported for Rings (0 first, then after each ring), Centre and Lettering;
// a stage with nothing to count reports nothing. With a layout, each stage
// also describes what it drew there; the pixels are the same either way.
ComposeResult ComposeSeal(const SealRequest &request, Canvas &canvas, const ProgressFn &progress = {},
                          SealLayout *layout = nullptr);

// The three stages of ComposeSeal one by one, for a front-end that shows
// something between them; each takes up the result of the one before.
void ComposeRings(const SealRequest &request, Canvas &canvas, ComposeResult &result,
                  const ProgressFn &progress, SealLayout *layout = nullptr);
// Stops composing (complete := false) when the picture is refused.
void ComposeCentre(const SealRequest &request, Canvas &canvas, ComposeResult &result,
                   const ProgressFn &progress, SealLayout *layout = nullptr);
void ComposeLettering(const SealRequest &request, const ComposeResult &result, Canvas &canvas,
                      const ProgressFn &progress, SealLayout *layout = nullptr);

// A centre line whose glyph cells (from its first to its last character
// that is not a space) are wider than the space inside the inner ring at
// the line's height, so that it runs over the rings: its number (from 1),
// its width and the room there, in pixels.
struct CentreLineOverrun {
  int number = 0;
  int width = 0;
  int room = 0;
};
std::vector<CentreLineOverrun> CentreLinesOverrunning(const SealRequest &request,
                                                      const SealGeometry &geometry);

// The classic lines of a group as characters: byte value b becomes b.
std::vector<std::u32string> WidenLines(const std::array<std::string, kMaxGroupLines> &lines, int count);

} // namespace zolvo
