#include "lettering/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <cstring>
#include <string>
#include <string_view>

namespace zolvo {

struct OutlineFontData {
  std::vector<uint8_t> bytes; // FreeType reads the face from these
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  CellFitting fitting;
  FT_BBox fullBlock{}; // the full block's ink at the chosen size, 26.6
  bool hasFullBlock = false;
  long capHeight = 0; // top of the capital H at the chosen size, 26.6
};

void OutlineFontDataDeleter::operator()(OutlineFontData *data) const {
  if (data->face)
    FT_Done_Face(data->face);
  if (data->library)
    FT_Done_FreeType(data->library);
  delete data;
}

namespace {

constexpr int kCellWidth = kGlyphColumns;
constexpr int kCellHeight = kGlyphRows;
constexpr long kOne = 64; // one pixel in 26.6 units

uint32_t Be32(const uint8_t *p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
uint32_t Be16(const uint8_t *p) { return uint32_t{p[0]} << 8 | uint32_t{p[1]}; }

std::string TagText(uint32_t tag) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    s += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return s;
}

// For an sfnt font (TrueType, OpenType, a collection of them): where the
// file ends before the table directory of face `faceIndex` or a table it
// lists, the reason in words; otherwise "". Other formats are left to
// FreeType.
std::string SfntShortfall(const std::vector<uint8_t> &bytes, long faceIndex) {
  const size_t size = bytes.size();
  if (size < 4)
    return "";
  const uint32_t tag = Be32(bytes.data());
  const std::string ends = "the file ends at byte " + std::to_string(size);
  size_t directory = 0;
  if (tag == 0x74746366) { // "ttcf"
    if (size < 12)
      return ends + ", inside the collection's header";
    const uint32_t faces = Be32(&bytes[8]);
    if (faceIndex < 0 || static_cast<uint64_t>(faceIndex) >= faces)
      return "";
    const uint64_t entry = 12 + 4 * static_cast<uint64_t>(faceIndex);
    if (entry + 4 > size)
      return ends + ", inside the collection's list of faces";
    directory = Be32(&bytes[entry]);
  } else if (tag != 0x00010000 && tag != 0x4F54544F && tag != 0x74727565 && tag != 0x74797031) {
    return ""; // not "\0\1\0\0", "OTTO", "true" or "typ1"
  }
  if (static_cast<uint64_t>(directory) + 12 > size)
    return ends + ", before the table directory";
  const uint32_t tables = Be16(&bytes[directory + 4]);
  if (directory + 12 + 16 * static_cast<uint64_t>(tables) > size)
    return ends + ", inside the table directory";
  for (uint32_t i = 0; i < tables; ++i) {
    const uint8_t *record = &bytes[directory + 12 + 16 * i];
    const uint64_t end = uint64_t{Be32(record + 8)} + Be32(record + 12);
    if (end > size)
      return ends + ", but its table '" + TagText(Be32(record)) + "' runs to byte " + std::to_string(end);
  }
  return "";
}

// Whether the bytes start like a font file of a format FreeType reads.
bool LooksLikeFont(const std::vector<uint8_t> &bytes) {
  static const std::string_view kSignatures[] = {std::string_view("\0\1\0\0", 4),
                                                 "OTTO",
                                                 "true",
                                                 "typ1",
                                                 "ttcf",
                                                 "wOFF",
                                                 "wOF2",
                                                 "%!",
                                                 "\x80\x01",
                                                 "STARTFONT",
                                                 "\x01"
                                                 "fcp"};
  const std::string_view head(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  for (std::string_view s : kSignatures)
    if (head.starts_with(s))
      return true;
  return false;
}

bool LoadOutline(FT_Face face, uint32_t codePoint, int embolden) {
  const FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0)
    return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return false;
  if (embolden != 0)
    FT_Outline_EmboldenXY(&face->glyph->outline, embolden, embolden);
  return true;
}

bool IsBoxOrBlock(uint32_t cp) { return cp >= 0x2500 && cp <= 0x259F; }

void Transform(FT_Outline &outline, FT_Fixed xx, FT_Fixed yy) {
  FT_Matrix m{xx, 0, 0, yy};
  FT_Outline_Transform(&outline, &m);
}

// Box drawing and blocks: the glyph's advance across the whole cell width,
// the height of the face's full block over the whole cell height.
void PlaceBoxGlyph(FT_Outline &outline, long advance, const FT_BBox &block) {
  FT_Outline_Translate(&outline, 0, -block.yMin);
  Transform(outline, FT_DivFix(kCellWidth * kOne, advance),
            FT_DivFix(kCellHeight * kOne, block.yMax - block.yMin));
}

// Heights above `knee` mapped so that `top` comes down to `limit` (all
// 26.6, y upward); the points below the knee keep their place.
void CompressAbove(FT_Outline &outline, long knee, long top, long limit) {
  for (int i = 0; i < outline.n_points; ++i) {
    FT_Pos &y = outline.points[i].y;
    if (y > knee)
      y = knee + FT_MulDiv(y - knee, limit - knee, top - knee);
  }
}

// Depths below the baseline mapped so that `bottom` comes up to `limit`.
void CompressBelow(FT_Outline &outline, long bottom, long limit) {
  for (int i = 0; i < outline.n_points; ++i) {
    FT_Pos &y = outline.points[i].y;
    if (y < 0)
      y = FT_MulDiv(y, limit, bottom);
  }
}

// Letters: narrowed to the allowed width, centred by their ink, the baseline
// under cell row `baseline`. What would rise above the cell (accents over
// capitals) is pressed down into the room above the capital height, what
// would hang below it (descenders) is pressed up into the room below the
// baseline, so that every capital keeps one height.
void PlaceLetter(FT_Outline &outline, long capHeight, const CellFitting &o) {
  FT_BBox box;
  FT_Outline_Get_BBox(&outline, &box);
  const long width = box.xMax - box.xMin;
  if (width > o.maxWidth * kOne) {
    Transform(outline, FT_DivFix(o.maxWidth * kOne, width), 0x10000);
    FT_Outline_Get_BBox(&outline, &box);
  }
  const long above = static_cast<long>(o.baseline) * kOne;               // room above the baseline
  const long below = static_cast<long>(kCellHeight - o.baseline) * kOne; // room below it
  if (box.yMax > above) {
    const long knee = capHeight > 0 && capHeight < above ? capHeight : 0;
    CompressAbove(outline, knee, box.yMax, above);
  }
  if (box.yMin < -below)
    CompressBelow(outline, box.yMin, -below);
  FT_Outline_Get_BBox(&outline, &box);
  const long dx = (kCellWidth * kOne - (box.xMax - box.xMin)) / 2 - box.xMin;
  FT_Outline_Translate(&outline, dx, below);
}

// The grey cell turned into the glyph's 225 bytes.
void PackGlyph(const std::vector<unsigned char> &grey, int threshold, GlyphCell &cell) {
  cell.fill(0);
  for (int r = 0; r < kCellHeight; ++r)
    for (int u = 0; u < kCellWidth; ++u)
      if (grey[static_cast<size_t>(r * kCellWidth + u)] >= threshold)
        cell[static_cast<size_t>(r * kGlyphRowBytes + u / 8)] |= static_cast<unsigned char>(0x80 >> (u % 8));
}

// FreeType's outline (26.6, y up, the cell from 0 to 45 pixels high) in cell
// coordinates with y down.
PathPoint CellPoint(const FT_Vector *v) {
  return {static_cast<double>(v->x) / kOne, kCellHeight - static_cast<double>(v->y) / kOne};
}

void CloseOpenContour(CellOutline &path) {
  if (!path.verbs.empty() && path.verbs.back() != PathVerb::Close)
    path.verbs.push_back(PathVerb::Close);
}

int MoveTo(const FT_Vector *to, void *user) {
  CellOutline &path = *static_cast<CellOutline *>(user);
  CloseOpenContour(path);
  path.verbs.push_back(PathVerb::Move);
  path.points.push_back(CellPoint(to));
  return 0;
}
int LineTo(const FT_Vector *to, void *user) {
  CellOutline &path = *static_cast<CellOutline *>(user);
  path.verbs.push_back(PathVerb::Line);
  path.points.push_back(CellPoint(to));
  return 0;
}
int ConicTo(const FT_Vector *control, const FT_Vector *to, void *user) {
  CellOutline &path = *static_cast<CellOutline *>(user);
  path.verbs.push_back(PathVerb::Quad);
  path.points.push_back(CellPoint(control));
  path.points.push_back(CellPoint(to));
  return 0;
}
int CubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
  CellOutline &path = *static_cast<CellOutline *>(user);
  path.verbs.push_back(PathVerb::Cubic);
  path.points.push_back(CellPoint(c1));
  path.points.push_back(CellPoint(c2));
  path.points.push_back(CellPoint(to));
  return 0;
}

void DecomposeOutline(FT_Outline &outline, CellOutline &path) {
  path.verbs.clear();
  path.points.clear();
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  if (FT_Outline_Decompose(&outline, &funcs, &path) != 0) {
    path.verbs.clear();
    path.points.clear();
    return;
  }
  CloseOpenContour(path);
}

} // namespace

