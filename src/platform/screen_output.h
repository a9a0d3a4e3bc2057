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
// Rows firstRow..lastRow as transcript lines.
void AppendTranscriptRows(const TextScreen &screen, int firstRow, int lastRow, const OutputCharset &charset,
                          std::string &out);

// What brings a terminal of rows x columns cells (at most 80 x 25) up to
// date: the changed rows, cut to the terminal's width, and the cursor, kept
// inside the terminal. redrawAll: the terminal is cleared first and every
// row sent. Clears the marks of what changed.
std::string TerminalScreenUpdate(TextScreen &screen, const OutputCharset &charset, int rows, int columns,
                                 bool redrawAll);

// A terminal too small for the screen shows it as lines, as a transcript
// does, but at once: the rows above the open row not yet sent as whole
// lines (after the first `sent` rows) and then the open row as it stands,
// drawn again in place (only what was added, when the row only grew). The
// open row is the cursor's, or the row above when the cursor waits at the
// start of an empty row. A row already sent is not sent again. sent and shown (the cursor's row as the
// terminal shows it, code page 866) are updated.
std::string LineFormUpdate(const TextScreen &screen, const OutputCharset &charset, int &sent,
                           std::string &shown);
// The rows of the line form that scroll off the top of the screen: those
// not sent yet go out as whole lines; sent and shown are updated.
std::string LineFormScrolled(std::string_view scrolledOff, const OutputCharset &charset, int &sent,
                             std::string &shown);
// A transcript that goes out as it is made: the rows above the cursor's not
// yet sent (after the first `sent`), as transcript lines; sent is updated.
std::string TranscriptRowsAtOnce(const TextScreen &screen, const OutputCharset &charset, int &sent);
// Every row not sent yet goes out as a whole line, and the line form starts
// afresh (the screen is cleared or closed).
std::string LineFormFinish(const TextScreen &screen, const OutputCharset &charset, int &sent,
                           std::string &shown);

} // namespace zolvo
