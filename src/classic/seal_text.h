// The input text of a classic run: from the file "/f" names, or from
// standard input.
#pragma once

#include <string>

#include "engine/seal_text.h"
#include "platform/input_stream.h"

namespace zolvo {

// A byte source over a stream (the stream must outlive it).
ByteSource StreamSource(InputStream &stream);

// Fills text from the named file, or from standardInput when the name is
// empty (typed at a terminal, Enter ends a line). Never fails: an
// unreadable file leaves every count 0 and says so in text.notes.
void ReadSealText(SealText &text, const std::string &inputFileName, bool counterClockwise, bool centreText,
                  InputStream &standardInput);

} // namespace zolvo
