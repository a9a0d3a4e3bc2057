// UTF-8 text turned into the bytes of a code page (the classic font's code
// page 866) with iconv, one character at a time, so that a character the
// code page lacks can be named by its column.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvo {

inline constexpr const char *kFontCodePage = "CP866";

// Why a line could not be converted. column counts characters from 1.
struct CodePageProblem {
  enum Kind { NotUtf8, Missing } kind = Missing;
  int column = 0;
  char32_t character = 0; // the character the code page lacks (Missing)
};

// A character written by transliteration instead of being refused.
struct CodePageMapping {
  int column = 0;
  char32_t character = 0;
  std::string replacement; // the code page's bytes written for it
};

struct CodePageText {
  std::string bytes; // the line in the code page (complete only without a problem)
  std::optional<CodePageProblem> problem;
  std::vector<CodePageMapping> mapped;
};

// The code points of a UTF-8 text; nullopt and the column of the first
// character that is not UTF-8 otherwise.
std::optional<std::u32string> DecodeUtf8(std::string_view utf8, int *badColumn = nullptr);

// Converts one line. A character the code page lacks is a problem, unless
// transliterate is set: then it is written as iconv's transliteration gives
// it (the C.UTF-8 locale's table, whatever the program's locale), and only a
// character with no transliteration at all is a problem.
CodePageText Utf8ToCodePage(std::string_view utf8, bool transliterate, const char *codePage = kFontCodePage);

// Converts text in the given code page to UTF-8 (for messages that quote
// it); bytes that do not convert come out as U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, const char *codePage = kFontCodePage);

// Text from one character set to another; nullopt when it does not convert.
std::optional<std::string> ConvertCharset(std::string_view text, const char *from, const char *to);

// "U+00E9", as messages name a character.
std::string CodePointName(char32_t c);
// The character itself in UTF-8.
std::string Utf8Of(char32_t c);

} // namespace zolvo
