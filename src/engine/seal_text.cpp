#include "engine/seal_text.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "lettering/code_page.h"

namespace zolvo {
namespace {

constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kEndOfText = 0x1A;

// Reads lines lazily: the rest of a long line is skipped only when the next
// line is asked for, so a text of one endless line is never read through.
// Typed at a terminal, a line ends where Enter put its line feed (the
// terminal turns the carriage return into one), or at a carriage return.
struct LineReader {
  ByteSource &in;
  bool typed = false;
  bool ended = false;       // 0x1A or the end of the input was met
  bool pendingSkip = false; // the last line was cut; its rest is still unread

  int Next() {
    if (ended)
      return -1;
    int b = in.next();
    if (b < 0 || b == kEndOfText) {
      ended = true;
      return -1;
    }
    return b;
  }

  // After a CR, a LF belongs to the line end.
  void TakeLineFeed() {
    if (!ended && in.peek() == kLf)
      in.next();
  }

  int SkipUntil(uint8_t stop) {
    if (in.skip)
      return in.skip(stop, kEndOfText);
    for (;;) {
      const int b = in.peek();
      if (b < 0 || b == kEndOfText)
        return b;
      in.next();
      if (b == stop)
        return b;
    }
  }

  void SkipRest() {
    pendingSkip = false;
    if (ended)
      return;
    const int end = SkipUntil(typed ? kLf : kCr);
    if (end == kCr)
      TakeLineFeed();
    else if (end != kLf)
      ended = true;
  }

  std::string Line() {
    if (pendingSkip)
      SkipRest();
    std::string line;
    while (static_cast<int>(line.size()) < kMaxLineLength) {
      int b = Next();
      if (b < 0)
        return line;
      if (b == kCr) {
        TakeLineFeed();
        return line;
      }
      if (b == kLf && typed)
        return line;
      line.push_back(static_cast<char>(b));
    }
    pendingSkip = true;
    return line;
  }
};

int ReadGroup(LineReader &reader, std::array<std::string, kMaxGroupLines> &lines, bool &cut) {
  int count = ParseCountLine(reader.Line());
  for (int i = 0; i < count; ++i) {
    std::string line = reader.Line();
    if (i < kMaxGroupLines)
      lines[i] = std::move(line);
  }
  if (count > kMaxGroupLines) {
    cut = true;
    count = kMaxGroupLines;
  }
  for (int i = count; i < kMaxGroupLines; ++i)
    lines[i].clear();
  return count;
}

} // namespace

long ParseWholeNumber(std::string_view token) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-'))
    negative = token[i++] == '-';
  int base = 10;
  if (i < token.size() && token[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == token.size())
    return 0;
  unsigned long long value = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    int digit = c >= '0' && c <= '9'                 ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
    if (digit < 0)
      return 0;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFull)
      return 0;
  }
  const long v = static_cast<long>(value);
  return negative ? -v : v;
}

int ParseCountLine(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos)
    return 0;
  const long value = ParseWholeNumber(line.substr(start));
  if (value > INT32_MAX || value < INT32_MIN)
    return 0;
  return static_cast<int>(static_cast<uint32_t>(value) & 0xFF);
}

SealText ReadSealText(ByteSource &source, bool counterClockwise, bool centreText, bool typed,
                      bool finishLine) {
  SealText text;
  LineReader reader{source, typed};
  text.clockwiseCount = ReadGroup(reader, text.clockwiseLines, text.notes.countCut);
  if (counterClockwise)
    text.counterClockwiseCount = ReadGroup(reader, text.counterClockwiseLines, text.notes.countCut);
  if (centreText)
    text.centreCount = ReadGroup(reader, text.centreLines, text.notes.countCut);
  if (finishLine && reader.pendingSkip)
    reader.SkipRest();
  return text;
}

namespace {

// The code page 866 byte of a character beyond ASCII, or -1.
int Cp866ByteOf(char32_t c) {
  for (int b = 1; b < 256; ++b)
    if ((b >= 0x80 || b < 0x20 || b == 0x7F) && b != kCr && b != kLf && b != kEndOfText &&
        Cp866CodePoint(static_cast<uint8_t>(b)) == c)
      return b;
  return -1;
}

struct Utf8Decoder {
  ByteSource &in;
  std::vector<BlankedCharacter> &blanked;
  int line = 1;
  int column = 0;
  int peeked = -2; // a converted byte taken ahead by peek(); -2: none

  // One character taken and converted.
  int Take() {
    const int b = in.next();
    if (b < 0)
      return b;
    if (b < 0x80) {
      if (b == kLf) {
        ++line;
        column = 0;
      } else {
        ++column;
      }
      return b;
    }
    ++column;
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra > 0 ? static_cast<char32_t>(b & (0x3F >> extra)) : 0;
    bool whole = extra > 0;
    for (int k = 0; whole && k < extra; ++k) {
      const int next = in.peek();
      whole = next >= 0 && (next & 0xC0) == 0x80;
      if (whole)
        c = (c << 6) | static_cast<char32_t>(in.next() & 0x3F);
    }
    const int byte = whole ? Cp866ByteOf(c) : -1;
    if (byte >= 0)
      return byte;
    blanked.push_back({line, column, whole ? c : 0});
    return ' ';
  }
};

} // namespace

ByteSource Cp866FromUtf8Source(ByteSource &utf8, std::vector<BlankedCharacter> &blanked) {
  auto decoder = std::make_shared<Utf8Decoder>(Utf8Decoder{utf8, blanked});
  ByteSource source;
  source.next = [decoder] {
    if (decoder->peeked != -2)
      return std::exchange(decoder->peeked, -2);
    return decoder->Take();
  };
  // ASCII is looked at where it lies; only a character beyond it is taken
  // ahead, so that nothing after the text is read before it is asked for.
  source.peek = [decoder] {
    if (decoder->peeked != -2)
      return decoder->peeked;
    const int b = decoder->in.peek();
    if (b < 0x80)
      return b;
    return decoder->peeked = decoder->Take();
  };
  return source;
}

SealText ParseSealText(std::span<const uint8_t> bytes, bool counterClockwise, bool centreText) {
  size_t at = 0;
  ByteSource source;
  source.next = [&] { return at < bytes.size() ? bytes[at++] : -1; };
  source.peek = [&] { return at < bytes.size() ? bytes[at] : -1; };
  return ReadSealText(source, counterClockwise, centreText);
}

} // namespace zolvo
