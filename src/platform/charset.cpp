/*
 * Builds a table with the output form of each of the 256 code page 866 bytes, so that converting
 * text later is a plain lookup for each byte. OpenOutputCharset has to fill the table before
 * AppendInCharset reads it. iconv is needed only while the table is built, and a byte without a
 * usable form becomes "?".
 */
#include "platform/charset.h"

#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

namespace zolvo {
namespace {

// How the PC shows the bytes 0x00..0x1F and 0x7F; a terminal must never get
// them as control characters.
const char *const kControlGlyphs[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                        "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                        "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
const char *const kDeleteGlyph = "⌂";

bool IsUtf8(const char *charset) {
  return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

bool IsCp866(const char *charset) {
  return strcasecmp(charset, "CP866") == 0 || strcasecmp(charset, "IBM866") == 0 ||
         strcasecmp(charset, "866") == 0 || strcasecmp(charset, "CSIBM866") == 0;
}

std::string LocaleCharset() {
  const char *old = std::setlocale(LC_CTYPE, nullptr);
  // Copied because the next setlocale call may overwrite the string it returned.
  std::string saved = old ? old : "C";
  // The empty name selects the locale set in the environment; the program's own LC_CTYPE is put
  // back once the codeset is read.
  std::setlocale(LC_CTYPE, "");
  std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || strcasecmp(codeset.c_str(), "ASCII") == 0)
    return "UTF-8";
  return codeset;
}

void SetGlyph(OutputCharset &c, int byte, const char *text, size_t size) {
  // An entry has room for 4 bytes, the longest UTF-8 character; a longer form from another
  // character set becomes "?".
  if (size > sizeof c.glyphs[0])
    size = 1, text = "?";
  std::memcpy(c.glyphs[byte], text, size);
  c.glyphLength[byte] = static_cast<uint8_t>(size);
}

} // namespace

void OpenOutputCharset(OutputCharset &c, const char *name) {
  const std::string charset = name ? name : LocaleCharset();
  const bool raw = IsCp866(charset.c_str());
  // The value -1 stands both for raw output, which needs no converter, and for a character set
  // iconv does not know, where bytes from 0x80 up become "?".
  iconv_t cd = raw ? reinterpret_cast<iconv_t>(-1) : iconv_open(charset.c_str(), "CP866");
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20 || b == 0x7F) {
      const char *g = b == 0x7F ? kDeleteGlyph : kControlGlyphs[b];
      if (IsUtf8(charset.c_str()))
        SetGlyph(c, b, g, std::strlen(g));
      else
        SetGlyph(c, b, b == 0 ? " " : "?", 1);
      continue;
    }
    char in = static_cast<char>(b);
    if (raw || b < 0x80) {
      SetGlyph(c, b, &in, 1);
      continue;
    }
    char out[8];
    char *ip = &in, *op = out;
    size_t il = 1, ol = sizeof out;
    // iconv lowers ol by the bytes it writes: 0x80 (А) in UTF-8 leaves 6 of 8, so the glyph is 2
    // bytes long.
    if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1))
      SetGlyph(c, b, out, sizeof out - ol);
    else
      SetGlyph(c, b, "?", 1);
  }
  if (cd != reinterpret_cast<iconv_t>(-1))
    iconv_close(cd);
}

bool LocaleIsUtf8() { return IsUtf8(LocaleCharset().c_str()); }

void AppendInCharset(const OutputCharset &charset, std::string_view cp866, std::string &out) {
  for (char ch : cp866) {
    const uint8_t b = static_cast<uint8_t>(ch);
    out.append(charset.glyphs[b], charset.glyphLength[b]);
  }
}

} // namespace zolvo
