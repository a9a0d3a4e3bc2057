#include "formats/decimal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zolvo {

std::string FixedDecimal(double v, int decimals) {
  char buffer[64];
#ifdef __cpp_lib_to_chars
  const char *end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals).ptr;
#else
  // The WebAssembly build's library has no floating-point to_chars; the
  // page never leaves the C locale, and printf gives the same digits.
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  const char *end = buffer + std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1);
#endif
  return std::string(buffer, static_cast<size_t>(end - buffer));
}

} // namespace zolvo
