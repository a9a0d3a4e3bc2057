// The emulated 80 x 25 text screen and its transcript.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/screen_output.h"

namespace zolvo {
namespace {

struct Screen {
  std::string transcript;
  Console console;
  explicit Screen(const char *charset = "UTF-8") {
    OpenConsole(console,
                {.fd = -1, .sink = ScreenSink::Transcript, .charset = charset, .capture = &transcript});
  }
};

TEST(Console, Cp866Literal) { EXPECT_EQ("АЯабпряЁё A"_cp866, "\x80\x9f\xa0\xa1\xaf\xe0\xef\xf0\xf1 A"); }

TEST(Console, WrapsAfterColumnEightyAndScrollsAtRowTwentyFive) {
  Screen s;
  SetTextMode(s.console);
  Write(s.console, std::string(80, 'x'));
  EXPECT_EQ(WhereX(s.console), 1);
  EXPECT_EQ(WhereY(s.console), 2);
  WriteLine(s.console);
  EXPECT_EQ(WhereY(s.console), 3);
  for (int i = 3; i <= 25; ++i)
    WriteLine(s.console, "row " + std::to_string(i));
  // Row 25 was written and ended: the screen scrolled once.
  EXPECT_EQ(WhereY(s.console), 25);
  EXPECT_EQ(ScreenRow(s.console, 1), "");
  EXPECT_EQ(ScreenRow(s.console, 2), "row 3");
  EXPECT_EQ(s.transcript, std::string(80, 'x') + "\n");
  CloseConsole(s.console);
  std::string expected = std::string(80, 'x') + "\n\n";
  for (int i = 3; i <= 25; ++i)
    expected += "row " + std::to_string(i) + "\n";
  EXPECT_EQ(s.transcript, expected);
}

TEST(Console, PercentOverwritesInPlaceAndTranscriptShowsTheLastState) {
  Screen s;
  SetTextMode(s.console);
  WriteLine(s.console, "Рисуются рамки..."_cp866);
  for (int p : {0, 14, 28, 100})
    WritePercent(s.console, 18, 1, p);
  GotoXY(s.console, 1, 2);
  CloseConsole(s.console);
  EXPECT_EQ(s.transcript, "Рисуются рамки...100%\n");
}

TEST(Console, ClearingWritesTheRowsAndOffScreenPositionsAreIgnored) {
  Screen s;
  Write(s.console, "one");
  GotoXY(s.console, 81, 1);
  GotoXY(s.console, 1, 26);
  EXPECT_EQ(WhereX(s.console), 4);
  SetTextMode(s.console);
  EXPECT_EQ(s.transcript, "one\n");
  SetTextMode(s.console); // an empty screen adds nothing
  EXPECT_EQ(s.transcript, "one\n");
}

TEST(Console, ControlBytesNeverReachTheOutput) {
  Screen s;
  Write(s.console, std::string("\x1b[2J\x07\x7f", 6));
  CloseConsole(s.console);
  EXPECT_EQ(s.transcript.find('\x1b'), std::string::npos);
  EXPECT_EQ(s.transcript.find('\x07'), std::string::npos);
  EXPECT_EQ(s.transcript, "←[2J•⌂\n");
}

TEST(Console, RawCodePageWhenAsked) {
  Screen s("CP866");
  Write(s.console, "Привет"_cp866);
  CloseConsole(s.console);
  EXPECT_EQ(s.transcript, std::string("Привет"_cp866) + "\n");
}

// A terminal too small for the screen: each row goes out once, as a line,
// and the open row is shown in place as it grows.
TEST(Console, LineFormShowsEachRowOnceAndTheOpenRowInPlace) {
  std::string out;
  Console console;
  OpenConsole(console, {.fd = -1, .sink = ScreenSink::Lines, .charset = "UTF-8", .capture = &out});
  WriteConsoleNote(console, "Note"_cp866);
  SetTextMode(console);
  const std::string question(70, 'q'); // wider than the terminal: never drawn again from its start
  const struct {
    std::function<void()> step;
    std::string sent; // by the PresentNow after it
  } steps[] = {
      {[&] { WriteLine(console, "Heading..."); }, "Heading..."},
      {[&] { WritePercent(console, 11, 1, 5); }, "5%"},
      {[&] { WritePercent(console, 11, 1, 100); }, "\rHeading...100%\x1b[K"},
      {[&] { WriteLine(console); }, ""},
      {[&] { WriteLine(console, question); }, "\r\n" + question},
      {[&] { Write(console, "12"); }, "\r\n12"},
      {[&] {
         GotoXY(console, 2, 3);
         Write(console, " ");
         GotoXY(console, 2, 3);
       },
       "\r1\x1b[K"},
      {[&] {
         GotoXY(console, 1, 1);
         Write(console, "X");
       },
       ""}, // a row sent is not sent again
  };
  EXPECT_EQ(out, "Note\r\n");
  out.clear();
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].step();
    PresentNow(console);
    EXPECT_EQ(out, steps[i].sent) << "step " << i;
    out.clear();
  }
  GotoXY(console, 3, 3);
  CloseConsole(console);
  EXPECT_EQ(out, "\r\n");
}

