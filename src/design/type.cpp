#include "design/type.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "design/ink_mask.h"
#include "lettering/code_page.h"
#include "lettering/glyph_font.h"

namespace zolvo {

struct TypeFaceData {
  std::vector<uint8_t> bytes;                         // a classic glyph font's
  std::shared_ptr<const std::vector<uint8_t>> shared; // an outline font's file
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t *font = nullptr;
  std::map<uint32_t, GlyphShape> glyphs;
  // A classic glyph font: its block, the byte of each character it has,
  // each glyph's ink columns and the row of the baseline.
  bool classic = false;
  std::unordered_map<char32_t, uint8_t> bytesOf;
  std::array<int, 256> inkLeft{}, inkRight{};
  int baseline = 0;
};

void TypeFaceDataDeleter::operator()(TypeFaceData *data) const {
  if (data->font)
    hb_font_destroy(data->font);
  if (data->face)
    FT_Done_Face(data->face);
  if (data->library)
    FT_Done_FreeType(data->library);
  delete data;
}

namespace {

struct Decomposing {
  DesignOutline *outline;
};
DesignPoint Pt(const FT_Vector *v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }
int DoMove(const FT_Vector *to, void *user) {
  DesignOutline &o = *static_cast<Decomposing *>(user)->outline;
  if (!o.empty())
    ClosePath(o);
  MoveTo(o, Pt(to));
  return 0;
}
int DoLine(const FT_Vector *to, void *user) {
  LineTo(*static_cast<Decomposing *>(user)->outline, Pt(to));
  return 0;
}
int DoConic(const FT_Vector *c, const FT_Vector *to, void *user) {
  QuadTo(*static_cast<Decomposing *>(user)->outline, Pt(c), Pt(to));
  return 0;
}
int DoCubic(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
  CubicTo(*static_cast<Decomposing *>(user)->outline, Pt(c1), Pt(c2), Pt(to));
  return 0;
}

bool Has(const TypeFace &face, char32_t c) {
  if (face.data->classic)
    return face.data->bytesOf.count(c) != 0;
  return FT_Get_Char_Index(face.data->face, c) != 0;
}

constexpr double kClassicUnits = 20; // font units a pixel of the classic font
constexpr int kClassicRoom = 6;      // pixels between two glyphs' ink

bool ClassicInk(const std::vector<uint8_t> &block, int code, int x, int y) {
  return (block[static_cast<size_t>((code - 1) * kGlyphBytes + y * kGlyphRowBytes + x / 8)] >> (7 - x % 8)) &
         1;
}

// Characters that join whatever run they stand in: spaces and marks that
// any face may lack.
bool Neutral(char32_t c) { return c == U' ' || c == 0x200C || c == 0x200D || c == 0xFE0F; }

} // namespace

std::string OpenTypeFace(std::vector<uint8_t> bytes, long faceIndex, TypeFace &out) {
  return OpenTypeFace(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), faceIndex, out);
}

