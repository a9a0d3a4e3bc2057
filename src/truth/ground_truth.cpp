/*
 * Describes a drawn seal as a JSON document, and its text lines as a PaddleOCR label line.
 * GroundTruthJson reads the layout and sends points and boxes through a Writer, which applies the
 * placement when there is one and otherwise keeps the layout's coordinates. LineOrder fixes the
 * order of the lines in both outputs, and the glyphs refer to their line by its place in that
 * order. Survival values are stored by the layout's own indices, so these are kept beside the
 * sorted ones.
 */
#include "truth/ground_truth.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <nlohmann/json.hpp>

#include "lettering/code_page.h"
#include "truth/effect_records.h"

namespace zolvo {
namespace {

using nlohmann::ordered_json;

const char *GroupName(LineGroup g) {
  switch (g) {
  case LineGroup::Clockwise:
    return "clockwise";
  case LineGroup::CounterClockwise:
    return "counter_clockwise";
  case LineGroup::Centre:
    return "centre";
  }
  return "";
}

// Lines on a ring run the way their group is named; only centre lines are straight.
const char *DirectionName(LineGroup g) { return g == LineGroup::Centre ? "horizontal" : GroupName(g); }

const char *RingName(RingKind k) {
  switch (k) {
  case RingKind::Frame:
    return "frame";
  case RingKind::OuterFrame:
    return "outer_frame";
  case RingKind::InnerFrame:
    return "inner_frame";
  case RingKind::Inner:
    return "inner";
  }
  return "";
}

const char *DrawingName(GlyphDrawing d) {
  switch (d) {
  case GlyphDrawing::Glyph:
    return "glyph";
  case GlyphDrawing::Dot:
    return "dot";
  case GlyphDrawing::Blank:
    return "blank";
  }
  return "";
}

// Coordinates to 1/1000 pixel: enough for any use, and short.
double Tidy(double v) {
  // 1.23456 becomes 1235 / 1000 = 1.235. A value such as -0.0004 rounds to negative zero, which
  // compares equal to 0 and is replaced by it.
  const double r = std::round(v * 1000) / 1000;
  return r == 0 ? 0 : r; // no "-0.0"
}

// Points and boxes as written: through the placement when there is one.
struct Writer {
  // Not owned; null means that the image is the canvas itself.
  const TruthPlacement *placement = nullptr;
  ImagePoint At(ImagePoint p) const { return placement ? placement->place(p) : p; }
  ordered_json Point(ImagePoint p) const {
    p = At(p);
    return ordered_json::array({Tidy(p.x), Tidy(p.y)});
  }
  ordered_json Box(const PixelBox &b) const {
    // An empty box is written as null, so readers must expect that in place of four numbers.
    if (b.Empty())
      return nullptr;
    if (!placement)
      return ordered_json::array({b.left, b.top, b.right, b.bottom});
    // A placed box may no longer be upright, so its four corners are mapped and the upright box
    // round them is taken. It is rounded outwards to keep them inside: 10.2 to 20.1 becomes 10 to
    // 21.
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (ImagePoint c : {ImagePoint{static_cast<double>(b.left), static_cast<double>(b.top)},
                         ImagePoint{static_cast<double>(b.right), static_cast<double>(b.top)},
                         ImagePoint{static_cast<double>(b.right), static_cast<double>(b.bottom)},
                         ImagePoint{static_cast<double>(b.left), static_cast<double>(b.bottom)}}) {
      const ImagePoint p = At(c);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    return ordered_json::array({static_cast<long>(std::floor(left)), static_cast<long>(std::floor(top)),
                                static_cast<long>(std::ceil(right)), static_cast<long>(std::ceil(bottom))});
  }
};

// With the code page, values up to 0xFF are CP866 bytes: 0x80 becomes U+0410. Larger values are
// code points already and pass unchanged.
char32_t CodePoint(char32_t c, bool codePage866) {
  return codePage866 && c <= 0xFF ? Cp866CodePoint(static_cast<uint8_t>(c)) : c;
}

std::string Text(const std::u32string &s, bool codePage866) {
  std::string out;
  for (char32_t c : s)
    out += Utf8(CodePoint(c, codePage866));
  return out;
}

// The document's order of groups is the order of LineGroup's enumerators, so moving those would
// reorder the output.
int GroupOrder(LineGroup g) { return static_cast<int>(g); }

// Lines and glyphs in the document's order: clockwise, counter-clockwise,
// centre; each group as drawn.
std::vector<size_t> LineOrder(const SealLayout &layout) {
  // Returns indices into layout.lines, not lines: groups centre, clockwise, clockwise give 1, 2,
  // 0. The stable sort keeps the drawn order within a group.
  std::vector<size_t> order(layout.lines.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return GroupOrder(layout.lines[a].group) < GroupOrder(layout.lines[b].group);
  });
  return order;
}

// Image coordinates of the middle of canvas pixel (x, y).
ordered_json CanvasPointCentre(int x, int y) { return ordered_json::array({x + 0.5, y - 0.5}); }

} // namespace

long CountInk(const Canvas &canvas) {
  // Eight bytes at a time.
  long n = 0;
  // Counts the set bits of both halves. The size of a half must be a multiple of 8, since a whole
  // word is read at each step; memcpy does that without asking for alignment, and the byte order
  // does not change the count.
  for (const auto *half : {&canvas.upper, &canvas.lower})
    for (size_t i = 0; i < half->size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, half->data() + i, 8);
      n += std::popcount(word);
    }
  return n;
}

