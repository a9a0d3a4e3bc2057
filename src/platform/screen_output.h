// The text screen as the bytes that show it, in the output character set:
// transcript lines, and the updates of a terminal's top-left 80 x 25 cells.
// Pure: the caller sends them.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/text_screen.h"

namespace zolvo {

// One row of cells as a transcript line: trailing blanks (and NUL bytes)
// trimmed, a line feed after it.
void AppendTranscriptLine(std::string_view cells, const OutputCharset &charset, std::string &out);
// Rows 1..lastRow as transcript lines.
void AppendTranscriptRows(const TextScreen &screen, int lastRow, const OutputCharset &charset,
                          std::string &out);

// What brings a terminal of rows x columns cells (at most 80 x 25) up to
// date: the changed rows, cut to the terminal's width, and the cursor, kept
// inside the terminal. redrawAll: the terminal is cleared first and every
// row sent. Clears the marks of what changed.
std::string TerminalScreenUpdate(TextScreen &screen, const OutputCharset &charset, int rows, int columns,
                                 bool redrawAll);

} // namespace zolvo
