/*
 * Compares what QuoteForMessage and EscapeControls return with the exact text expected. The first
 * reads its input as UTF-8, escapes controls, malformed bytes and a direction override, and cuts
 * long text to a limit. The second leaves bytes from 0x80 up alone, so it also suits text in a
 * one-byte character set.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/quote.h"

namespace zolvo {
namespace {

struct QuoteCase {
  const char *what;
  std::string text;
  std::string shown;
};

TEST(QuoteForMessage, ControlsAndBrokenBytesAreEscaped) {
  // Some literals are split after \x9b because the hex escape would otherwise take the following 2
  // as another digit. The case with a NUL passes its length, 7, or the string would end at the
  // NUL.
  const QuoteCase cases[] = {
      {"plain", "seal.png", "seal.png"},
      {"letters beyond ASCII", "печать ё.png", "печать ё.png"},
      {"terminal title and clear", "\x1b]0;PWNED\a\x1b[2J\n", "\\x1b]0;PWNED\\a\\x1b[2J\\n"},
      {"tab, CR, NUL", std::string("a\tb\rc\0d", 7), "a\\tb\\rc\\x00d"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 CSI as UTF-8",
       "a\xc2\x9b"
       "2J",
       "a\\x9b2J"},
      {"lone C1 byte",
       "a\x9b"
       "2J",
       "a\\x9b2J"},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"cut sequence at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
      {"direction override", "abc\u202egnp.exe", "abc\\u202egnp.exe"},
      {"backslash stays", "a\\b", "a\\b"},
  };
  for (const QuoteCase &c : cases)
    EXPECT_EQ(QuoteForMessage(c.text), c.shown) << c.what;
}

TEST(QuoteForMessage, ShowsAtMostTheLimitThenAnEllipsis) {
  EXPECT_EQ(QuoteForMessage(std::string(60, 'a')), std::string(60, 'a'));
  EXPECT_EQ(QuoteForMessage(std::string(61, 'a')), std::string(60, 'a') + "…");
  // Characters, not bytes: sixty Cyrillic letters are whole.
  std::string cyrillic;
  for (int i = 0; i < 70; ++i)
    cyrillic += "ж";
  std::string sixty;
  for (int i = 0; i < 60; ++i)
    sixty += "ж";
  // At 2 bytes a letter in UTF-8, a limit counted in bytes would keep only 30 of them.
  EXPECT_EQ(QuoteForMessage(cyrillic), sixty + "…");
  // An escape counts as the one character it stands for.
  EXPECT_EQ(QuoteForMessage(std::string(100, '\x1b'), 3), "\\x1b\\x1b\\x1b…");
  // A limit of 0 means no limit, so nothing is cut and no ellipsis is added.
  EXPECT_EQ(QuoteForMessage(std::string(100, 'b'), 0), std::string(100, 'b'));
  // A huge name costs only its excerpt.
  EXPECT_EQ(QuoteForMessage(std::string(16 << 20, 'x')).size(), 60 + std::string("…").size());
}

TEST(EscapeControls, OnlyC0AndDelInAnyCharacterSet) {
  // Code page 866 letters (0x80..0x9F among them) stay as they are.
  EXPECT_EQ(EscapeControls("\x8f\x9b\xe0 \x1b[2J\t\x7f"), "\x8f\x9b\xe0 \\x1b[2J\\t\\x7f");
  EXPECT_EQ(EscapeControls(std::string(3, '\0')), "\\x00\\x00\\x00");
}

} // namespace
} // namespace zolvo
