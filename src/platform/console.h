// The 80 x 25 text screen (text_screen.h) shown on standard output, in one
// of two ways:
//
//  - terminal: drawn into the top-left 80 x 25 cells of the real terminal with
//    cursor-positioning escapes, whatever the terminal's size; Present()
//    sends what changed, at most once every few milliseconds, PresentNow()
//    at once;
//  - transcript: one line per screen row, written when the row scrolls off
//    the top, when the screen is cleared and when the console is closed,
//    trailing blanks trimmed.
//
// On the way out the bytes are turned from code page 866 into the output
// character set (charset.h).
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/text_screen.h"

namespace zolvo {

// Lines: a terminal smaller than 80 x 25, which gets the screen as lines
// (see LineFormUpdate) after a note of how large it should be.
enum class ScreenSink { Terminal, Transcript, Lines };

struct ConsoleConfig {
  int fd = 1; // where the screen goes
  ScreenSink sink = ScreenSink::Transcript;
  const char *charset = nullptr;  // output character set; null: the locale's
  std::string *capture = nullptr; // transcript lines go here instead of fd
  // Terminal: the note (code page 866) for a terminal of columns x rows,
  // smaller than the screen. With it, a terminal made that small during the
  // run gets the note and the screen as lines from then on.
  std::string (*smallTerminalNote)(int columns, int rows) = nullptr;
  // Transcript: the rows above the cursor go out before each wait for the
  // user (PresentForInput), and not again: someone reads them while
  // answering from a terminal.
  bool transcriptAtOnce = false;
};

struct Console {
  TextScreen screen;
  ConsoleConfig config;
  OutputCharset charset; // filled once when opened
  bool open = false;
  // The terminal showed other things in between (a stop): the next
  // PresentNow clears it and sends every row. Set from a signal handler.
  volatile sig_atomic_t redrawAll = 0;
  // The graphics screen is in front; a full redraw waits until it is gone.
  bool covered = false;
  std::chrono::steady_clock::time_point lastPresent;
  // Lines (and a transcript at once): the rows at the top already sent as
  // whole lines, and the cursor's row as the terminal shows it.
  int linesSent = 0;
  std::string lineShown;
};

void OpenConsole(Console &console, const ConsoleConfig &config);
// Shows the final state (terminal: cursor left below the text; transcript:
// the remaining rows) and closes the character-set conversion.
void CloseConsole(Console &console);

// Lines: a line of its own written at once, outside the 80 x 25 screen (a
// word about the terminal before the screen starts); nothing otherwise.
void WriteConsoleNote(Console &console, std::string_view cp866);

// 80 x 25 text mode: the screen cleared, the cursor at column 1, row 1.
void SetTextMode(Console &console);
void GotoXY(Console &console, int column, int row);
int WhereX(const Console &console);
int WhereY(const Console &console);

// Writes code page 866 text at the cursor. A CR moves to column 1, an LF to
// the next row (scrolling at row 25); every other byte fills one cell.
void Write(Console &console, std::string_view cp866);
// The text followed by a line break (CR LF).
void WriteLine(Console &console, std::string_view cp866 = {});
void WriteNumber(Console &console, long value);
// GotoXY(column, row), the number, "%", no line break, then Present().
void WritePercent(Console &console, int column, int row, long value);

// Terminal: sends the changed rows if the last refresh is a few milliseconds
// old. Transcript: nothing.
void Present(Console &console);
void PresentNow(Console &console);
// PresentNow before a wait for the user's keys; a transcript at once also
// sends the rows above the cursor's, complete by then.
void PresentForInput(Console &console);
// Asks PresentNow to draw the whole screen again. Async-signal-safe.
void RequestRedraw(Console &console);
// RequestRedraw as a stop hook (data: the Console): once the program is back
// in the terminal's foreground.
void RedrawConsoleHook(void *data);
// A cleanup (data: the Console) for a screen on a terminal: colours back to
// normal, the cursor shown and the shell's prompt on a fresh line.
// Async-signal-safe.
void ResetTerminalTextCleanup(void *data);

// Row 1..25 of the model as code page 866 bytes, trailing blanks trimmed.
std::string ScreenRow(const Console &console, int row);
// Text in the output character set.
std::string ToOutputCharset(const Console &console, std::string_view cp866);

} // namespace zolvo
