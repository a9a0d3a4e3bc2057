/*
 * Turns the text of a seal, from a file's bytes and from command-line options, into characters
 * grouped as clockwise, counter-clockwise and centre. SplitTextLines cuts the bytes into lines,
 * ReadTextGroups deals them out by their count lines, and AddOptionLines appends the option texts
 * behind them. The result then goes either through ConvertSealLines, which yields codes of the
 * font's code page, or through DecodeSealLines, which yields Unicode code points that
 * CharactersWithoutGlyph can test. Lines carry their source place along, so that messages can name
 * it. A failure comes back as a TextOutcome with an exit code and a message, and the output
 * argument may then be partly filled.
 */
#include "cli/modern_text.h"

#include <cctype>
#include <cstdlib>
#include <utf8proc.h>

#include "engine/code_page.h"
#include "engine/quote.h"
#include "engine/seal_text.h"
#include "lettering/code_page.h"
#include "spec/messages.h"

namespace zolvo {
namespace {

// Success is written as a plain {} in this file, so a default TextOutcome has to mean ok.
TextOutcome Failure(int code, std::string error) { return {false, code, std::move(error)}; }

// "seal.txt:3:5" for a file, "--line 2, column 5" for an option.
std::string Position(const SourcedLine &line, int column) {
  if (line.inFile)
    return line.where + ":" + std::to_string(column);
  return Format(Tr("%s, column %d"), line.where.c_str(), column);
}

// A count line: leading blanks, an optional sign, then decimal digits or "$"
// and hexadecimal digits, and blanks after them; false for anything else.
bool CountValue(const std::string &text, long &value) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
    ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
    --end;
  const std::string number = text.substr(begin, end - begin);
  // Index of the first character after the sign: 1 for "-5", 0 for "5". For "+$A" the "$" then
  // moves it on to 2, and the loop below checks "A" as a hexadecimal digit.
  size_t digits = number.empty() ? 0 : (number[0] == '+' || number[0] == '-');
  const bool hex = digits < number.size() && number[digits] == '$';
  digits += hex;
  // A blank line, a lone sign and a lone "$" end here, since no digit follows.
  if (digits >= number.size())
    return false;
  for (size_t i = digits; i < number.size(); ++i)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(number[i]))
              : std::isdigit(static_cast<unsigned char>(number[i]))))
      return false;
  // Nine digits at most, counted with leading zeros: "0000000003" is refused although its value is
  // small. In decimal this keeps the value below 1,000,000,000, which fits a 32-bit long.
  if (number.size() - digits > 9)
    return false;
  value = ParseWholeNumber(number);
  return true;
}

} // namespace

const char *TextGroupName(int group) {
  switch (group) {
  case kClockwise:
    return Tr("clockwise");
  case kCounterClockwise:
    return Tr("counter-clockwise");
  // Takes in kCentre and also any value that is no group, so the result is never null.
  default:
    return Tr("centre");
  }
}