std::string OpenTypeFace(std::shared_ptr<const std::vector<uint8_t>> bytes, long faceIndex, TypeFace &out) {
  auto data = std::unique_ptr<TypeFaceData, TypeFaceDataDeleter>(new TypeFaceData);
  data->shared = std::move(bytes);
  const std::vector<uint8_t> &file = *data->shared;
  if (FT_Init_FreeType(&data->library) != 0) {
    data->library = nullptr;
    return "FreeType could not be started";
  }
  if (FT_New_Memory_Face(data->library, file.data(), static_cast<FT_Long>(file.size()), faceIndex,
                         &data->face) != 0) {
    data->face = nullptr;
    return "it is not a font FreeType can read, or it has no face " + std::to_string(faceIndex);
  }
  FT_Face face = data->face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
    return "it has no outlines (a bitmap font)";
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  // HarfBuzz reads the font's own tables, positions in font units as the
  // outlines are.
  hb_blob_t *blob =
      hb_blob_create(reinterpret_cast<const char *>(file.data()), static_cast<unsigned>(file.size()),
                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t *hbFace = hb_face_create(blob, static_cast<unsigned>(faceIndex));
  hb_blob_destroy(blob);
  data->font = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_font_set_scale(data->font, face->units_per_EM, face->units_per_EM);
  out.unitsPerEm = face->units_per_EM;
  out.ascender = face->ascender;
  out.descender = face->descender;
  out.capHeight = 0.7 * face->units_per_EM;
  const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const FT_UInt h = FT_Get_Char_Index(face, 'H');
  out.data = std::move(data);
  if (h != 0) {
    const GlyphShape &g = GlyphOutline(out, h);
    if (g.yMax > 0)
      out.capHeight = g.yMax;
  } else if (os2 && os2->version >= 2 && os2->sCapHeight > 0) {
    out.capHeight = os2->sCapHeight;
  }
  return "";
}

bool IsClassicFontSize(size_t bytes) { return bytes == static_cast<size_t>(kGlyphFontBytes); }

std::string OpenClassicFace(std::vector<uint8_t> bytes, TypeFace &out) {
  if (!IsClassicFontSize(bytes.size()))
    return "a classic glyph font is " + std::to_string(kGlyphFontBytes) + " bytes, not " +
           std::to_string(bytes.size());
  auto data = std::unique_ptr<TypeFaceData, TypeFaceDataDeleter>(new TypeFaceData);
  data->classic = true;
  data->bytes = std::move(bytes);
  // The characters with ink, and where their ink lies.
  for (int code = 1; code <= kGlyphCount; ++code) {
    int left = kGlyphColumns, right = -1;
    for (int y = 0; y < kGlyphRows; ++y)
      for (int x = 0; x < kGlyphColumns; ++x)
        if (ClassicInk(data->bytes, code, x, y))
          left = std::min(left, x), right = std::max(right, x);
    data->inkLeft[static_cast<size_t>(code)] = left;
    data->inkRight[static_cast<size_t>(code)] = right;
    const char32_t c = Cp866CodePoint(static_cast<uint8_t>(code));
    if (c != 0 && (right >= 0 || c == U' ') && !data->bytesOf.count(c))
      data->bytesOf[c] = static_cast<uint8_t>(code);
  }
  // The baseline under the H, the capitals' height its ink.
  int top = 0, bottom = kGlyphRows - 1;
  for (int y = 0; y < kGlyphRows; ++y)
    for (int x = 0; x < kGlyphColumns; ++x)
      if (ClassicInk(data->bytes, 'H', x, y)) {
        bottom = y;
        if (top == 0 || y < top)
          top = y;
      }
  if (data->inkRight['H'] < 0)
    return "the classic glyph font has no H to measure its letters by";
  data->baseline = bottom + 1;
  out.unitsPerEm = kGlyphRows * kClassicUnits;
  out.capHeight = (data->baseline - top) * kClassicUnits;
  out.ascender = data->baseline * kClassicUnits;
  out.descender = -(kGlyphRows - data->baseline) * kClassicUnits;
  out.data = std::move(data);
  return "";
}

namespace {
void ShapeClassic(const TypeFace &face, size_t f, double scale, const std::u32string &text, size_t start,
                  size_t end, const std::vector<bool> &keep, ShapedText &shaped) {
  const TypeFaceData &d = *face.data;
  for (size_t i = start; i < end; ++i) {
    if (!keep[i])
      continue;
    const auto found = d.bytesOf.find(text[i]);
    if (found == d.bytesOf.end())
      continue;
    const size_t code = found->second;
    ShapedGlyph g;
    g.face = f;
    g.glyph = static_cast<uint32_t>(code);
    const int ink = d.inkRight[code] - d.inkLeft[code] + 1;
    g.advance = (d.inkRight[code] < 0 ? 16 : ink + kClassicRoom) * kClassicUnits * scale;
    g.scale = scale;
    g.character = i;
    g.blank = text[i] == U' ';
    shaped.width += g.advance;
    shaped.glyphs.push_back(g);
  }
}
} // namespace

ShapedText ShapeText(std::span<TypeFace *const> faces, const std::u32string &text) {
  ShapedText shaped;
  if (faces.empty())
    return shaped;
  // Which face each character is taken from.
  std::vector<size_t> from(text.size(), 0);
  std::vector<bool> keep(text.size(), true);
  for (size_t i = 0; i < text.size(); ++i) {
    if (Neutral(text[i])) {
      from[i] = i > 0 ? from[i - 1] : 0;
      continue;
    }
    size_t f = 0;
    while (f < faces.size() && !Has(*faces[f], text[i]))
      ++f;
    if (f == faces.size()) {
      shaped.missing.push_back(text[i]);
      keep[i] = false;
      from[i] = i > 0 ? from[i - 1] : 0;
    } else {
      from[i] = f;
    }
  }
  // Runs of one face, each shaped on its own.
  hb_buffer_t *buffer = hb_buffer_create();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && from[end] == from[start])
      ++end;
    const size_t f = from[start];
    TypeFace &face = *faces[f];
    const double scale = faces[0]->unitsPerEm / face.unitsPerEm;
    if (face.data->classic) {
      ShapeClassic(face, f, scale, text, start, end, keep, shaped);
      start = end;
      continue;
    }
    hb_buffer_clear_contents(buffer);
    for (size_t i = start; i < end; ++i)
      if (keep[i])
        hb_buffer_add(buffer, static_cast<hb_codepoint_t>(text[i]), static_cast<unsigned>(i));
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.data->font, buffer, nullptr, 0);
    // Right-to-left runs come out in visual order already.
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      ShapedGlyph g;
      g.face = f;
      g.glyph = info[i].codepoint;
      g.advance = pos[i].x_advance * scale;
      g.offsetX = pos[i].x_offset * scale;
      g.offsetY = pos[i].y_offset * scale;
      g.scale = scale;
      g.character = info[i].cluster;
      g.blank = g.character < text.size() && text[g.character] == U' ';
      shaped.width += g.advance;
      shaped.glyphs.push_back(g);
    }
    start = end;
  }
  hb_buffer_destroy(buffer);
  return shaped;
}