namespace {

ordered_json RealismRecord(const TruthPlacement &placed) {
  // Measured values are shortened by Tidy, the placement matrix is written as stored.
  ordered_json realism;
  realism["level"] = placed.level;
  realism["seed"] = placed.seed;
  realism["placement"] = placed.matrix;
  realism["illegible_below"] = placed.illegibleBelow;
  ordered_json values = ordered_json::object();
  for (const auto &[name, value] : placed.values)
    values[name] = Tidy(value);
  realism["values"] = values;
  // The key is there only when the page has other impressions. Their polygons are written as
  // stored, without a Writer.
  if (!placed.otherSeals.empty()) {
    ordered_json others = ordered_json::array();
    for (const TruthPlacement::OtherSeal &seal : placed.otherSeals) {
      ordered_json other;
      other["placement"] = seal.matrix;
      ordered_json drawn = ordered_json::object();
      for (const auto &[name, value] : seal.values)
        drawn[name] = Tidy(value);
      other["values"] = drawn;
      ordered_json lines = ordered_json::array();
      for (const TruthPlacement::OtherSeal::Line &line : seal.lines) {
        ordered_json polygon = ordered_json::array();
        for (const ImagePoint &p : line.polygon)
          polygon.push_back({Tidy(p.x), Tidy(p.y)});
        lines.push_back({{"text", line.text},
                         {"polygon", polygon},
                         {"ink_survival", Tidy(line.inkSurvival)},
                         {"legible", line.legible}});
      }
      other["lines"] = lines;
      others.push_back(other);
    }
    realism["other_seals"] = others;
  }
  return realism;
}

} // namespace

