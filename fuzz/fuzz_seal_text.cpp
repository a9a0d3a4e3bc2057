// libFuzzer target for the seal-text parser: each input is the bytes of a
// seal text, parsed over a buffer with the groups the input's length picks,
// and read again from a byte source as typed at a terminal. The counts stay
// within 0..5 and the lines within 255 bytes, and both ways agree where they
// read the same way.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/seal_text.h"

namespace {

void Check(bool holds) {
  if (!holds)
    std::abort();
}

template <class Lines> void CheckGroup(const Lines &lines, int count) {
  Check(count >= 0 && count <= zolvo::kMaxGroupLines);
  for (int i = 0; i < zolvo::kMaxGroupLines; ++i) {
    Check(lines[i].size() <= static_cast<size_t>(zolvo::kMaxLineLength));
    Check(i < count || lines[i].empty());
  }
}

void CheckText(const zolvo::SealText &t) {
  CheckGroup(t.clockwiseLines, t.clockwiseCount);
  CheckGroup(t.counterClockwiseLines, t.counterClockwiseCount);
  CheckGroup(t.centreLines, t.centreCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const bool counterClockwise = size % 2, centreText = size / 2 % 2;
  const zolvo::SealText parsed = zolvo::ParseSealText(bytes, counterClockwise, centreText);
  CheckText(parsed);
  if (!counterClockwise)
    Check(parsed.counterClockwiseCount == 0);
  if (!centreText)
    Check(parsed.centreCount == 0);

  size_t at = 0;
  zolvo::ByteSource source;
  source.next = [&]() { return at < size ? static_cast<int>(data[at++]) : -1; };
  source.peek = [&]() { return at < size ? static_cast<int>(data[at]) : -1; };
  const bool typed = size / 4 % 2, finishLine = size / 8 % 2;
  const zolvo::SealText read = zolvo::ReadSealText(source, counterClockwise, centreText, typed, finishLine);
  CheckText(read);
  Check(at <= size);
  if (!typed) {
    Check(read.clockwiseCount == parsed.clockwiseCount && read.clockwiseLines == parsed.clockwiseLines);
    Check(read.centreLines == parsed.centreLines && read.notes.countCut == parsed.notes.countCut);
  }
  return 0;
}
