/*
 * Draws a seal onto one canvas in three stages, rings, centre and lettering, and on request
 * records in a SealLayout where the parts went. The rings' stage sets the geometry, which the
 * later stages read from the ComposeResult and the describing helpers from the layout, so it has
 * to run first. Text reaches the drawing code as views into the request, capped per group, and the
 * lines of one stage share a single progress count. A refused picture ends the run before the
 * lettering.
 */
#include "engine/compose.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "layout/border_rings.h"
#include "lettering/angles.h"
#include "lettering/arc_lettering.h"
#include "lettering/centre_text.h"

namespace zolvo {
namespace {

// The percentage callable of one stage.
std::function<void(int)> StagePercent(const ProgressFn &progress, Stage stage) {
  // An empty ProgressFn gives an empty callable; a lambda wrapped round it would throw
  // std::bad_function_call when called.
  if (!progress)
    return {};
  // progress is held by reference, so the callable must not outlive the caller's ProgressFn; here
  // it lives no longer than its stage.
  return [&progress, stage](int percent) { progress(stage, percent); };
}

// A group held to its five slots.
std::vector<std::u32string_view> GroupLines(const std::vector<std::u32string> &lines) {
  const size_t n = std::min<size_t>(lines.size(), kMaxGroupLines);
  // The views point into the request's strings, which must stay alive and unchanged while the
  // lines are drawn.
  return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The placements of one line's glyphs into the layout, with the line's
// group and number.
PlacementFn CollectPlacements(SealLayout &layout, LineGroup group, int number) {
  return [&layout, group, number](const GlyphPlacement &p) {
    GlyphPlacement placed = p;
    placed.group = group;
    placed.line = number;
    layout.glyphs.push_back(placed);
  };
}

PixelBox ClipToImage(const SealGeometry &geometry, PixelBox box) {
  box.left = std::max(box.left, 0);
  box.top = std::max(box.top, 0);
  box.right = std::min(box.right, geometry.canvasSize);
  box.bottom = std::min(box.bottom, geometry.canvasSize);
  return box;
}

// A line of text: one with a character that is not a space (a line of
// spaces draws nothing and holds no text).
bool HoldsText(std::u32string_view line) {
  // False for an empty line too. Only U' ' counts as a space here, so a tab or code 0 makes a line
  // count as text.
  return std::any_of(line.begin(), line.end(), [](char32_t c) { return c != U' '; });
}

// The top-left and bottom-right corners of the cells of characters
// [first, last) of centre line g of n, of `length` characters.
std::pair<ImagePoint, ImagePoint> CentreCells(const SealGeometry &geometry, size_t length, size_t first,
                                              size_t last, int g, int n) {
  const int left = geometry.centreX - 20 * static_cast<int>(length),
            top = geometry.centreY + 50 * (g - n / 2) - 25;
  return {MapCellPoint(CentreCellMapping(left, top), 40.0 * static_cast<double>(first), 0),
          MapCellPoint(CentreCellMapping(left, top), 40.0 * static_cast<double>(last), 45)};
}

// Centre line g of n: its cells' box and corners, held to the image.
void DescribeCentreLine(SealLayout &layout, std::u32string_view line, int g, int n) {
  auto [a, b] = CentreCells(layout.geometry, line.size(), 0, line.size(), g, n);
  const double size = layout.geometry.canvasSize;
  const auto hold = [size](ImagePoint &p) {
    p.x = std::clamp(p.x, 0.0, size);
    p.y = std::clamp(p.y, 0.0, size);
  };
  // Holding the corners before the casts below keeps them non-negative, so the casts round down:
  // 12.7 becomes 12.
  hold(a);
  hold(b);
  LineLayout out;
  out.group = LineGroup::Centre;
  out.number = g;
  out.text = line;
  out.box = ClipToImage(layout.geometry, {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                                          static_cast<int>(b.y)});
  out.polygon = {a, {b.x, a.y}, b, {a.x, b.y}};
  layout.lines.push_back(std::move(out));
}

// Points of the arc about `centre` from p to q, the shorter way round, one
// at least every 10 degrees, q included and p not.
void AppendArc(std::vector<ImagePoint> &out, ImagePoint centre, ImagePoint p, ImagePoint q) {
  // p comes by value because callers pass out.back(); a reference to it could dangle once
  // push_back reallocates the vector.
  const double pi = 3.14159265358979323846;
  const double a1 = std::atan2(p.y - centre.y, p.x - centre.x);
  double d = std::atan2(q.y - centre.y, q.x - centre.x) - a1;
  // Brings the turn into (-pi, pi], which picks the shorter way: from 170 to -170 degrees the
  // difference of -340 becomes 20.
  while (d > pi)
    d -= 2 * pi;
  while (d <= -pi)
    d += 2 * pi;
  // p and q may lie at different distances from the centre, so the radius is interpolated along
  // with the angle and the curve runs into q without a jump.
  const double r1 = std::hypot(p.x - centre.x, p.y - centre.y);
  const double r2 = std::hypot(q.x - centre.x, q.y - centre.y);
  // A turn of 25 degrees gives ceil(2.5) = 3 steps: two points between, then q. A turn of 0 still
  // gives one step, which adds q alone.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(d) / (10 * pi / 180))));
  for (int k = 1; k < steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    const double a = a1 + d * t, r = r1 + (r2 - r1) * t;
    out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  out.push_back(q);
}

// A line round the circle: the top edges of its cells (spaces included) in
// reading order, joined along the arc, then the bottom edges back.
void DescribeArcLine(SealLayout &layout, const AngleTables &tables, std::u32string_view line, LineGroup group,
                     int g, bool reversed) {
  LineLayout out;
  out.group = group;
  out.number = g;
  out.text = line;
  const SealGeometry &geometry = layout.geometry;
  // Line numbers start at 1 and the radii at index 0. Line g has the same radius in both groups.
  out.radius = geometry.lineRadii[static_cast<size_t>(g - 1)];
  std::vector<CellMapping> cells;
  for (size_t i = 0; i < line.size(); ++i)
    cells.push_back(ArcCellMapping(tables, ReduceAngle(ArcGlyphAngle(i, line.size(), reversed)), out.radius,
                                   kArcScale, static_cast<int16_t>(geometry.centreX),
                                   static_cast<int16_t>(geometry.centreY), reversed));
  // The turn's centre, where the mapping puts the cell point that lies on it.
  const ImagePoint centre{geometry.centreX + 1.0, geometry.centreY - 0.5};
  // The first cell has no neighbour to join, so its left corner starts the polygon; each later one
  // is reached by an arc from the right corner before it.
  for (size_t i = 0; i < cells.size(); ++i) {
    const ImagePoint left = MapCellPoint(cells[i], 0, 0), right = MapCellPoint(cells[i], 40, 0);
    if (i == 0)
      out.polygon.push_back(left);
    else
      AppendArc(out.polygon, centre, out.polygon.back(), left);
    out.polygon.push_back(right);
  }
  // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and an
  // empty line skips the loop. The step from the last top corner to the first bottom one is a
  // straight edge, the side of the last cell.
  for (size_t i = cells.size(); i-- > 0;) {
    const ImagePoint right = MapCellPoint(cells[i], 40, 45), left = MapCellPoint(cells[i], 0, 45);
    if (i == cells.size() - 1)
      out.polygon.push_back(right);
    else
      AppendArc(out.polygon, centre, out.polygon.back(), right);
    out.polygon.push_back(left);
  }
  layout.lines.push_back(std::move(out));
}

void DrawTextCentre(const SealRequest &request, const SealGeometry &geometry, Canvas &canvas,
                    const std::function<void(int)> &percent, SealLayout *layout) {
  const std::vector<std::u32string_view> lines = GroupLines(request.centre);
  const int n = static_cast<int>(lines.size());
  LetterProgress progress;
  // Started once for the whole group, so that the percentage runs across its lines instead of
  // starting again at each.
  StartLetterProgress(progress, lines.data(), n);
  for (int g = 1; g <= n; ++g) {
    const std::u32string_view line = lines[static_cast<size_t>(g - 1)];
    PlacementFn placements;
    // A line of spaces is not described but still goes through DrawCentreText below, like any
    // other.
    if (layout) {
      placements = CollectPlacements(*layout, LineGroup::Centre, g);
      if (HoldsText(line))
        DescribeCentreLine(*layout, line, g, n);
    }
    DrawCentreText(canvas, request.glyphs, progress, percent, line, static_cast<int16_t>(geometry.centreX),
                   static_cast<int16_t>(geometry.centreY), g, n, layout ? &placements : nullptr);
  }
}

void DrawArcLettering(const SealRequest &request, const SealGeometry &geometry, Canvas &canvas,
                      const std::function<void(int)> &percent, SealLayout *layout) {
  const std::vector<std::u32string_view> clockwise = GroupLines(request.clockwise);
  const std::vector<std::u32string_view> counter = GroupLines(request.counterClockwise);
  // Both groups are joined for the progress count alone, so one percentage covers the stage;
  // drawing goes through them separately.
  std::vector<std::u32string_view> all = clockwise;
  all.insert(all.end(), counter.begin(), counter.end());
  LetterProgress progress;
  StartLetterProgress(progress, all.data(), static_cast<int>(all.size()));
  AngleTables tables;
  BuildAngleTables(tables);
  ArcPen pen{canvas, request.glyphs, tables, progress, percent, request.secondStar};
  // The pen keeps a pointer to this variable, so it is declared outside the lambda and lives until
  // the last line is drawn.
  PlacementFn placements;
  // Describes line g of a group before it is drawn.
  const auto describe = [&](std::u32string_view line, LineGroup group, int g, bool reversed) {
    if (!layout)
      return;
    // Replaced for each line, since the callable carries the group and number; a stale one would
    // file the glyphs under the line before.
    placements = CollectPlacements(*layout, group, g);
    pen.placements = &placements;
    if (HoldsText(line))
      DescribeArcLine(*layout, tables, line, group, g, reversed);
  };
  const auto radius = [&geometry](size_t g) { return static_cast<int16_t>(geometry.lineRadii[g - 1]); };
  const auto centreX = static_cast<int16_t>(geometry.centreX),
             centreY = static_cast<int16_t>(geometry.centreY);
  for (size_t g = 1; g <= clockwise.size(); ++g) {
    describe(clockwise[g - 1], LineGroup::Clockwise, static_cast<int>(g), false);
    DrawArcText(pen, clockwise[g - 1], radius(g), centreX, centreY, kArcScale);
  }
  for (size_t g = 1; g <= counter.size(); ++g) {
    describe(counter[g - 1], LineGroup::CounterClockwise, static_cast<int>(g), true);
    DrawArcTextReversed(pen, counter[g - 1], radius(g), centreX, centreY, kArcScale);
  }
}

} // namespace

const char *CentreKindName(CentreKind kind) {
  switch (kind) {
  case CentreKind::Emblem:
    return "emblem";
  case CentreKind::Text:
    return "text";
  case CentreKind::Picture:
    return "picture";
  case CentreKind::None:
    return "none";
  }
  // Reached only by a value outside the four enumerators, such as one cast from an integer.
  return "";
}

// Compares exactly, case included, so "Text" gives Emblem. Emblem is left out of the list because
// it is the fallback; a new kind has to be added to the list, or its name will read as Emblem.
CentreKind CentreKindOfName(std::string_view name) {
  for (const CentreKind kind : {CentreKind::Text, CentreKind::Picture, CentreKind::None})
    if (name == CentreKindName(kind))
      return kind;
  return CentreKind::Emblem;
}

SealGeometry GeometryOf(const SealRequest &request) {
  // Counts only the lines that GroupLines will let through, so surplus lines do not alter the
  // geometry.
  const int clockwiseCount = static_cast<int>(std::min<size_t>(request.clockwise.size(), kMaxGroupLines));
  return ClassicGeometry(request.doubleFrame, clockwiseCount);
}

void ComposeRings(const SealRequest &request, Canvas &canvas, ComposeResult &result,
                  const ProgressFn &progress, SealLayout *layout) {
  result.geometry = GeometryOf(request);
  result.innerRingRadius = result.geometry.innerRingRadius;
  DrawBorderRings(canvas, result.geometry, StagePercent(progress, Stage::Rings));
  // DescribeCentreLine and DescribeArcLine take their geometry from the layout, so it has to be
  // filled before the later stages describe anything.
  if (layout) {
    layout->geometry = result.geometry;
    layout->centre = ImageCentre(result.geometry);
    layout->rings = result.geometry.bands;
  }
}

void ComposeCentre(const SealRequest &request, Canvas &canvas, ComposeResult &result,
                   const ProgressFn &progress, SealLayout *layout) {
  const std::function<void(int)> percent = StagePercent(progress, Stage::Centre);
  // A copy of the canvas as the rings left it, compared with the finished centre at the end. It is
  // made only for a layout, as nothing else needs it.
  std::unique_ptr<Canvas> before;
  if (layout)
    before = std::make_unique<Canvas>(canvas);
  switch (request.centreKind) {
  case CentreKind::Text:
    DrawTextCentre(request, result.geometry, canvas, percent, layout);
    break;
  case CentreKind::Picture: {
    result.picture = DrawPicture(canvas, request.picture, ComputeCentreScale(result.geometry), percent);
    // ComposeSeal tests this flag before the lettering. The other kinds leave it as it was.
    result.complete = result.picture == PictureStatus::Drawn;
    break;
  }
  case CentreKind::Emblem: {
    DrawEmblemTable(canvas, ComputeCentreScale(result.geometry),
                    request.emblem ? *request.emblem : EmblemBitmap, percent);
    break;
  }
  case CentreKind::None:
    break;
  }
  if (layout)
    layout->centreInk = AddedInkBox(*before, canvas);
}

// Does not look at result.complete; a front-end that runs the stages itself has to test it first,
// as ComposeSeal does.
void ComposeLettering(const SealRequest &request, const ComposeResult &result, Canvas &canvas,
                      const ProgressFn &progress, SealLayout *layout) {
  DrawArcLettering(request, result.geometry, canvas, StagePercent(progress, Stage::Lettering), layout);
}

ComposeResult ComposeSeal(const SealRequest &request, Canvas &canvas, const ProgressFn &progress,
                          SealLayout *layout) {
  ComposeResult result;
  ComposeRings(request, canvas, result, progress, layout);
  ComposeCentre(request, canvas, result, progress, layout);
  if (result.complete)
    ComposeLettering(request, result, canvas, progress, layout);
  return result;
}

std::vector<CentreLineOverrun> CentreLinesOverrunning(const SealRequest &request,
                                                      const SealGeometry &geometry) {
  std::vector<CentreLineOverrun> out;
  // Centre lines are drawn only for the Text kind, so with another kind none can overrun, even if
  // the request holds some.
  if (request.centreKind != CentreKind::Text)
    return out;
  const std::vector<std::u32string_view> lines = GroupLines(request.centre);
  const int n = static_cast<int>(lines.size());
  // The inner ring's innermost circle has radius innerRingRadius - 2; the
  // pixels inside it lie within half a pixel less.
  const double room = geometry.innerRingRadius - 2.5;
  const ImagePoint centre = ImageCentre(geometry);
  for (int g = 1; g <= n; ++g) {
    const std::u32string_view line = lines[static_cast<size_t>(g - 1)];
    if (!HoldsText(line))
      continue;
    // The spaces at the ends of a line draw nothing.
    const size_t first = line.find_first_not_of(U' '), last = line.find_last_not_of(U' ') + 1;
    // The full length still sets where the line starts, because spaces at the ends shift the
    // visible characters even though they are not measured.
    const auto [a, b] = CentreCells(geometry, line.size(), first, last, g, n);
    // The circle narrows away from its middle, so the edge of the cells farther from the centre
    // decides the room.
    const double dy = std::max(std::abs(a.y - centre.y), std::abs(b.y - centre.y));
    // Twice the half-chord at height dy. An inner ring radius of 100 gives room 97.5; at dy = 37.5
    // the chord is 2 * sqrt(9506.25 - 1406.25) = 180, so a width of 200 overruns. At dy >= room
    // the line lies outside the circle, and 0 avoids the root of a negative number.
    const double chord = dy >= room ? 0 : 2 * std::sqrt(room * room - dy * dy);
    const double width = b.x - a.x;
    // Compared before rounding; the reported figures are cut to whole pixels, so a chord of 159.8
    // is given as 159.
    if (width > chord)
      out.push_back({g, static_cast<int>(width), static_cast<int>(chord)});
  }
  return out;
}

std::vector<std::u32string> WidenLines(const std::array<std::string, kMaxGroupLines> &lines, int count) {
  std::vector<std::u32string> wide;
  // A negative count gives no lines and one above the cap gives the whole array. Empty lines are
  // kept, so the others hold their numbers.
  for (int g = 0; g < std::clamp(count, 0, kMaxGroupLines); ++g) {
    std::u32string line;
    // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise widen to
    // 0xFFFFFFE9 instead of 0xE9 and pick no classic glyph.
    for (const char c : lines[static_cast<size_t>(g)])
      line.push_back(static_cast<unsigned char>(c));
    wide.push_back(std::move(line));
  }
  return wide;
}

} // namespace zolvo
