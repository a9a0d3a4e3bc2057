// Code page 866 text inside the program.
//
// Messages are written in the source as UTF-8 and turned into code page 866
// bytes at compile time with the _cp866 literal:
//
//   Write(console, "Рисуются рамки..."_cp866);
//
// Only ASCII, the Russian alphabet and the lines ═ ─ occur in messages; any other character
// is a compile-time error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zolvo {

template <std::size_t N> struct Utf8Literal {
  char bytes[N];
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      bytes[i] = s[i];
  }
};

// The code page 866 byte of one Unicode code point, or -1 when the code page
// holds no such letter among those messages use.
constexpr int Cp866FromCodePoint(unsigned cp) {
  if (cp < 0x80)
    return static_cast<int>(cp);
  if (cp >= 0x410 && cp <= 0x42F)
    return static_cast<int>(0x80 + (cp - 0x410)); // А..Я
  if (cp >= 0x430 && cp <= 0x43F)
    return static_cast<int>(0xA0 + (cp - 0x430)); // а..п
  if (cp >= 0x440 && cp <= 0x44F)
    return static_cast<int>(0xE0 + (cp - 0x440)); // р..я
  if (cp == 0x401)
    return 0xF0; // Ё
  if (cp == 0x451)
    return 0xF1; // ё
  if (cp == 0x2550)
    return 0xCD; // ═
  if (cp == 0x2500)
    return 0xC4; // ─
  return -1;
}

// UTF-8 text (a file name, a typed line) in code page 866: each character
// the code page holds becomes its byte; any other character, a control
// character and a byte that is not UTF-8 become '?'.
inline std::string Cp866FromUtf8(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned c = static_cast<unsigned char>(utf8[i]);
    const int extra = c < 0x80             ? 0
                      : (c & 0xE0) == 0xC0 ? 1
                      : (c & 0xF0) == 0xE0 ? 2
                      : (c & 0xF8) == 0xF0 ? 3
                                           : -1;
    unsigned cp = extra > 0 ? c & (0x3Fu >> extra) : c;
    bool whole = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
    for (int k = 1; whole && k <= extra; ++k) {
      const unsigned next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!whole) {
      out += '?';
      ++i;
      continue;
    }
    const int b = cp < 0x20 || cp == 0x7F ? -1 : Cp866FromCodePoint(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The code point of a code page 866 letter (А..я, Ё, ё), 0 for any other
// byte.
constexpr unsigned Cp866LetterCodePoint(int b) {
  if (b >= 0x80 && b <= 0xAF)
    return 0x410 + static_cast<unsigned>(b - 0x80);
  if (b >= 0xE0 && b <= 0xEF)
    return 0x440 + static_cast<unsigned>(b - 0xE0);
  if (b == 0xF0)
    return 0x401;
  if (b == 0xF1)
    return 0x451;
  return 0;
}

template <std::size_t N> struct Cp866Text {
  char bytes[N] = {};
  std::size_t size = 0;
};

template <std::size_t N> constexpr Cp866Text<N> Utf8ToCp866(const char (&s)[N]) {
  Cp866Text<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {
    unsigned c = static_cast<unsigned char>(s[i]);
    unsigned cp = 0;
    if (c < 0x80) {
      cp = c;
      i += 1;
    } else if ((c & 0xE0) == 0xC0 && i + 2 < N) {
      cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
      i += 2;
    } else if ((c & 0xF0) == 0xE0 && i + 3 < N) {
      cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3F);
      i += 3;
    } else {
      throw "message holds a character outside code page 866";
    }
    int b = Cp866FromCodePoint(cp);
    if (b < 0)
      throw "message holds a character outside code page 866";
    out.bytes[out.size++] = static_cast<char>(b);
  }
  return out;
}

template <Utf8Literal L> struct Cp866Storage { static constexpr auto text = Utf8ToCp866(L.bytes); };

template <Utf8Literal L>
inline constexpr std::string_view kCp866View{Cp866Storage<L>::text.bytes, Cp866Storage<L>::text.size};

// Returned through a variable: clang 14 fails on a std::string built straight
// from the call of a literal operator with a class-type template argument.
template <Utf8Literal L> constexpr const std::string_view &operator""_cp866() { return kCp866View<L>; }

} // namespace zolvo
