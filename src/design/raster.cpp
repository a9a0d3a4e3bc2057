#include "design/raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <limits>

namespace zolvo {

struct RasteriserData {
  FT_Library library = nullptr;
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
};

void RasteriserDataDeleter::operator()(RasteriserData *data) const {
  if (data->library)
    FT_Done_FreeType(data->library);
  delete data;
}

bool OpenRasteriser(Rasteriser &rasteriser) {
  auto data = std::unique_ptr<RasteriserData, RasteriserDataDeleter>(new RasteriserData);
  if (FT_Init_FreeType(&data->library) != 0) {
    data->library = nullptr;
    return false;
  }
  rasteriser.data = std::move(data);
  return true;
}

namespace {

// FreeType counts an outline's points in a short.
constexpr size_t kMaxPoints = std::numeric_limits<short>::max();

FT_Pos Fixed(double v) {
  // 26.6 fixed point; far-off points are held where the rasteriser can
  // still clip them.
  const double f = std::round(v * 64);
  return static_cast<FT_Pos>(std::fmax(-(1 << 28), std::fmin(f, 1 << 28)));
}

void Blend(int y, int count, const FT_Span *spans, void *user) {
  Coverage &c = *static_cast<Coverage *>(user);
  if (y < 0 || y >= c.height)
    return;
  uint8_t *row = c.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(c.width);
  for (int i = 0; i < count; ++i) {
    const unsigned a = spans[i].coverage;
    int x = spans[i].x, end = x + spans[i].len;
    if (x < 0)
      x = 0;
    if (end > c.width)
      end = c.width;
    if (a == 255) {
      for (; x < end; ++x)
        row[x] = 255;
      continue;
    }
    for (; x < end; ++x) {
      const unsigned d = row[x];
      row[x] = static_cast<uint8_t>(d + ((255 - d) * a + 127) / 255);
    }
  }
}

void Render(RasteriserData &r, Coverage &coverage) {
  if (r.ends.empty())
    return;
  FT_Outline outline{};
  outline.n_contours = static_cast<short>(r.ends.size());
  outline.n_points = static_cast<short>(r.points.size());
  outline.points = r.points.data();
  outline.tags = r.tags.data();
  outline.contours = r.ends.data();
  outline.flags = FT_OUTLINE_NONE;
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = Blend;
  params.user = &coverage;
  params.clip_box = {0, 0, coverage.width, coverage.height};
  FT_Outline_Render(r.library, &outline, &params);
  r.points.clear();
  r.tags.clear();
  r.ends.clear();
}

} // namespace

void FillOutline(Rasteriser &rasteriser, const DesignOutline &o, Coverage &coverage, int top) {
  const FT_Pos shift = static_cast<FT_Pos>(top) * 64;
  RasteriserData &r = *rasteriser.data;
  r.points.clear();
  r.tags.clear();
  r.ends.clear();
  size_t p = 0, v = 0;
  while (v < o.verbs.size()) {
    // One contour at a time, into FreeType's form; a full outline is drawn
    // first and the next one started (contours of one outline that overlap
    // each other stay in one part: borders and glyphs are small).
    size_t count = 1, end = v + 1, q = p + 1;
    while (end < o.verbs.size() && o.verbs[end] != PathVerb::Move) {
      const PathVerb verb = o.verbs[end];
      const size_t n = verb == PathVerb::Line    ? 1
                       : verb == PathVerb::Quad  ? 2
                       : verb == PathVerb::Cubic ? 3
                                                 : 0;
      count += n;
      q += n;
      ++end;
    }
    if (r.points.size() + count > kMaxPoints)
      Render(r, coverage);
    if (count <= kMaxPoints) {
      const auto add = [&](DesignPoint pt, char tag) {
        r.points.push_back({Fixed(pt.x), Fixed(pt.y) - shift});
        r.tags.push_back(tag);
      };
      add(o.points[p], FT_CURVE_TAG_ON);
      size_t at = p + 1;
      for (size_t s = v + 1; s < end; ++s) {
        switch (o.verbs[s]) {
        case PathVerb::Line:
          add(o.points[at++], FT_CURVE_TAG_ON);
          break;
        case PathVerb::Quad:
          add(o.points[at++], FT_CURVE_TAG_CONIC);
          add(o.points[at++], FT_CURVE_TAG_ON);
          break;
        case PathVerb::Cubic:
          add(o.points[at++], FT_CURVE_TAG_CUBIC);
          add(o.points[at++], FT_CURVE_TAG_CUBIC);
          add(o.points[at++], FT_CURVE_TAG_ON);
          break;
        default:
          break;
        }
      }
      // FreeType closes a contour itself: a last point on the first is dropped.
      if (r.points.size() > 1 && r.points.back().x == r.points[r.points.size() - count].x &&
          r.points.back().y == r.points[r.points.size() - count].y && r.tags.back() == FT_CURVE_TAG_ON &&
          count > 1) {
        r.points.pop_back();
        r.tags.pop_back();
      }
      r.ends.push_back(static_cast<short>(r.points.size() - 1));
    }
    p = q;
    v = end;
  }
  Render(r, coverage);
}

} // namespace zolvo
