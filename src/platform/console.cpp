/*
 * Keeps the text screen model and brings the output into line with it. Writing changes only the
 * model; what then goes out depends on the sink. A terminal gets the differences when Present or
 * PresentNow runs, while a transcript and the line form also send rows as they scroll off the top.
 * The sink can turn from Terminal to Lines during the run, so code that calls PresentNow must look
 * at it again afterwards. linesSent ties the rows already sent to the model and has to follow each
 * scroll and clear.
 */
#include "platform/console.h"

#include "platform/escapes.h"
#include "platform/fd_write.h"
#include "platform/screen_output.h"
#include "platform/terminal.h"
#include "platform/terminal_size.h"

namespace zolvo {
namespace {

// Limits Present to about 125 updates a second.
constexpr auto kRefreshInterval = std::chrono::milliseconds(8);

// Serves the transcript and line output, and the note on the change to lines; updates of a
// terminal screen go straight to the descriptor, past capture.
void Emit(Console &c, const std::string &out) {
  if (c.config.capture)
    *c.config.capture += out;
  else
    WriteAll(c.config.fd, out.data(), out.size());
}

// Rows 1..last, less those a transcript at once has sent already; it starts
// afresh after them.
void EmitTranscriptRows(Console &c, int last) {
  std::string out;
  // With 5 rows sent and last at 7, only rows 6 and 7 go out.
  AppendTranscriptRows(c.screen, c.linesSent + 1, last, c.charset, out);
  c.linesSent = 0;
  Emit(c, out);
}

// The part of the terminal the screen is drawn into: at most 80 x 25.
TerminalCells ScreenCells(const Console &c) {
  TerminalCells cells = TerminalSize(c.config.fd);
  cells.rows = cells.rows < kScreenRows ? cells.rows : kScreenRows;
  cells.columns = cells.columns < kScreenColumns ? cells.columns : kScreenColumns;
  return cells;
}

} // namespace

void OpenConsole(Console &console, const ConsoleConfig &config) {
  console.config = config;
  ClearTextScreen(console.screen, false);
  OpenOutputCharset(console.charset, config.charset);
  console.redrawAll = 0;
  console.covered = false;
  console.lastPresent = {};
  console.linesSent = 0;
  console.lineShown.clear();
  console.open = true;
}

void WriteConsoleNote(Console &console, std::string_view cp866) {
  if (console.config.sink != ScreenSink::Lines)
    return;
  std::string out;
  AppendInCharset(console.charset, cp866, out);
  out += "\r\n";
  Emit(console, out);
}

namespace {

// Lines: every row written so far goes out as a whole line.
void FinishLines(Console &console) {
  const std::string out =
      LineFormFinish(console.screen, console.charset, console.linesSent, console.lineShown);
  if (!out.empty())
    Emit(console, out);
}

} // namespace

void CloseConsole(Console &console) {
  // A second close does nothing, so the last rows are not sent twice.
  if (!console.open)
    return;
  // On a terminal made small by now this turns to lines.
  if (console.config.sink == ScreenSink::Terminal)
    PresentNow(console);
  // The sink is tested only now, because PresentNow may just have changed it to Lines.
  if (console.config.sink == ScreenSink::Transcript) {
    EmitTranscriptRows(console, LastUsedRow(console.screen));
  } else if (console.config.sink == ScreenSink::Lines) {
    FinishLines(console);
  } else {
    // Leave the shell's prompt below the text, never inside it.
    const TerminalCells cells = ScreenCells(console);
    // With text left of the cursor the prompt moves one row down. From row 25, column 7, that
    // would be row 26, past the last one, so a line break is sent instead.
    const int row = console.screen.column == 1 ? console.screen.row : console.screen.row + 1;
    std::string out;
    if (row > cells.rows)
      out = "\r\n";
    else
      AppendCursorTo(out, row, 1);
    WriteAll(console.config.fd, out.data(), out.size());
  }
  console.open = false;
}

void SetTextMode(Console &console) {
  if (console.config.sink == ScreenSink::Transcript) {
    // The rows have to go out before ClearTextScreen empties the model, or they would be lost.
    const int last = LastUsedRow(console.screen);
    if (last > 0)
      EmitTranscriptRows(console, last);
  } else if (console.config.sink == ScreenSink::Lines) {
    FinishLines(console);
  } else {
    WriteAll(console.config.fd, kClearScreen.data(), kClearScreen.size());
  }
  ClearTextScreen(console.screen, true);
}

void GotoXY(Console &console, int column, int row) { MoveCursor(console.screen, column, row); }

int WhereX(const Console &console) { return console.screen.column; }
int WhereY(const Console &console) { return console.screen.row; }

void Write(Console &console, std::string_view cp866) {
  if (console.config.sink == ScreenSink::Terminal) {
    // Rows that scroll off need no collecting here: the terminal is only brought to the model's
    // current state.
    PutText(console.screen, cp866, nullptr);
    return;
  }
  std::string scrolledOff;
  PutText(console.screen, cp866, &scrolledOff);
  if (scrolledOff.empty())
    return;
  if (console.config.sink == ScreenSink::Lines) {
    const std::string out =
        LineFormScrolled(scrolledOff, console.charset, console.linesSent, console.lineShown);
    if (!out.empty())
      Emit(console, out);
    return;
  }
  std::string out;
  // Each scrolled-off row takes kScreenColumns bytes, so two rows arrive as 160 bytes without
  // separators.
  for (size_t at = 0; at < scrolledOff.size(); at += kScreenColumns) {
    // A row sent at once and now leaving the top is skipped and counted off, so linesSent still
    // fits the rows left on the screen. With 3 sent and 5 scrolled off, the last two are written
    // and the count ends at 0.
    if (console.linesSent > 0) {
      --console.linesSent; // went out before
      continue;
    }
    AppendTranscriptLine(std::string_view(scrolledOff).substr(at, kScreenColumns), console.charset, out);
  }
  Emit(console, out);
}

void WriteLine(Console &console, std::string_view cp866) {
  Write(console, cp866);
  Write(console, "\r\n");
}

void WriteNumber(Console &console, long value) { Write(console, std::to_string(value)); }

void WritePercent(Console &console, int column, int row, long value) {
  GotoXY(console, column, row);
  WriteNumber(console, value);
  Write(console, "%");
  // Present may skip this refresh, which keeps a fast-moving counter from flooding the terminal;
  // the final value needs a later refresh to be sure to show.
  Present(console);
}

void Present(Console &console) {
  if (console.config.sink == ScreenSink::Transcript)
    return;
  auto now = std::chrono::steady_clock::now();
  // Skipping loses no text: the model holds it until the next refresh that goes through.
  if (now - console.lastPresent < kRefreshInterval)
    return;
  PresentNow(console);
}

void PresentNow(Console &console) {
  if (console.config.sink == ScreenSink::Transcript)
    return;
  if (console.config.sink == ScreenSink::Lines) {
    // Nothing is sent or marked as sent while graphics are in front, so the first call afterwards
    // catches up.
    if (console.covered)
      return;
    if (console.redrawAll) {
      // Back from a stop: the shell wrote below the open row, which goes
      // out again in full where the terminal now stands.
      console.redrawAll = 0;
      console.lineShown.clear();
    }
    const std::string out =
        LineFormUpdate(console.screen, console.charset, console.linesSent, console.lineShown);
    if (!out.empty())
      Emit(console, out);
    console.lastPresent = std::chrono::steady_clock::now();
    return;
  }
  // The size is asked for on each call, so a resized terminal is noticed here without any resize
  // signal.
  const TerminalCells size = TerminalSize(console.config.fd);
  if (console.config.smallTerminalNote && !console.covered &&
      (size.columns < kScreenColumns || size.rows < kScreenRows)) {
    // Made too small for the screen: rows below its last would be out of
    // sight. Lines from here on, starting with the whole screen as it is.
    std::string out(kClearScreen.data(), kClearScreen.size());
    AppendInCharset(console.charset, console.config.smallTerminalNote(size.columns, size.rows), out);
    out += "\r\n";
    Emit(console, out);
    // The sink has to change before the nested call, which then takes the Lines branch and does
    // not come back here. With linesSent at 0 and lineShown empty, it starts from the top row.
    // Nothing turns the sink back to Terminal short of opening the console again.
    console.config.sink = ScreenSink::Lines;
    console.linesSent = 0;
    console.lineShown.clear();
    PresentNow(console);
    return;
  }
  const TerminalCells cells = ScreenCells(console);
  // While covered, the request stays set, and the first call after the graphics are gone carries
  // it out.
  const bool redrawAll = console.redrawAll && !console.covered;
  // Cleared before the update is built, so a request that a signal makes during the write is kept
  // for the next call.
  if (redrawAll)
    console.redrawAll = 0;
  const std::string out =
      TerminalScreenUpdate(console.screen, console.charset, cells.rows, cells.columns, redrawAll);
  if (!out.empty())
    WriteAll(console.config.fd, out.data(), out.size());
  console.lastPresent = std::chrono::steady_clock::now();
}

void PresentForInput(Console &console) {
  if (console.config.sink == ScreenSink::Transcript && console.config.transcriptAtOnce) {
    const std::string out = TranscriptRowsAtOnce(console.screen, console.charset, console.linesSent);
    if (!out.empty())
      Emit(console, out);
    return;
  }
  // A transcript without transcriptAtOnce gets here too, and PresentNow returns without sending.
  PresentNow(console);
}

// Only stores to a volatile sig_atomic_t, which a signal handler may do; the drawing is left to
// PresentNow.
void RequestRedraw(Console &console) { console.redrawAll = 1; }

void RedrawConsoleHook(void *data) {
  Console &console = *static_cast<Console *>(data);
  if (InForeground(console.config.fd))
    RequestRedraw(console);
}

void ResetTerminalTextCleanup(void *data) {
  // Put together at compile time, so that nothing is allocated when this runs inside a signal
  // handler.
  static constexpr auto reset = kResetAttributes + kShowCursor + EscapeSequence{"\r\n"};
  (void)WriteAll(static_cast<Console *>(data)->config.fd, reset.data(), reset.size());
}

std::string ScreenRow(const Console &console, int row) { return ScreenRowText(console.screen, row); }

std::string ToOutputCharset(const Console &console, std::string_view cp866) {
  std::string out;
  AppendInCharset(console.charset, cp866, out);
  return out;
}

} // namespace zolvo
