// make_script_font: renders a TrueType/OpenType face into the glyph font
// "script" (255 glyphs of 40 x 45 pixels for the byte values 1..255, each
// byte value holding its code page 866 character; 45 rows of 5 bytes per
// glyph, the leftmost pixel in the most significant bit).
//
// The glyphs are fitted into their cells by the lettering's outline-font
// fitting (lettering/outline_font.h), the same that renders fonts given to
// zolvo at run time. The output depends only on the options, the face and
// the FreeType version.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lettering/code_page.h"
#include "lettering/outline_font.h"

namespace {

using zolvo::kGlyphBytes;
using zolvo::kGlyphColumns;
using zolvo::kGlyphRowBytes;
using zolvo::kGlyphRows;
constexpr int kCellWidth = kGlyphColumns;
constexpr int kCellHeight = kGlyphRows;
constexpr int kRowBytes = kGlyphRowBytes;

struct Options {
  std::string face;
  std::string fallback; // face for the characters `face` lacks
  std::string output = "script";
  std::string sheet; // optional PBM picture of all glyphs
  zolvo::CellFitting fitting;
};

void Usage() {
  std::fprintf(stderr, "usage: make_script_font --face FILE [--out FILE] [--size PX] [--baseline ROW]\n"
                       "                        [--embolden N64] [--threshold GREY] [--max-width PX]\n"
                       "                        [--fallback FILE] [--sheet FILE.pbm]\n"
                       "  --size       pixels per em (default 40)\n"
                       "  --baseline   last cell row above the baseline, 1..45 (default 35)\n"
                       "  --embolden   stroke growth in 1/64 pixel (default 0)\n"
                       "  --threshold  grey level 1..255 that counts as ink (default 128)\n"
                       "  --max-width  letters wider than this are narrowed (default 38)\n");
}

bool ParseInt(const char *s, int lo, int hi, int &out) {
  char *end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end || v < lo || v > hi)
    return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseOptions(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc)
      return false;
    const char *v = argv[++i];
    bool ok = true;
    if (a == "--face")
      o.face = v;
    else if (a == "--fallback")
      o.fallback = v;
    else if (a == "--out")
      o.output = v;
    else if (a == "--sheet")
      o.sheet = v;
    else if (a == "--size")
      ok = ParseInt(v, 4, 400, o.fitting.size);
    else if (a == "--baseline")
      ok = ParseInt(v, 1, kCellHeight, o.fitting.baseline);
    else if (a == "--embolden")
      ok = ParseInt(v, -256, 256, o.fitting.embolden);
    else if (a == "--threshold")
      ok = ParseInt(v, 1, 255, o.fitting.threshold);
    else if (a == "--max-width")
      ok = ParseInt(v, 1, kCellWidth, o.fitting.maxWidth);
    else
      ok = false;
    if (!ok)
      return false;
  }
  return !o.face.empty();
}

bool ReadFile(const std::string &path, std::vector<uint8_t> &bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f)
    return false;
  bytes.assign(std::istreambuf_iterator<char>(f), {});
  return !f.bad();
}

bool OpenFace(const std::string &path, const Options &o, zolvo::OutlineFont &out) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    std::fprintf(stderr, "make_script_font: cannot read the face %s\n", path.c_str());
    return false;
  }
  const zolvo::OutlineFontOpening opening = zolvo::OpenOutlineFont(std::move(bytes), 0, o.fitting, out);
  if (opening.status != zolvo::OutlineFontStatus::Opened) {
    std::fprintf(stderr, "make_script_font: cannot open the face %s: %s\n", path.c_str(),
                 opening.reason.c_str());
    return false;
  }
  return true;
}

bool WriteFile(const std::string &path, const std::vector<unsigned char> &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// All 256 cells in 16 rows of 16, one blank pixel between cells.
bool WriteSheet(const std::string &path, const std::vector<unsigned char> &font) {
  const int w = 16 * (kCellWidth + 1) + 1, h = 16 * (kCellHeight + 1) + 1;
  std::vector<unsigned char> bits(static_cast<size_t>((w + 7) / 8) * h, 0);
  for (int c = 1; c < 256; ++c) {
    const int x0 = 1 + (c % 16) * (kCellWidth + 1), y0 = 1 + (c / 16) * (kCellHeight + 1);
    for (int r = 0; r < kCellHeight; ++r)
      for (int u = 0; u < kCellWidth; ++u)
        if (font[(c - 1) * kGlyphBytes + r * kRowBytes + u / 8] & (0x80 >> (u % 8))) {
          const int x = x0 + u, y = y0 + r;
          bits[static_cast<size_t>(y) * ((w + 7) / 8) + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
  }
  std::string header = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
  std::vector<unsigned char> out(header.begin(), header.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return WriteFile(path, out);
}

} // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    Usage();
    return 2;
  }
  zolvo::OutlineFont main, fallback;
  if (!OpenFace(o.face, o, main))
    return 1;
  std::vector<zolvo::OutlineFont *> faces{&main};
  if (!o.fallback.empty()) {
    if (!OpenFace(o.fallback, o, fallback))
      return 1;
    faces.push_back(&fallback);
  }
  std::vector<unsigned char> font(255 * kGlyphBytes, 0);
  for (int c = 1; c < 256; ++c) {
    const uint32_t cp = zolvo::Cp866CodePoint(static_cast<uint8_t>(c));
    if (cp == 0x20 || cp == 0xA0)
      continue; // blanks
    zolvo::GlyphCell cell;
    if (!zolvo::RenderOutlineCell(faces, cp, cell)) {
      std::fprintf(stderr, "make_script_font: no glyph for byte 0x%02X (U+%04X), left blank\n", c,
                   static_cast<unsigned>(cp));
    }
    std::copy(cell.begin(), cell.end(), font.begin() + (c - 1) * kGlyphBytes);
  }
  if (!WriteFile(o.output, font)) {
    std::fprintf(stderr, "make_script_font: cannot write %s\n", o.output.c_str());
    return 1;
  }
  if (!o.sheet.empty() && !WriteSheet(o.sheet, font)) {
    std::fprintf(stderr, "make_script_font: cannot write %s\n", o.sheet.c_str());
    return 1;
  }
  return 0;
}