// Back from Ctrl-Z the shell has written below the open row: it goes out
// again in full where the terminal now stands, the rows before it not.
TEST(Console, LineFormSendsTheOpenRowAgainAfterAStop) {
  std::string out;
  Console console;
  OpenConsole(console, {.fd = -1, .sink = ScreenSink::Lines, .charset = "UTF-8", .capture = &out});
  SetTextMode(console);
  WriteLine(console, "Heading");
  WriteLine(console, "Question?(Y/N)");
  PresentNow(console);
  EXPECT_EQ(out, "Heading\r\nQuestion?(Y/N)");
  out.clear();
  RequestRedraw(console);
  console.covered = true;
  PresentNow(console);
  EXPECT_EQ(out, "") << "the graphics screen is in front";
  console.covered = false;
  PresentNow(console);
  EXPECT_EQ(out, "Question?(Y/N)");
  out.clear();
  PresentNow(console);
  EXPECT_EQ(out, "") << "once";
}

TEST(TextScreen, RowsScrolledOffTheTopAreHandedOut) {
  TextScreen screen;
  ClearTextScreen(screen, false);
  std::string scrolledOff;
  PutText(screen, "top\r\n", &scrolledOff);
  for (int i = 2; i <= 25; ++i)
    PutText(screen, "\n", &scrolledOff);
  EXPECT_EQ(scrolledOff, "top" + std::string(77, ' '));
  EXPECT_EQ(ScreenRowText(screen, 1), "");
  EXPECT_EQ(LastUsedRow(screen), 0);
}

struct UpdateCase {
  int rows, columns;
  bool redrawAll;
  std::string expected;
};

// What a terminal of a given size gets after "hi" on row 1 and the cursor
// moved to column 9 of row 3.
TEST(TerminalScreenUpdate, SendsChangedRowsCutToTheTerminal) {
  const UpdateCase cases[] = {
      {25, 80, false, "\x1b[1;1Hhi" + std::string(78, ' ') + "\x1b[3;9H"},
      {2, 4, false, "\x1b[1;1Hhi  \x1b[2;4H"},
      {2, 4, true, "\x1b[0m\x1b[H\x1b[2J\x1b[1;1Hhi  \x1b[2;1H    \x1b[2;4H"},
  };
  OutputCharset utf8;
  OpenOutputCharset(utf8, "UTF-8");
  for (const UpdateCase &c : cases) {
    TextScreen screen;
    ClearTextScreen(screen, false);
    PutText(screen, "hi", nullptr);
    MoveCursor(screen, 9, 3);
    EXPECT_EQ(TerminalScreenUpdate(screen, utf8, c.rows, c.columns, c.redrawAll), c.expected)
        << c.rows << "x" << c.columns;
    EXPECT_EQ(TerminalScreenUpdate(screen, utf8, c.rows, c.columns, false), "") << "nothing changed since";
  }
}

} // namespace
} // namespace zolvo