const char *OutlineFontStatusText(OutlineFontStatus status) {
  switch (status) {
  case OutlineFontStatus::Opened:
    return "";
  case OutlineFontStatus::NotAFont:
    return "it is not a font file FreeType knows";
  case OutlineFontStatus::Truncated:
    return "the file is cut short";
  case OutlineFontStatus::NoOutlines:
    return "the font has no outline glyphs";
  case OutlineFontStatus::NoSuchFace:
    return "the file has no face of that index";
  case OutlineFontStatus::Broken:
    return "FreeType cannot read the font";
  }
  return "";
}

OutlineFontOpening OpenOutlineFont(std::vector<uint8_t> bytes, long faceIndex, const CellFitting &fitting,
                                   OutlineFont &font) {
  font = OutlineFont{};
  OutlineFontOpening result;
  std::unique_ptr<OutlineFontData, OutlineFontDataDeleter> data(new OutlineFontData);
  data->bytes = std::move(bytes);
  data->fitting = fitting;
  const auto fail = [&](OutlineFontStatus status, std::string reason) {
    result.status = status;
    result.reason = reason.empty() ? OutlineFontStatusText(status) : std::move(reason);
    return result;
  };
  if (FT_Init_FreeType(&data->library) != 0) {
    data->library = nullptr;
    return fail(OutlineFontStatus::Broken, "FreeType does not start");
  }
  if (data->bytes.empty())
    return fail(OutlineFontStatus::NotAFont, "the file is empty");
  const std::string shortfall = SfntShortfall(data->bytes, faceIndex < 0 ? 0 : faceIndex);
  const FT_Byte *base = data->bytes.data();
  const FT_Long size = static_cast<FT_Long>(data->bytes.size());
  // A negative index only counts the faces.
  FT_Face probe = nullptr;
  const FT_Error probeError = FT_New_Memory_Face(data->library, base, size, -1, &probe);
  if (probeError != 0) {
    if (!shortfall.empty())
      return fail(OutlineFontStatus::Truncated, shortfall);
    if (probeError == FT_Err_Unknown_File_Format || !LooksLikeFont(data->bytes))
      return fail(OutlineFontStatus::NotAFont, "");
    return fail(OutlineFontStatus::Broken, "");
  }
  result.faceCount = probe->num_faces;
  FT_Done_Face(probe);
  if (faceIndex < 0 || faceIndex >= result.faceCount)
    return fail(OutlineFontStatus::NoSuchFace,
                result.faceCount == 1 ? "the file holds one face, number 0"
                                      : "the file holds " + std::to_string(result.faceCount) +
                                            " faces, numbered 0 to " + std::to_string(result.faceCount - 1));
  if (!shortfall.empty())
    return fail(OutlineFontStatus::Truncated, shortfall);
  if (FT_New_Memory_Face(data->library, base, size, faceIndex, &data->face) != 0) {
    data->face = nullptr;
    return fail(OutlineFontStatus::Broken, "");
  }
  FT_Face face = data->face;
  if (!FT_IS_SCALABLE(face))
    return fail(OutlineFontStatus::NoOutlines, "the font holds bitmaps only, no outlines");
  if (face->num_glyphs <= 0)
    return fail(OutlineFontStatus::NoOutlines, "the font holds no glyphs");
  if (face->charmap == nullptr)
    return fail(OutlineFontStatus::Broken, "the font maps no character to a glyph");
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(fitting.size)) != 0)
    return fail(OutlineFontStatus::Broken, "the font cannot be scaled to the cell");
  if (LoadOutline(face, 0x2588, 0)) {
    FT_Outline_Get_BBox(&face->glyph->outline, &data->fullBlock);
    data->hasFullBlock =
        data->fullBlock.xMax > data->fullBlock.xMin && data->fullBlock.yMax > data->fullBlock.yMin;
  }
  if (LoadOutline(face, 'H', fitting.embolden)) {
    FT_BBox h;
    FT_Outline_Get_BBox(&face->glyph->outline, &h);
    data->capHeight = h.yMax;
  }
  font.family = face->family_name ? face->family_name : "";
  font.style = face->style_name ? face->style_name : "";
  font.data = std::move(data);
  result.status = OutlineFontStatus::Opened;
  return result;
}

