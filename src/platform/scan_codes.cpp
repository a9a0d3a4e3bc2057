#include "platform/scan_codes.h"

#include <iterator>
#include <string_view>

namespace zolvo {
namespace {

// Set-1 make codes of the main block, by key position, for the US letters
// and for the Russian letters on the same keys.
constexpr std::string_view kLatinKeys = "qwertyuiop[]asdfghjkl;'`zxcvbnm,./";
constexpr uint8_t kLatinCodes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                                   0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
                                   0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
// й ц у к е н г ш щ з х ъ ф ы в а п р о л д ж э ё я ч с м и т ь б ю, on the
// keys of kLatinKeys in the same order.
constexpr uint32_t kRussianKeys[] = {0x439, 0x446, 0x443, 0x43A, 0x435, 0x43D, 0x433, 0x448, 0x449,
                                     0x437, 0x445, 0x44A, 0x444, 0x44B, 0x432, 0x430, 0x43F, 0x440,
                                     0x43E, 0x43B, 0x434, 0x436, 0x44D, 0x451, 0x44F, 0x447, 0x441,
                                     0x43C, 0x438, 0x442, 0x44C, 0x431, 0x44E};

uint32_t LowerCase(uint32_t c) {
  if (c >= 'A' && c <= 'Z')
    return c + 32;
  if (c >= 0x410 && c <= 0x42F)
    return c + 0x20;
  if (c == 0x401)
    return 0x451;
  return c;
}

} // namespace

uint8_t MakeCodeOfCharacter(uint32_t codePoint) {
  const uint32_t c = LowerCase(codePoint);
  if (c >= '1' && c <= '9')
    return static_cast<uint8_t>(0x02 + (c - '1'));
  if (c == '0')
    return 0x0B;
  if (c == ' ')
    return 0x39;
  if (c == '\r' || c == '\n')
    return kKeyEnter;
  if (c == 0x7F || c == 0x08)
    return kKeyBackspace;
  if (c == '\t')
    return 0x0F;
  if (c == '-')
    return 0x0C;
  if (c == '=')
    return 0x0D;
  if (c == '\\')
    return 0x2B;
  if (c < 0x80) {
    size_t i = kLatinKeys.find(static_cast<char>(c));
    return i == std::string_view::npos ? 0 : kLatinCodes[i];
  }
  for (size_t i = 0; i < std::size(kRussianKeys); ++i) {
    if (kRussianKeys[i] == c)
      return kLatinCodes[i];
  }
  return 0;
}

} // namespace zolvo
