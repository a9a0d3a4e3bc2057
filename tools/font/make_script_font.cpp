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

#include "lettering/outline_font.h"

namespace {

using zolvo::kGlyphBytes;
using zolvo::kGlyphColumns;
using zolvo::kGlyphRowBytes;
using zolvo::kGlyphRows;
constexpr int kCellWidth = kGlyphColumns;
constexpr int kCellHeight = kGlyphRows;
constexpr int kRowBytes = kGlyphRowBytes;

// The character the PC shows for each byte value of code page 866 (0 for
// byte 0, which has no glyph).
constexpr std::array<uint32_t, 256> kCp866 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x0410, 0x0411,
    0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438,
    0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449,
    0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E,
    0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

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
    const uint32_t cp = kCp866[c];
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