std::string GroundTruthJson(const GroundTruth &truth) {
  // The layout is required; the placement may be null, and the parts that depend on it are then
  // left out.
  const SealLayout &layout = *truth.layout;
  const TruthPlacement *placed = truth.placement;
  const Writer writer{placed};
  auto Box = [&writer](const PixelBox &b) { return writer.Box(b); };
  auto Point = [&writer](ImagePoint p) { return writer.Point(p); };
  ordered_json doc;
  doc["format"] = "zolvo-ground-truth/1";
  // Parsed so that the spec is nested as JSON and not as a string; the last argument makes a parse
  // failure return a discarded value instead of throwing.
  if (!truth.spec.empty())
    doc["spec"] = ordered_json::parse(truth.spec, nullptr, false);
  ordered_json image;
  if (!truth.imageFile.empty())
    image["file"] = truth.imageFile;
  image["width"] = placed ? placed->width : layout.geometry.canvasSize;
  image["height"] = placed ? placed->height : layout.geometry.canvasSize;
  image["centre"] = Point(layout.centre);
  doc["image"] = image;

  ordered_json rings = ordered_json::array();
  for (const RingBand &band : layout.rings)
    rings.push_back({{"kind", RingName(band.kind)}, {"radii", band.radii}, {"width", band.radii.size()}});
  doc["rings"] = rings;

  const std::vector<size_t> order = LineOrder(layout);
  // The inverse of order, from a line's index in the layout to its place in the document: order 1,
  // 2, 0 gives position 2, 0, 1. The glyphs below need it complete.
  std::vector<size_t> position(layout.lines.size());
  ordered_json lines = ordered_json::array();
  for (size_t k = 0; k < order.size(); ++k) {
    const LineLayout &line = layout.lines[order[k]];
    position[order[k]] = k;
    ordered_json l;
    l["text"] = Text(line.text, truth.codePage866);
    l["group"] = GroupName(line.group);
    l["number"] = line.number;
    l["direction"] = DirectionName(line.group);
    if (line.group == LineGroup::Centre)
      l["box"] = Box(line.box);
    else
      l["radius"] = line.radius;
    ordered_json polygon = ordered_json::array();
    for (const ImagePoint &p : line.polygon)
      polygon.push_back(Point(p));
    l["polygon"] = polygon;
    // Indexed by order[k] and not k, because the survival lists follow the layout. Only the length
    // of lineSurvival is tested, so lineLegible must be at least as long.
    if (placed && order[k] < placed->lineSurvival.size()) {
      l["ink_survival"] = Tidy(placed->lineSurvival[order[k]]);
      l["legible"] = static_cast<bool>(placed->lineLegible[order[k]]);
    }
    lines.push_back(l);
  }
  doc["lines"] = lines;

  // Sorts pointers and not copies, so that a glyph's index in the layout can still be worked out
  // from its address below.
  std::vector<const GlyphPlacement *> glyphs;
  for (const GlyphPlacement &g : layout.glyphs)
    glyphs.push_back(&g);
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const GlyphPlacement *a, const GlyphPlacement *b) {
    return GroupOrder(a->group) < GroupOrder(b->group);
  });
  ordered_json glyphList = ordered_json::array();
  for (const GlyphPlacement *g : glyphs) {
    const char32_t cp = CodePoint(g->c, truth.codePage866);
    const size_t line = LineOfGlyph(layout, *g);
    ordered_json j;
    j["char"] = Utf8(cp);
    j["code_point"] = static_cast<uint32_t>(cp);
    j["line"] = line < position.size() ? position[line] : 0;
    j["index"] = g->index;
    j["angle"] = g->angle;
    j["drawn_as"] = DrawingName(g->drawing);
    // Points are given in the glyph's own cell, mapped to the image by MapCellPoint and then
    // through the placement, so a turned glyph has turned corners. These go round the cell from
    // its origin.
    j["center"] = Point(MapCellPoint(g->cell, kGlyphColumns / 2.0, kGlyphRows / 2.0));
    j["corners"] =
        ordered_json::array({Point(MapCellPoint(g->cell, 0, 0)), Point(MapCellPoint(g->cell, 40, 0)),
                             Point(MapCellPoint(g->cell, 40, 45)), Point(MapCellPoint(g->cell, 0, 45))});
    j["ink_box"] = Box(g->ink);
    // The glyph's place in the layout, not in the sorted list, is what glyphSurvival is indexed
    // by.
    const size_t index = static_cast<size_t>(g - layout.glyphs.data());
    if (placed && index < placed->glyphSurvival.size())
      j["ink_survival"] = Tidy(placed->glyphSurvival[index]);
    glyphList.push_back(j);
  }
  doc["glyphs"] = glyphList;

  ordered_json centre;
  centre["kind"] = CentreKindName(truth.centre);
  // Repeats the centre lines' text and box, in the same order as in "lines".
  if (truth.centre == CentreKind::Text) {
    ordered_json centreLines = ordered_json::array();
    for (size_t k : order)
      if (layout.lines[k].group == LineGroup::Centre)
        centreLines.push_back(
            {{"text", Text(layout.lines[k].text, truth.codePage866)}, {"box", Box(layout.lines[k].box)}});
    centre["lines"] = centreLines;
  }
  centre["box"] = Box(layout.centreInk);
  doc["centre"] = centre;

  doc["effects"] = EffectRecords(truth.effects, CanvasPointCentre);
  doc["ink_pixels"] = {{"before_effects", truth.inkBefore}, {"after_effects", truth.inkAfter}};
  if (placed)
    doc["realism"] = RealismRecord(*placed);
  // Bytes that are not UTF-8, as a file name may hold, become U+FFFD; the default handler would
  // throw.
  return doc.dump(1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string RealismRecordJson(const TruthPlacement &placed) { return RealismRecord(placed).dump(); }

std::string PaddleOcrLabel(const SealLayout &layout, const std::string &imagePath, bool codePage866) {
  // Corners are taken from the layout and rounded to whole pixels, halves away from zero: 10.5
  // becomes 11.
  ordered_json regions = ordered_json::array();
  for (size_t k : LineOrder(layout)) {
    const LineLayout &line = layout.lines[k];
    ordered_json points = ordered_json::array();
    for (const ImagePoint &p : line.polygon)
      points.push_back({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
    regions.push_back({{"transcription", Text(line.text, codePage866)}, {"points", points}});
  }
  // An indent of -1 keeps the JSON on one line, which the format needs: path, tab, regions, line
  // end.
  return imagePath + "\t" + regions.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

} // namespace zolvo
