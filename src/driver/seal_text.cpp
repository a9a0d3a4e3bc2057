#include "driver/seal_text.h"

#include <cstdint>
#include <unistd.h>

#include "platform/keyboard.h"

namespace zolvo {
namespace {

constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kEndOfText = 0x1A;

// Reads lines lazily: the rest of a long line is skipped only when the next
// line is asked for, so a file of one endless line is never read through.
// Typed at a terminal, a line ends where Enter put its line feed (the
// terminal turns the carriage return into one), or at a carriage return.
struct LineReader {
  InputStream &in;
  bool typed = false;
  bool ended = false;       // 0x1A or the end of the input was met
  bool pendingSkip = false; // the last line was cut; its rest is still unread

  int Next() {
    if (ended)
      return -1;
    int b = ReadByte(in);
    if (b < 0 || b == kEndOfText) {
      ended = true;
      return -1;
    }
    return b;
  }

  // After a CR, a LF belongs to the line end.
  void TakeLineFeed() {
    if (!ended && PeekByte(in) == kLf)
      ReadByte(in);
  }

  void SkipRest() {
    pendingSkip = false;
    if (ended)
      return;
    const int end = SkipUntil(in, typed ? kLf : kCr, kEndOfText);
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

int ParseCountLine(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos)
    return 0;
  const long value = ParseWholeNumber(line.substr(start));
  if (value > INT32_MAX || value < INT32_MIN)
    return 0;
  return static_cast<int>(static_cast<uint32_t>(value) & 0xFF);
}

void ReadSealText(SealText &text, const std::string &inputFileName, bool counterClockwise, bool centreText,
                  InputStream &standardInput) {
  text.clockwiseCount = text.counterClockwiseCount = text.centreCount = 0;
  text.unreadable = false;
  text.unreadableName.clear();
  text.countCut = false;

  InputStream *in = &standardInput;
  InputStream *file = nullptr;
  if (!inputFileName.empty()) {
    file = new InputStream;
    if (!OpenInputFile(*file, inputFileName.c_str())) {
      delete file;
      text.unreadable = true;
      text.unreadableName = inputFileName;
      return;
    }
    in = file;
  }
  LineReader reader{*in, file == nullptr && in->fd >= 0 && isatty(in->fd)};
  text.clockwiseCount = ReadGroup(reader, text.clockwiseLines, text.countCut);
  if (counterClockwise)
    text.counterClockwiseCount = ReadGroup(reader, text.counterClockwiseLines, text.countCut);
  if (centreText)
    text.centreCount = ReadGroup(reader, text.centreLines, text.countCut);
  if (file) {
    CloseInput(*file);
    delete file;
  }
}

} // namespace zolvo
