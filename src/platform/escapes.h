// Every control sequence the program sends to a terminal, each named once.
//
// The fixed ones are compile-time byte strings that can be joined with +
// and sent from a signal handler (no allocation); the ones that carry
// numbers are appended to a string.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace zolvo {

template <std::size_t N> struct EscapeSequence {
  char text[N] = {}; // with a closing NUL
  constexpr EscapeSequence() = default;
  constexpr EscapeSequence(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      text[i] = s[i];
  }
  constexpr const char *data() const { return text; }
  constexpr std::size_t size() const { return N - 1; }
  constexpr operator std::string_view() const { return {text, N - 1}; }
};

template <std::size_t A, std::size_t B>
constexpr EscapeSequence<A + B - 1> operator+(const EscapeSequence<A> &a, const EscapeSequence<B> &b) {
  EscapeSequence<A + B - 1> joined;
  for (std::size_t i = 0; i + 1 < A; ++i)
    joined.text[i] = a.text[i];
  for (std::size_t i = 0; i < B; ++i)
    joined.text[A - 1 + i] = b.text[i];
  return joined;
}

// Colours and attributes back to normal.
inline constexpr EscapeSequence kResetAttributes{"\x1b[0m"};
inline constexpr EscapeSequence kCursorHome{"\x1b[H"};
inline constexpr EscapeSequence kEraseScreen{"\x1b[2J"};
inline constexpr EscapeSequence kEraseToLineEnd{"\x1b[K"};
inline constexpr EscapeSequence kShowCursor{"\x1b[?25h"};
inline constexpr EscapeSequence kHideCursor{"\x1b[?25l"};
inline constexpr EscapeSequence kAlternateScreenOn{"\x1b[?1049h"};
inline constexpr EscapeSequence kAlternateScreenOff{"\x1b[?1049l"};
// Mouse reports of any motion, in SGR coordinates.
inline constexpr EscapeSequence kMouseMotionOn{"\x1b[?1003h"};
inline constexpr EscapeSequence kMouseMotionOff{"\x1b[?1003l"};
inline constexpr EscapeSequence kMouseSgrOn{"\x1b[?1006h"};
inline constexpr EscapeSequence kMouseSgrOff{"\x1b[?1006l"};
// Kitty keyboard flags: disambiguate (1), report event types (2), report
// all keys as escape codes (8), so that every key has a release.
inline constexpr EscapeSequence kKittyFlagsPush{"\x1b[>11u"};
inline constexpr EscapeSequence kKittyFlagsPop{"\x1b[<u"};
// Questions whose answers come back as input: the kitty flags in force (a
// terminal without the protocol does not answer), and the primary device
// attributes (every terminal answers).
inline constexpr EscapeSequence kKittyFlagsQuery{"\x1b[?u"};
inline constexpr EscapeSequence kDeviceAttributesQuery{"\x1b[c"};

// The screen blank and the cursor at the top left, in normal colours.
inline constexpr auto kClearScreen = kResetAttributes + kCursorHome + kEraseScreen;

// A number in decimal, without a temporary string (frames hold thousands).
inline void AppendDecimal(std::string &out, int n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// A sequence with two numbers: lead, the first, middle, the second, final.
inline void AppendTwoNumbers(std::string &out, std::string_view lead, int first, std::string_view middle,
                             int second, char final) {
  out += lead;
  AppendDecimal(out, first);
  out += middle;
  AppendDecimal(out, second);
  out += final;
}

// Cursor to row, column (from 1).
inline void AppendCursorTo(std::string &out, int row, int column) {
  AppendTwoNumbers(out, "\x1b[", row, ";", column, 'H');
}

// Foreground and background from the 256-colour palette.
inline void AppendColours(std::string &out, int foreground, int background) {
  AppendTwoNumbers(out, "\x1b[38;5;", foreground, ";48;5;", background, 'm');
}

} // namespace zolvo
