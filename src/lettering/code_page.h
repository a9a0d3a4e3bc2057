// Code page 866: the character the PC shows for each byte value, the
// characters the classic glyph font holds at those byte values.
#pragma once

#include <cstdint>

namespace zolvo {

// The Unicode code point of byte b (0 for byte 0, which has no glyph).
char32_t Cp866CodePoint(uint8_t b);

} // namespace zolvo