const GlyphShape &GlyphOutline(TypeFace &face, uint32_t glyph) {
  TypeFaceData &d = *face.data;
  auto found = d.glyphs.find(glyph);
  if (found != d.glyphs.end())
    return found->second;
  GlyphShape &g = d.glyphs[glyph];
  if (d.classic) {
    // The bitmap traced, its ink from half the room in, y up from the
    // baseline.
    if (glyph == 0 || glyph > static_cast<uint32_t>(kGlyphCount) || d.inkRight[glyph] < 0)
      return g;
    InkMask mask;
    mask.width = kGlyphColumns, mask.height = kGlyphRows;
    for (int y = 0; y < kGlyphRows; ++y)
      for (int x = 0; x < kGlyphColumns; ++x)
        mask.ink.push_back(ClassicInk(d.bytes, static_cast<int>(glyph), x, y));
    const double shift = kClassicRoom / 2.0 - d.inkLeft[glyph];
    g.outline = Transformed(TraceInkMask(mask, true), {kClassicUnits, 0, 0, -kClassicUnits,
                                                       shift * kClassicUnits, d.baseline * kClassicUnits});
  } else if (FT_Load_Glyph(d.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
             d.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return g;
  } else {
    Decomposing state{&g.outline};
    const FT_Outline_Funcs funcs{DoMove, DoLine, DoConic, DoCubic, 0, 0};
    FT_Outline_Decompose(&d.face->glyph->outline, &funcs, &state);
    if (!g.outline.empty())
      ClosePath(g.outline);
  }
  bool first = true;
  for (const DesignPoint &p : g.outline.points) {
    if (first) {
      g.xMin = g.xMax = p.x;
      g.yMin = g.yMax = p.y;
      first = false;
    }
    g.xMin = std::min(g.xMin, p.x);
    g.xMax = std::max(g.xMax, p.x);
    g.yMin = std::min(g.yMin, p.y);
    g.yMax = std::max(g.yMax, p.y);
  }
  return g;
}

DesignOutline Emboldened(const DesignOutline &o, double strength) {
  // Into FreeType's form, contour by contour (a closing point on the first
  // one dropped, as FreeType closes contours itself).
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
  const auto fixed = [](double v) { return static_cast<FT_Pos>(std::lround(v * 64)); };
  size_t p = 0;
  size_t start = 0;
  const auto endContour = [&]() {
    if (points.size() > start + 1 && points.back().x == points[start].x &&
        points.back().y == points[start].y && tags.back() == FT_CURVE_TAG_ON) {
      points.pop_back();
      tags.pop_back();
    }
    if (points.size() > start)
      ends.push_back(static_cast<short>(points.size() - 1));
  };
  for (PathVerb verb : o.verbs) {
    const int n = verb == PathVerb::Move    ? 1
                  : verb == PathVerb::Line  ? 1
                  : verb == PathVerb::Quad  ? 2
                  : verb == PathVerb::Cubic ? 3
                                            : 0;
    if (verb == PathVerb::Move) {
      if (points.size() > start)
        endContour();
      start = points.size();
    }
    if (verb == PathVerb::Close) {
      endContour();
      start = points.size();
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const DesignPoint q = o.points[p++];
      points.push_back({fixed(q.x), fixed(q.y)});
      tags.push_back(verb == PathVerb::Quad && i == 0   ? FT_CURVE_TAG_CONIC
                     : verb == PathVerb::Cubic && i < 2 ? FT_CURVE_TAG_CUBIC
                                                        : FT_CURVE_TAG_ON);
    }
  }
  if (points.size() > start)
    endContour();
  if (points.empty() || points.size() > 32767 || ends.size() > 32767)
    return o;
  FT_Outline outline{};
  outline.n_points = static_cast<short>(points.size());
  outline.n_contours = static_cast<short>(ends.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = ends.data();
  const FT_Pos s = fixed(strength);
  if (FT_Outline_EmboldenXY(&outline, s, s) != 0)
    return o;
  // Back, each contour closed.
  DesignOutline out;
  size_t first = 0;
  for (short end : ends) {
    const size_t last = static_cast<size_t>(end);
    const auto at = [&](size_t i) {
      return DesignPoint{static_cast<double>(points[i].x) / 64, static_cast<double>(points[i].y) / 64};
    };
    MoveTo(out, at(first));
    for (size_t i = first + 1; i <= last; ++i) {
      if (tags[i] == FT_CURVE_TAG_CONIC) {
        QuadTo(out, at(i), i + 1 <= last ? at(i + 1) : at(first));
        ++i;
      } else if (tags[i] == FT_CURVE_TAG_CUBIC) {
        CubicTo(out, at(i), at(i + 1), i + 2 <= last ? at(i + 2) : at(first));
        i += 2;
      } else {
        LineTo(out, at(i));
      }
    }
    LineTo(out, at(first));
    ClosePath(out);
    first = last + 1;
  }
  return out;
}

} // namespace zolvo
