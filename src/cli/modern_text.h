// The seal's text in the modern form: the lines of a seal text file (UTF-8
// with any line ends, or a classic code page 866 file) and the lines given
// as options, turned into the font's characters.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/modern_options.h"

namespace zolvo {

enum TextGroup { kClockwise = 0, kCounterClockwise = 1, kCentre = 2 };

// One line and where it came from, for messages: "seal.txt:3" (inFile) or
// "--line 2".
struct SourcedLine {
  std::string bytes; // UTF-8, or code page 866 from a cp866 file
  bool codePage = false;
  bool inFile = false;
  std::string where;
};

using SealLines = std::array<std::vector<SourcedLine>, 3>;

struct TextOutcome {
  bool ok = true;
  int exitCode = 0;
  std::string error; // "WHERE: reason", without "zolvo: "
};

// Splits a file into lines. UTF-8: LF, CR LF and CR end a line, a byte
// order mark at the start is dropped. cp866: CR and CR LF end a line, a bare
// LF belongs to the line, 0x1A ends the text.
std::vector<std::string> SplitTextLines(std::span<const uint8_t> bytes, TextEncoding encoding);

// Reads the groups of a seal text file: the count of clockwise lines and
// those lines, then the same for the counter-clockwise and the centre
// groups. A group the file ends before is empty, and so is one whose count
// line is empty; a count that is not a whole number 0..5 is an error,
// which quotes (an excerpt of) the line with showContent.
TextOutcome ReadTextGroups(const std::vector<std::string> &fileLines, TextEncoding encoding,
                           const std::string &fileName, SealLines &lines, bool showContent = true);

// The lines of the options, after those of the file, group by group;
// more than five in a group is an error naming it.
TextOutcome AddOptionLines(const ModernOptions &options, SealLines &lines);

// What the lettering draws: each line in the font's code page, one
// character a byte value.
struct FontText {
  std::array<std::vector<std::u32string>, 3> groups;
  std::vector<std::string> notes; // the characters transliterated, one message each
};

// Converts every line (the options' lines from the locale's character set
// localeCharset, "" or a UTF-8 one meaning UTF-8). Characters the code
// page lacks (unless allowMissing: then each is code 0, drawn blank, with a
// warning in the notes) are one error that names every one of them with
// its line and column; text that is not UTF-8 and a line longer than 255
// characters are errors naming theirs (exit 65).
TextOutcome ConvertSealLines(const SealLines &lines, bool transliterate, bool allowMissing,
                             const std::string &localeCharset, FontText &text);

// The same for an outline font: the lines as Unicode code points (the
// bytes of a code page 866 file as the characters they stand for). Text
// that is not UTF-8 and a line longer than 255 characters are errors.
TextOutcome DecodeSealLines(const SealLines &lines, const std::string &localeCharset, FontText &text);

// A character of the text at its place: "--line 2, column 5" or
// "seal.txt:3:5".
struct PlacedCharacter {
  std::string place;
  char32_t c = 0;
};
// "--line 2, column 5: 'X' (U+0058)", for a message of its own.
std::string PlaceThenCharacter(const PlacedCharacter &p);
// "'X' (U+0058, --line 2, column 5)", for a list in one message.
std::string CharacterThenPlace(const PlacedCharacter &p);
// The characters as one list: "'X' (U+0058, --line 2, column 5), 'Y' (...)".
std::string CharacterList(const std::vector<PlacedCharacter> &characters);

// Every character of the lines that has no glyph, in the order of the
// lines. text is what DecodeSealLines made of lines; a "*" round the circle
// is a dot unless glyphStar is set, and blanks need no glyph.
std::vector<PlacedCharacter> CharactersWithoutGlyph(const SealLines &lines, const FontText &text,
                                                    bool glyphStar,
                                                    const std::function<bool(char32_t)> &hasGlyph);

// The group's name in messages ("clockwise").
const char *TextGroupName(int group);

} // namespace zolvo
