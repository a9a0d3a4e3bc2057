#include "classic/seal_text.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/charset.h"
#include "platform/files.h"

namespace zolvo {

ByteSource StreamSource(InputStream &stream) {
  ByteSource source;
  source.next = [&stream] { return ReadByte(stream); };
  source.peek = [&stream] { return PeekByte(stream); };
  source.skip = [&stream](uint8_t stop, int end) { return SkipUntil(stream, stop, end); };
  return source;
}

void ReadSealText(SealText &text, const std::string &inputFileName, bool counterClockwise, bool centreText,
                  InputStream &standardInput) {
  if (inputFileName.empty()) {
    ByteSource source = StreamSource(standardInput);
    // The dialogue's keys follow on the same input; at a terminal Ctrl-D
    // ends only the text.
    const bool typed = IsTerminal(standardInput.fd);
    // A terminal whose characters are UTF-8 sends the text in UTF-8; it is
    // drawn in code page 866, a character it lacks as a blank.
    if (typed && LocaleIsUtf8()) {
      std::vector<BlankedCharacter> blanked;
      ByteSource cp866 = Cp866FromUtf8Source(source, blanked);
      text = ReadSealText(cp866, counterClockwise, centreText, typed, true);
      text.notes.blanked = std::move(blanked);
    } else {
      text = ReadSealText(source, counterClockwise, centreText, typed, true);
    }
    if (typed)
      ReadOnAfterEnd(standardInput);
    return;
  }
  auto file = std::make_unique<InputStream>();
  if (!OpenInputFile(*file, inputFileName.c_str())) {
    text = SealText{};
    text.notes.unreadable = true;
    text.notes.unreadableName = inputFileName;
    return;
  }
  ByteSource source = StreamSource(*file);
  text = ReadSealText(source, counterClockwise, centreText);
  CloseInput(*file);
}

} // namespace zolvo
