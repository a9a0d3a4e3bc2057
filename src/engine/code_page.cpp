#include "engine/code_page.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <locale.h>

namespace zolvo {
namespace {

// An iconv descriptor closed with its scope.
struct Converter {
  iconv_t cd;
  Converter(const char *to, const char *from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok())
      iconv_close(cd);
  }
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in; false (and the state reset) when iconv stops short,
  // or, when exact, when it wrote a character in a nonreversible way (musl,
  // the WebAssembly build's C library, puts "*" for a character the code
  // page lacks and counts it, where glibc stops).
  bool Convert(std::string_view in, std::string &out, bool exact = false) {
    out.clear();
    char *src = const_cast<char *>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
      char *dst = buffer;
      size_t dstLeft = sizeof buffer;
      const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      const bool failed = r == static_cast<size_t>(-1) ? errno != E2BIG : exact && r > 0;
      if (failed) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return false;
      }
    }
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return true;
  }
};

std::string Utf32Of(char32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

// The locale whose transliteration table iconv uses, for the time of one
// conversion: C.UTF-8 has the full table, the plain C locale almost none.
struct TransliterationLocale {
  locale_t wanted = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  locale_t previous = static_cast<locale_t>(nullptr);
  TransliterationLocale() {
    if (wanted)
      previous = uselocale(wanted);
  }
  ~TransliterationLocale() {
    if (wanted) {
      uselocale(previous);
      freelocale(wanted);
    }
  }
  TransliterationLocale(const TransliterationLocale &) = delete;
  TransliterationLocale &operator=(const TransliterationLocale &) = delete;
};

} // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view utf8, int *badColumn) {
  Converter cd("UTF-32LE", "UTF-8");
  std::u32string out;
  if (!cd.ok())
    return std::nullopt;
  char *src = const_cast<char *>(utf8.data());
  size_t srcLeft = utf8.size();
  while (srcLeft > 0) {
    char buffer[256];
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd.cd, &src, &srcLeft, &dst, &dstLeft);
    const size_t produced = static_cast<size_t>(dst - buffer) / 4;
    for (size_t i = 0; i < produced; ++i) {
      const auto *b = reinterpret_cast<const unsigned char *>(buffer + 4 * i);
      out.push_back(static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24));
    }
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      if (badColumn)
        *badColumn = static_cast<int>(out.size()) + 1;
      return std::nullopt;
    }
  }
  return out;
}

CodePageText Utf8ToCodePage(std::string_view utf8, bool transliterate, const char *codePage) {
  CodePageText result;
  int badColumn = 0;
  const std::optional<std::u32string> text = DecodeUtf8(utf8, &badColumn);
  if (!text) {
    result.problem = CodePageProblem{CodePageProblem::NotUtf8, badColumn, 0};
    return result;
  }
  Converter strict(codePage, "UTF-32LE");
  const std::string translitName = std::string(codePage) + "//TRANSLIT";
  Converter loose(translitName.c_str(), "UTF-32LE");
  std::string piece;
  for (size_t i = 0; i < text->size(); ++i) {
    const char32_t c = (*text)[i];
    const int column = static_cast<int>(i) + 1;
    if (strict.ok() && strict.Convert(Utf32Of(c), piece, true)) {
      result.bytes += piece;
      continue;
    }
    bool mapped = false;
    if (transliterate && loose.ok()) {
      TransliterationLocale locale;
      // iconv writes "?" for a character it has no transliteration for.
      mapped = loose.Convert(Utf32Of(c), piece) && !piece.empty() && piece != "?";
    }
    if (!mapped) {
      result.problem = CodePageProblem{CodePageProblem::Missing, column, c};
      return result;
    }
    result.bytes += piece;
    result.mapped.push_back({column, c, piece});
  }
  return result;
}

std::string CodePageToUtf8(std::string_view bytes, const char *codePage) {
  Converter cd("UTF-8", codePage);
  std::string out, piece;
  for (char b : bytes) {
    if (cd.ok() && cd.Convert(std::string_view(&b, 1), piece))
      out += piece;
    else
      out += "\xEF\xBF\xBD";
  }
  return out;
}

std::optional<std::string> ConvertCharset(std::string_view text, const char *from, const char *to) {
  Converter cd(to, from);
  std::string out;
  if (!cd.ok() || !cd.Convert(text, out))
    return std::nullopt;
  return out;
}

std::string CodePointName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

std::string Utf8Of(char32_t c) {
  Converter cd("UTF-8", "UTF-32LE");
  std::string out;
  if (!cd.ok() || !cd.Convert(Utf32Of(c), out))
    return "\xEF\xBF\xBD";
  return out;
}

} // namespace zolvo
