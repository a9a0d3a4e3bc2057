// The seal text: a count line and its lines for each group, parsed from
// bytes. The bytes come from a file, a buffer or standard input; the parser
// only asks for the next byte and peeks at the one after it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zolvo {

inline constexpr int kMaxGroupLines = 5;
inline constexpr int kMaxLineLength = 255;

// A character of UTF-8 text that code page 866 lacks, or a byte that is no
// UTF-8 (character 0), written as a blank: its line and its column, in
// characters, both from 1.
struct BlankedCharacter {
  int line = 0;
  int column = 0;
  char32_t character = 0;
  bool operator==(const BlankedCharacter &) const = default;
};

// What the parser found worth telling the user; the front-end words it.
struct SealTextNotes {
  bool countCut = false;                 // some count was above 5 and was cut to 5
  bool unreadable = false;               // the file could not be opened (set by the caller)
  std::string unreadableName;            // the name it was asked for
  std::vector<BlankedCharacter> blanked; // UTF-8 text only (set by the caller)
};

// Lines are bytes as they stand in the text (code page 866 for the classic
// font), up to 255 each. Slot 0 of each group is line 1 (the outermost, or
// the top one). Counts are 0..5.
struct SealText {
  std::array<std::string, kMaxGroupLines> clockwiseLines;
  int clockwiseCount = 0;
  std::array<std::string, kMaxGroupLines> counterClockwiseLines;
  int counterClockwiseCount = 0;
  std::array<std::string, kMaxGroupLines> centreLines;
  int centreCount = 0;
  SealTextNotes notes;
};

// Where the parser takes its bytes from: next() takes one (-1 at the end),
// peek() looks at the next without taking it (-1 at the end). skip, when
// given, is a faster way to skip bytes up to and including the first equal
// to stop, or up to but not including one equal to end (when end >= 0); it
// returns the byte that ended the skip, or -1 at the end.
struct ByteSource {
  std::function<int()> next;
  std::function<int()> peek;
  std::function<int(uint8_t stop, int end)> skip;
};

// A count line: leading spaces, an optional sign, then decimal digits or "$"
// and hexadecimal digits, nothing after them; anything else, or a value out
// of the signed 32-bit range, is 0. The count is the low 8 bits.
int ParseCountLine(std::string_view line);

// A whole number as typed or in a count line: an optional sign, then decimal
// digits or "$" and hexadecimal digits; anything else is 0.
long ParseWholeNumber(std::string_view text);

// Reads the groups the switches ask for. A line ends at CR (an LF right
// after it belongs to the line end), or, when typed at a terminal, at LF;
// 0x1A or the end of the bytes ends the text. Lines longer than 255 are cut
// and the rest skipped. Counts above 5 keep their first five lines; the lines
// beyond them are read and dropped, and notes.countCut is set.
// With finishLine, the rest of the last line read is skipped as well, up to
// and including its line end, so that what follows the text (the keys of a
// script on standard input) starts on the next line; without it a last line
// that never ends is not read through.
SealText ReadSealText(ByteSource &source, bool counterClockwise, bool centreText, bool typed = false,
                      bool finishLine = false);
// The code page 866 bytes of UTF-8 text from utf8 (which must outlive it):
// ASCII as it is, every other character the code page holds as its byte,
// and a character it lacks, or a byte that is no UTF-8, as a blank, noted
// in blanked (which must outlive it too). The PC's pictures of the line
// ends and of 0x1A are blanks as well, so that the text keeps its lines.
ByteSource Cp866FromUtf8Source(ByteSource &utf8, std::vector<BlankedCharacter> &blanked);

// The same over a buffer.
SealText ParseSealText(std::span<const uint8_t> bytes, bool counterClockwise, bool centreText);

} // namespace zolvo
