// Turns the 125 x 125 emblem image (PBM, plain "P1" or raw "P4", 1 = ink)
// into the C++ source of EmblemBitmap: one continuous bit stream, bit
// k = 125 * r + c in byte k div 8, most significant bit first, the 7 bits
// after the last pixel zero.
//
//   zolvo_emblem_table IN.pbm OUT.cpp
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 125;
constexpr int kBytes = 1954;

struct Reader {
  std::string data;
  size_t at = 0;

  void SkipSpaceAndComments() {
    while (at < data.size()) {
      if (data[at] == '#') {
        while (at < data.size() && data[at] != '\n')
          ++at;
      } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
        ++at;
      } else {
        return;
      }
    }
  }

  bool Number(int &value) {
    SkipSpaceAndComments();
    if (at >= data.size() || !std::isdigit(static_cast<unsigned char>(data[at])))
      return false;
    value = 0;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])) && value < 100000)
      value = value * 10 + (data[at++] - '0');
    return true;
  }
};

bool ReadPixels(Reader &in, bool raw, std::vector<int> &pixels) {
  pixels.assign(kSide * kSide, 0);
  if (raw) {
    ++in.at; // the single whitespace byte after the height
    const size_t rowBytes = (kSide + 7) / 8;
    if (in.data.size() < in.at + rowBytes * kSide)
      return false;
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const unsigned char b = static_cast<unsigned char>(in.data[in.at + r * rowBytes + c / 8]);
        pixels[r * kSide + c] = (b >> (7 - c % 8)) & 1;
      }
    return true;
  }
  for (int &p : pixels) {
    in.SkipSpaceAndComments();
    if (in.at >= in.data.size() || (in.data[in.at] != '0' && in.data[in.at] != '1'))
      return false;
    p = in.data[in.at++] - '0';
  }
  return true;
}

std::array<unsigned char, kBytes> Pack(const std::vector<int> &pixels) {
  std::array<unsigned char, kBytes> table{};
  for (int k = 0; k < kSide * kSide; ++k)
    if (pixels[k])
      table[k / 8] |= static_cast<unsigned char>(0x80 >> (k % 8));
  return table;
}

std::string Source(const std::array<unsigned char, kBytes> &table, const std::string &from) {
  std::ostringstream out;
  out << "// Generated from " << from << " by zolvo_emblem_table; edit the image, not this file.\n"
      << "#include \"layout/emblem.h\"\n\nnamespace zolvo {\n\nconst EmblemTable EmblemBitmap = {";
  for (int i = 0; i < kBytes; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X,", table[i]);
    out << (i % 16 == 0 ? "\n    " : " ") << hex;
  }
  out << "\n};\n\n} // namespace zolvo\n";
  return out.str();
}

int Fail(const std::string &message) {
  std::fprintf(stderr, "zolvo_emblem_table: %s\n", message.c_str());
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3)
    return Fail("usage: zolvo_emblem_table IN.pbm OUT.cpp");
  std::ifstream file(argv[1], std::ios::binary);
  if (!file)
    return Fail(std::string("cannot open ") + argv[1]);
  Reader in{std::string(std::istreambuf_iterator<char>(file), {})};
  if (in.data.size() < 2 || in.data[0] != 'P' || (in.data[1] != '1' && in.data[1] != '4'))
    return Fail("not a PBM image (P1 or P4)");
  const bool raw = in.data[1] == '4';
  in.at = 2;
  int width = 0, height = 0;
  if (!in.Number(width) || !in.Number(height) || width != kSide || height != kSide)
    return Fail("the emblem must be 125 x 125 pixels");
  std::vector<int> pixels;
  if (!ReadPixels(in, raw, pixels))
    return Fail("the image ends early or holds something other than 0 and 1");
  std::ofstream out(argv[2], std::ios::binary);
  out << Source(Pack(pixels), "data/emblem.pbm");
  return out ? 0 : Fail(std::string("cannot write ") + argv[2]);
}