// CR and CR LF end a line in both encodings, a lone LF just in UTF-8; in code page 866 it stays in
// the line as a byte. "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives just "a", because a
// final line end opens no further line.
std::vector<std::string> SplitTextLines(std::span<const uint8_t> bytes, TextEncoding encoding) {
  std::vector<std::string> lines;
  size_t i = 0;
  // The UTF-8 byte order mark is skipped, as it would otherwise stand before the first count and
  // make it unreadable as a number.
  if (encoding == TextEncoding::Utf8 && bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB &&
      bytes[2] == 0xBF)
    i = 3;
  std::string line;
  bool open = false; // a line has begun that no line end has closed
  for (; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    // In a code page 866 file the byte 0x1A marks the end of the text, as in DOS. What follows is
    // dropped, but a line begun before it is still kept below.
    if (encoding == TextEncoding::Cp866 && b == 0x1A)
      break;
    const bool lf = b == '\n' && encoding == TextEncoding::Utf8;
    if (b == '\r' || lf) {
      if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
        ++i;
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    line += static_cast<char>(b);
    open = true;
  }
  if (open)
    lines.push_back(line);
  return lines;
}

// The file holds, for each group in turn, a count line and then that many text lines. "2", "A",
// "B", "", "1", "C" gives two clockwise lines, no counter-clockwise one and "C" in the centre.
// Groups the file does not reach stay empty, and lines after the last group are ignored.
TextOutcome ReadTextGroups(const std::vector<std::string> &fileLines, TextEncoding encoding,
                           const std::string &fileName, SealLines &lines, bool showContent) {
  size_t at = 0;
  for (int group = kClockwise; group <= kCentre; ++group) {
    if (at >= fileLines.size())
      break;
    const std::string &countLine = fileLines[at++];
    // The increment above has already moved the index on, so it now equals the number of the count
    // line counted from 1.
    const std::string where = fileName + ":" + std::to_string(at);
    long count = 0;
    if (!CountValue(countLine, count)) {
      // A blank count line stands for a count of zero; the next group's count is read from the
      // line after it.
      if (countLine.find_first_not_of(" \t") == std::string::npos)
        continue;
      // Without showContent the message leaves the line itself out, so that nothing of the file's
      // content is repeated in it.
      if (!showContent)
        return Failure(
            kExitDataError,
            Format(Tr("%s: not a seal text: the count of %s lines must be a whole number from 0 to 5"),
                   where.c_str(), TextGroupName(group)));
      return Failure(
          kExitDataError,
          Format(Tr("%s: the count of %s lines must be a whole number from 0 to 5, not '%s'"), where.c_str(),
                 TextGroupName(group),
                 QuoteForMessage(encoding == TextEncoding::Cp866 ? CodePageToUtf8(countLine) : countLine)
                     .c_str()));
    }
    // A signed number passes CountValue, so "-1" is refused here with its value named rather than
    // as something that is no number.
    if (count < 0 || count > kMaxGroupLines)
      return Failure(kExitDataError, Format(Tr("%s: %ld %s lines; a group holds at most %d"), where.c_str(),
                                            count, TextGroupName(group), kMaxGroupLines));
    for (long i = 0; i < count; ++i) {
      SourcedLine line;
      line.inFile = true;
      line.codePage = encoding == TextEncoding::Cp866;
      line.where = fileName + ":" + std::to_string(at + 1);
      // A file that ends early gives empty lines.
      if (at < fileLines.size())
        line.bytes = fileLines[at];
      // Moves on even past the end of the file, so that empty lines made up there still get rising
      // line numbers; the check at the top of the outer loop then ends the reading.
      ++at;
      lines[group].push_back(std::move(line));
    }
  }
  return {};
}

// Has to run after ReadTextGroups: what a group already holds is taken as coming from the file,
// and the option lines follow it.
TextOutcome AddOptionLines(const ModernOptions &options, SealLines &lines) {
  // Both arrays are indexed by group number, so their order must match the order of the group
  // constants.
  const std::vector<std::string> *given[3] = {&options.clockwise, &options.counterClockwise, &options.centre};
  const char *names[3] = {"--line", "--ccw-line", "--centre-line"};
  for (int group = kClockwise; group <= kCentre; ++group) {
    const size_t fromFile = lines[group].size();
    // Tested before anything is added to this group, though groups handled earlier have already
    // received their lines.
    if (fromFile + given[group]->size() > static_cast<size_t>(kMaxGroupLines))
      return Failure(
          kExitDataError,
          Format(Tr("%s: the %s group would hold %zu lines (%zu from the file, %zu from %s); at most %d "
                    "fit"),
                 options.inputFile ? QuoteFileName(*options.inputFile).c_str() : names[group],
                 TextGroupName(group), fromFile + given[group]->size(), fromFile, given[group]->size(),
                 names[group], kMaxGroupLines));
    int n = 0;
    for (const std::string &text : *given[group]) {
      SourcedLine line;
      line.bytes = text;
      line.where = std::string(names[group]) + " " + std::to_string(++n);
      lines[group].push_back(std::move(line));
    }
  }
  return {};
}

namespace {

// A NUL would end the line wherever it is taken as a C string: a line that
// holds one is refused, never cut there.
TextOutcome RefuseNul(const SourcedLine &line, const std::string &bytes) {
  const size_t nul = bytes.find('\0');
  if (nul == std::string::npos)
    return {};
  // In UTF-8 the bytes of the form 10xxxxxx continue a character and do not count. For C3 A9 00,
  // an é and then the NUL, C3 raises the column to 2 and A9 leaves it, so the NUL is reported at
  // column 2. In a code page each byte is one character.
  int column = 1; // characters, not bytes
  for (size_t i = 0; i < nul; ++i)
    if (line.codePage || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80)
      ++column;
  return Failure(kExitDataError, Format(Tr("%s: a NUL character (U+0000); a seal's text cannot hold one"),
                                        Position(line, column).c_str()));
}

// A letter and the combining marks after it as the one character Unicode
// composes them to (E and U+0301 as É, и and U+0306 as й), so that an
// accent stands on its letter rather than in a place of its own: the text
// in Unicode's composed form (NFC). Text that is not UTF-8 stays as it is,
// for the reader to refuse.
void Compose(std::string &utf8) {
  utf8proc_uint8_t *composed = nullptr;
  const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t *>(utf8.data()),
                                          static_cast<utf8proc_ssize_t>(utf8.size()), &composed,
                                          static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // A negative result is an error code, and the text is then left untouched. On success the buffer
  // was allocated by utf8proc and belongs to the caller, hence the free below, which does nothing
  // for a null pointer.
  if (n >= 0)
    utf8.assign(reinterpret_cast<const char *>(composed), static_cast<size_t>(n));
  std::free(composed);
}

TextOutcome LineAsUtf8Unchecked(const SourcedLine &line, const std::string &localeCharset, std::string &utf8);

// A line given as an option is in the locale's character set, a line of a
// file in UTF-8: the line as UTF-8 in its composed form, or the failure.
TextOutcome LineAsUtf8(const SourcedLine &line, const std::string &localeCharset, std::string &utf8) {
  // The NUL check comes first, on the bytes as given, before the conversion passes them on.
  // Composing comes last because it needs UTF-8; columns reported later therefore count composed
  // characters.
  if (TextOutcome nul = RefuseNul(line, line.bytes); !nul.ok)
    return nul;
  TextOutcome converted = LineAsUtf8Unchecked(line, localeCharset, utf8);
  if (converted.ok)
    Compose(utf8);
  return converted;
}

TextOutcome LineAsUtf8Unchecked(const SourcedLine &line, const std::string &localeCharset,
                                std::string &utf8) {
  // ANSI_X3.4-1968 is the name glibc gives the character set of the plain C locale. Option text is
  // taken as UTF-8 there too, as it is when no character set is known, rather than refused for its
  // first accent.
  const bool localeUtf8 = localeCharset.empty() || localeCharset == "UTF-8" || localeCharset == "utf8" ||
                          localeCharset == "ANSI_X3.4-1968";
  utf8 = line.bytes;
  // The bytes are passed on unchecked here; the callers find invalid UTF-8 when they decode the
  // line.
  if (line.inFile || localeUtf8)
    return {};
  std::optional<std::string> converted = ConvertCharset(line.bytes, localeCharset.c_str(), "UTF-8");
  if (!converted)
    return Failure(kExitDataError, Format(Tr("%s: not text in the locale's character set %s"),
                                          line.where.c_str(), localeCharset.c_str()));
  utf8 = *converted;
  return {};
}

// A line longer than a glyph line holds.
TextOutcome TooLong(const SourcedLine &line, size_t length) {
  return Failure(kExitDataError, Format(Tr("%s: %zu characters; a line holds at most %d"), line.where.c_str(),
                                        length, kMaxLineLength));
}

// The note on a character transliterated.
std::string MappedNote(const SourcedLine &line, const CodePageMapping &m) {
  return Format(Tr("%s: '%s' (%s) written as '%s'"), Position(line, m.column).c_str(),
                QuoteForMessage(Utf8Of(m.character)).c_str(), CodePointName(m.character).c_str(),
                CodePageToUtf8(m.replacement).c_str());
}

// A line with characters the code page lacks, each such character as
// code 0, which has no glyph: it keeps its place and is drawn blank. Notes
// in the order of the line: a warning for each, and the note for each
// character transliterated; the characters lacking also in missing.
CodePageText BlankMissing(const std::string &utf8, bool transliterate, const SourcedLine &line,
                          std::vector<std::string> &notes, std::vector<PlacedCharacter> *missing) {
  CodePageText out;
  int column = 0;
  for (const char32_t c : DecodeUtf8(utf8).value_or(std::u32string{})) {
    ++column;
    // Converting one character at a time ties each problem to its own column and lets the rest of
    // the line go on.
    const CodePageText one = Utf8ToCodePage(Utf8Of(c), transliterate);
    if (one.problem) {
      out.bytes.push_back('\0');
      if (missing)
        missing->push_back({Position(line, column), c});
      notes.push_back(Format(Tr("warning: %s: '%s' (%s): not in the font, drawn blank"),
                             Position(line, column).c_str(), QuoteForMessage(Utf8Of(c)).c_str(),
                             CodePointName(c).c_str()));
      continue;
    }
    out.bytes += one.bytes;
    for (CodePageMapping m : one.mapped) {
      // The mapping was made from a text of one character, so its column has to be replaced by the
      // place in the whole line.
      m.column = column;
      notes.push_back(MappedNote(line, m));
    }
  }
  // The result has neither problem nor mappings set: the caller's check for a problem passes, and
  // the transliteration notes made here are not added a second time.
  return out;
}

} // namespace

// Each line adds one entry to its group, holding font code page codes rather than Unicode values.
// Characters without a code are collected over all lines, while other failures return at the first
// line that has one.
TextOutcome ConvertSealLines(const SealLines &lines, bool transliterate, bool allowMissing,
                             const std::string &localeCharset, FontText &text) {
  std::vector<PlacedCharacter> missing;
  for (int group = kClockwise; group <= kCentre; ++group) {
    for (const SourcedLine &line : lines[group]) {
      std::string bytes;
      if (line.codePage) {
        if (TextOutcome nul = RefuseNul(line, line.bytes); !nul.ok)
          return nul;
        bytes = line.bytes;
      } else {
        std::string utf8;
        if (TextOutcome asUtf8 = LineAsUtf8(line, localeCharset, utf8); !asUtf8.ok)
          return asUtf8;
        int bad = 0;
        // Decoding comes first just to find the column of malformed input; the decoded text is not
        // kept.
        if (!DecodeUtf8(utf8, &bad))
          return Failure(kExitDataError,
                         Format(Tr("%s: not UTF-8 text (--encoding cp866 reads a classic file)"),
                                Position(line, bad).c_str()));
        CodePageText converted = Utf8ToCodePage(utf8, transliterate);
        if (converted.problem && converted.problem->kind == CodePageProblem::Missing) {
          // Every character the code page lacks is told: blank with
          // allowMissing, else gathered for the one error below.
          std::vector<std::string> notes;
          converted = BlankMissing(utf8, transliterate, line, notes, &missing);
          if (allowMissing)
            text.notes.insert(text.notes.end(), notes.begin(), notes.end());
        }
        // Missing characters have been dealt with above, so a problem still set here is of another
        // kind.
        if (converted.problem) {
          const CodePageProblem &p = *converted.problem;
          return Failure(kExitDataError,
                         Format(Tr("%s: not UTF-8 text (--encoding cp866 reads a classic file)"),
                                Position(line, p.column).c_str()));
        }
        for (const CodePageMapping &m : converted.mapped)
          text.notes.push_back(MappedNote(line, m));
        bytes = converted.bytes;
      }
      // Measured after transliteration, so a line can become too long through letters written as
      // several.
      if (bytes.size() > static_cast<size_t>(kMaxLineLength))
        return TooLong(line, bytes.size());
      std::u32string characters;
      // Through unsigned char, since a signed char would turn code 0x80 into 0xFFFFFF80.
      for (char b : bytes)
        characters.push_back(static_cast<unsigned char>(b));
      text.groups[group].push_back(std::move(characters));
    }
  }
  if (!missing.empty() && !allowMissing) {
    // The number picks the singular or plural wording; the message itself prints just the list.
    const unsigned long n = missing.size();
    return Failure(kExitDataError,
                   Format(transliterate
                              ? TrN("the font has no %s, nor letters to write it as; --allow-missing "
                                    "draws it blank",
                                    "the font has no %s, nor letters to write them as; "
                                    "--allow-missing draws them blank",
                                    n)
                              : Tr("the font has no %s; --translit writes the nearest letters it has"),
                          CharacterList(missing).c_str()));
  }
  return {};
}

// Unlike ConvertSealLines this keeps Unicode code points, and does not ask whether the font has
// them. Lines in code page 866 are mapped byte by byte to the same kind of value.
TextOutcome DecodeSealLines(const SealLines &lines, const std::string &localeCharset, FontText &text) {
  for (int group = kClockwise; group <= kCentre; ++group) {
    for (const SourcedLine &line : lines[group]) {
      std::u32string characters;
      if (line.codePage) {
        if (TextOutcome nul = RefuseNul(line, line.bytes); !nul.ok)
          return nul;
        for (char b : line.bytes)
          characters.push_back(Cp866CodePoint(static_cast<uint8_t>(b)));
      } else {
        std::string utf8;
        if (TextOutcome asUtf8 = LineAsUtf8(line, localeCharset, utf8); !asUtf8.ok)
          return asUtf8;
        int bad = 0;
        std::optional<std::u32string> decoded = DecodeUtf8(utf8, &bad);
        if (!decoded)
          return Failure(kExitDataError,
                         Format(Tr("%s: not UTF-8 text (--encoding cp866 reads a classic file)"),
                                Position(line, bad).c_str()));
        characters = std::move(*decoded);
      }
      // Counts characters, not bytes: a Cyrillic letter takes two bytes in UTF-8 but one place
      // here.
      if (characters.size() > static_cast<size_t>(kMaxLineLength))
        return TooLong(line, characters.size());
      text.groups[group].push_back(std::move(characters));
    }
  }
  return {};
}

std::string PlaceThenCharacter(const PlacedCharacter &p) {
  return Format("%s: '%s' (%s)", p.place.c_str(), QuoteForMessage(Utf8Of(p.c)).c_str(),
                CodePointName(p.c).c_str());
}

std::string CharacterThenPlace(const PlacedCharacter &p) {
  return Format(Tr("'%s' (%s, %s)"), QuoteForMessage(Utf8Of(p.c)).c_str(), CodePointName(p.c).c_str(),
                p.place.c_str());
}

// Repeated characters are listed again with their own places; an empty input gives an empty
// string.
std::string CharacterList(const std::vector<PlacedCharacter> &characters) {
  std::string list;
  for (const PlacedCharacter &p : characters)
    list += (list.empty() ? "" : ", ") + CharacterThenPlace(p);
  return list;
}

// Entry i of a text group is paired with source line i for its position, so text must come from
// these same lines and have started out empty.
std::vector<PlacedCharacter> CharactersWithoutGlyph(const SealLines &lines, const FontText &text,
                                                    bool glyphStar,
                                                    const std::function<bool(char32_t)> &hasGlyph) {
  std::vector<PlacedCharacter> found;
  for (int group = kClockwise; group <= kCentre; ++group)
    for (size_t i = 0; i < text.groups[group].size() && i < lines[group].size(); ++i) {
      const std::u32string &characters = text.groups[group][i];
      for (size_t column = 0; column < characters.size(); ++column) {
        const char32_t c = characters[column];
        // Spaces and no-break spaces are never reported, nor is a star outside the centre unless
        // glyphStar is set. The values are Unicode ones: in code page 866 the code 0xA0 is a
        // Cyrillic letter, so text from DecodeSealLines fits here and code page codes do not.
        if (c == U' ' || c == 0xA0 || (c == U'*' && group != kCentre && !glyphStar) || hasGlyph(c))
          continue;
        found.push_back({Position(lines[group][i], static_cast<int>(column) + 1), c});
      }
    }
  return found;
}

} // namespace zolvo
