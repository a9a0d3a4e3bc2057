#include "engine/seal_text.h"

#include <cstdint>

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

SealText ParseSealText(std::span<const uint8_t> bytes, bool counterClockwise, bool centreText) {
  size_t at = 0;
  ByteSource source;
  source.next = [&] { return at < bytes.size() ? bytes[at++] : -1; };
  source.peek = [&] { return at < bytes.size() ? bytes[at] : -1; };
  return ReadSealText(source, counterClockwise, centreText);
}

} // namespace zolvo