bool HasOutlineGlyph(const OutlineFont &font, char32_t c) {
  return font.data && FT_Get_Char_Index(font.data->face, c) != 0;
}

bool RenderOutlineCell(OutlineFont &font, char32_t c, GlyphCell &cell, CellOutline *outline) {
  cell.fill(0);
  if (outline) {
    outline->verbs.clear();
    outline->points.clear();
  }
  if (!font.data)
    return false;
  OutlineFontData &f = *font.data;
  if (!LoadOutline(f.face, c, f.fitting.embolden))
    return false;
  FT_Outline &glyph = f.face->glyph->outline;
  const long advance = f.face->glyph->advance.x;
  if (IsBoxOrBlock(c) && f.hasFullBlock && advance > 0)
    PlaceBoxGlyph(glyph, advance, f.fullBlock);
  else
    PlaceLetter(glyph, f.capHeight, f.fitting);
  std::vector<unsigned char> grey(kCellWidth * kCellHeight, 0);
  FT_Bitmap bitmap{};
  bitmap.rows = kCellHeight;
  bitmap.width = kCellWidth;
  bitmap.pitch = kCellWidth;
  bitmap.buffer = grey.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Outline_Get_Bitmap(f.library, &glyph, &bitmap) != 0)
    return false;
  PackGlyph(grey, f.fitting.threshold, cell);
  if (outline)
    DecomposeOutline(glyph, *outline);
  return true;
}

bool RenderOutlineCell(std::span<OutlineFont *const> fonts, char32_t c, GlyphCell &cell,
                       CellOutline *outline) {
  for (OutlineFont *font : fonts)
    if (font && HasOutlineGlyph(*font, c) && RenderOutlineCell(*font, c, cell, outline))
      return true;
  cell.fill(0);
  return false;
}

} // namespace zolvo
