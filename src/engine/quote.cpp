/*
 * Replaces characters that could steer a terminal with visible escapes. QuoteForMessage walks the
 * text one UTF-8 sequence at a time: SequenceLength checks and decodes it, IsControl judges the
 * character, and AppendControl or AppendHex writes the escape. EscapeControls looks at single
 * bytes without decoding, so bytes from 0x80 up pass unchanged.
 */
#include "engine/quote.h"

#include <cstdint>

namespace zolvo {
namespace {

// The length of the UTF-8 sequence that starts at text[at], or 0 when no
// well-formed one does (overlong forms, surrogates and values past U+10FFFF
// are not UTF-8).
std::size_t SequenceLength(std::string_view text, std::size_t at, char32_t &c) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[at + i]); };
  const uint8_t b = byte(0);
  std::size_t n = 0;
  if (b < 0x80) {
    c = b;
    return 1;
  }
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so leaving them out here spares
  // two-byte sequences the range check below.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  if (at + n > text.size())
    return 0;
  // Each continuation byte adds six bits: E2 80 AE goes 0x2, 0x80, 0x202E.
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    c = c << 6 | (byte(i) & 0x3F);
  }
  if ((n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)))
    return 0;
  return n;
}

void AppendHex(std::string &out, uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[value >> 4 & 0xF];
  out += kDigits[value & 0xF];
}

void AppendControl(std::string &out, char32_t c) {
  switch (c) {
  case '\t':
    out += "\\t";
    return;
  case '\n':
    out += "\\n";
    return;
  case '\r':
    out += "\\r";
    return;
  case '\a':
    out += "\\a";
    return;
  case '\b':
    out += "\\b";
    return;
  case '\f':
    out += "\\f";
    return;
  case '\v':
    out += "\\v";
    return;
  default:
    break;
  }
  if (c < 0x100) {
    AppendHex(out, static_cast<uint32_t>(c));
    return;
  }
  // Four digits are enough: the highest character IsControl accepts is U+2069.
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += kDigits[c >> shift & 0xF];
}

// Controls, and the marks that turn the direction of what follows (a name
// could otherwise show itself reversed, or reverse the rest of the line).
bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string EscapeControls(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (const char byte : message) {
    const auto c = static_cast<uint8_t>(byte);
    if (c < 0x20 || c == 0x7F)
      AppendControl(out, c);
    else
      out += byte;
  }
  return out;
}

std::string QuoteForMessage(std::string_view text, std::size_t limit) {
  std::string out;
  out.reserve(text.size() < 256 ? text.size() : 256);
  std::size_t shown = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Tested before the next character is taken, so a text of exactly limit characters ends the
    // loop without the ellipsis.
    if (limit != 0 && shown == limit) {
      out += "…";
      break;
    }
    char32_t c = 0;
    const std::size_t n = SequenceLength(text, at, c);
    // A malformed sequence costs one byte, and decoding resumes at the next: C3 41 becomes \xc3A.
    if (n == 0) {
      AppendHex(out, static_cast<uint8_t>(text[at]));
      ++at;
    } else {
      if (IsControl(c))
        AppendControl(out, c);
      else
        out.append(text.substr(at, n));
      at += n;
    }
    ++shown;
  }
  return out;
}

} // namespace zolvo
