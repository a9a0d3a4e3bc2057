// The command line and the input text file.
#include <gtest/gtest.h>

#include <unistd.h>

#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "classic/options.h"
#include "classic/run.h"
#include "classic/seal_text.h"
#include "platform/cp866.h"

namespace zolvo {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// The outcome of one scan: the switches found and the seal text read from the input file they
// name. RunScan returns both by value, so a test can look at them after the input stream is gone.
struct Scan {
  SealOptions options;
  SealText text;
};

// Builds an argv with the program name in front, as main would get it, so args[0] is the first
// argument scanned. The pointers in argv borrow from args, which is a parameter held by value and
// therefore lives until the scan is over.
Scan RunScan(std::vector<std::string> args) {
  std::vector<const char *> argv{"zolvo"};
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  Scan scan;
  auto in = std::make_unique<InputStream>();
  // -1 is no valid descriptor, so a scan here does not depend on what the test runner has as its
  // standard input.
  AttachInputFd(*in, -1);
  ScanOptions(static_cast<int>(argv.size()), argv.data(), scan.options, scan.text, *in);
  return scan;
}

// Each row is one command line with the options it must leave. The rows fix that letters count in
// either case and that /s, /t, /u and /l must be exactly two characters long ("/Tx" is ignored).
// For /p and /f all from the third character on is the name, with its case kept: "/PIC.BMP" gives
// "IC.BMP". A bare "/p" still asks for a picture, with an empty name.
TEST(ScanOptions, SwitchesByCaseAndPosition) {
  TempDir dir;
  const std::string one = dir.Write("one.txt", "1\rFIRST\r1\rCCW\r1\rMID\r");
  const std::string two = dir.Write("two.txt", "1\rSECOND\r");
  struct Case {
    const char *name;
    std::vector<std::string> args;
    // The expected flags, in the order of the checks below: hasInputFile, secondStar, centreText,
    // counterClockwise, doubleFrame, hasPicture. The rows fill them by position, so a new flag
    // must go into every row at the same place.
    bool input, star, centre, ccw, dbl, picture;
    const char *pictureName;
  };
  // clang-format off
  const Case cases[] = {
      {"nothing", {}, false, false, false, false, false, false, ""},
      {"lower case", {"/s", "/t", "/u", "/l", "/pa.bmp", "/f" + one}, true, true, true, true, true, true, "a.bmp"},
      {"upper case", {"/S", "/T", "/U", "/L", "/Pa.bmp", "/F" + one}, true, true, true, true, true, true, "a.bmp"},
      {"third character", {"/Tx", "/ux", "/ss", "/L1", "/f" + one}, true, false, false, false, false, false, ""},
      {"other case forms", {"-t", "t", "/ t", "\\u"}, false, false, false, false, false, false, ""},
      {"picture alone", {"/p"}, false, false, false, false, false, true, ""},
      {"picture upper with name", {"/PIC.BMP"}, false, false, false, false, false, true, "IC.BMP"},
      {"last picture wins", {"/pa", "/pb"}, false, false, false, false, false, true, "b"},
  };
  // clang-format on

  for (const Case &c : cases) {
    Scan s = RunScan(c.args);
    EXPECT_EQ(s.options.hasInputFile, c.input) << c.name;
    EXPECT_EQ(s.options.secondStar, c.star) << c.name;
    EXPECT_EQ(s.options.centreText, c.centre) << c.name;
    EXPECT_EQ(s.options.counterClockwise, c.ccw) << c.name;
    EXPECT_EQ(s.options.doubleFrame, c.dbl) << c.name;
    EXPECT_EQ(s.options.hasPicture, c.picture) << c.name;
    EXPECT_EQ(s.options.pictureFileName, c.pictureName) << c.name;
  }
}

TEST(ScanOptions, GroupSwitchesAfterTheInputStillCountAndSecondInputReplaces) {
  TempDir dir;
  const std::string one = dir.Write("one.txt", "1\rFIRST\r1\rCCW\r1\rMID\r");
  const std::string two = dir.Write("two.txt", "1\rSECOND\r");
  // /u and /t decide which groups of the file are read, yet here they follow /f. CCW and MID must
  // arrive all the same, so the text may not depend on the switches seen before the file name
  // alone.
  Scan late = RunScan({"/f" + one, "/u", "/t"});
  EXPECT_EQ(late.text.clockwiseCount, 1);
  EXPECT_EQ(late.text.counterClockwiseCount, 1);
  EXPECT_EQ(late.text.counterClockwiseLines[0], "CCW");
  EXPECT_EQ(late.text.centreLines[0], "MID");

  Scan both = RunScan({"/f" + one, "/f" + two});
  EXPECT_EQ(both.options.inputFileName, two);
  EXPECT_EQ(both.text.clockwiseCount, 1);
  EXPECT_EQ(both.text.clockwiseLines[0], "SECOND");
}

TEST(ScanOptions, OnlyTwentyArgumentsAreSeen) {
  TempDir dir;
  const std::string one = dir.Write("one.txt", "1\rA\r");
  // Nineteen fillers make /s the 20th argument and the input file the 21st, so the limit falls
  // between them. The program name is not counted. Taking both off again and adding /f puts the
  // file in 20th place, where it is seen.
  std::vector<std::string> args(19, "x");
  args.push_back("/s");
  args.push_back("/f" + one); // the 21st
  Scan s = RunScan(args);
  EXPECT_TRUE(s.options.secondStar);
  EXPECT_FALSE(s.options.hasInputFile);
  args.pop_back();
  args.pop_back();
  args.push_back("/f" + one); // the 20th
  EXPECT_TRUE(RunScan(args).options.hasInputFile);
}

TEST(ParseCountLine, Forms) {
  struct Case {
    const char *line;
    int count;
  };
  const Case cases[] = {
      {"0", 0},
      {"2", 2},
      {"   3", 3},
      {"+4", 4},
      {"-1", 255},
      {"$5", 5},
      {"$a", 10},
      {"$1F", 31},
      {"-$1", 255},
      {"258", 2},
      {"2 ", 0},
      {"\t2", 0},
      {"", 0},
      {"x", 0},
      {"2x", 0},
      {"$", 0},
      {"+", 0},
      {"$g", 0},
      {"2147483647", 255},
      {"2147483648", 0},
      {"-2147483648", 0},
      {"-2147483649", 0},
      {"$7FFFFFFF", 255},
      {"$80000000", 0},
      {"0002", 2},
      {"1 2", 0},
      {"0x2", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseCountLine(c.line), c.count) << '"' << c.line << '"';
}

// One input file and what must be read from it. ccw and centre say whether the second and third
// group are asked for; the three lists hold the expected lines, and their sizes are the expected
// counts. cut is true where a count above five was reduced, and the rows that leave it out get
// false.
struct TextCase {
  const char *name;
  std::string bytes;
  bool ccw, centre;
  std::vector<std::string> clockwise, counter, middle;
  bool cut = false;
};

// Groups are found by position alone, so without ccw the centre takes the file's second group. A
// wrong count shifts all that follows: in "blank after count" the line "2 " counts as 0 and A and
// B are not read as lines. With 7 lines announced, five are kept and two skipped, so that the next
// count is found where it belongs. "-1" becomes 255 and is cut to five: A is the first line, the
// end of the file leaves the other four empty, and nothing remains for the later groups.
TEST(ReadSealText, Files) {
  const std::string long300(300, 'Z');
  const TextCase cases[] = {
      {"only zero", "0", false, false, {}, {}, {}},
      {"blank after count", "2 \r\nA\r\nB\r\n", false, false, {}, {}, {}},
      {"all groups", "2\r\nA\r\nB\r\n1\r\nC\r\n1\r\nD\r\n", true, true, {"A", "B"}, {"C"}, {"D"}},
      {"centre only takes the next count",
       "2\r\nA\r\nB\r\n1\r\nC\r\n1\r\nD\r\n",
       false,
       true,
       {"A", "B"},
       {},
       {"C"}},
      {"bare line feeds", "2\nA\nB\n", true, true, {}, {}, {}},
      {"line feed inside a line", "1\rA\nB\r", false, false, {"A\nB"}, {}, {}},
      {"cr only and crlf mixed", "2\rA\r\nB", false, false, {"A", "B"}, {}, {}},
      {"end of text byte", "2\r\nA\x1a\r\nB\r\n", false, false, {"A", ""}, {}, {}},
      {"ends early", "3\r\nA", true, false, {"A", "", ""}, {}, {}},
      {"long line cut and rest skipped",
       "2\r" + long300 + "\rB\r",
       false,
       false,
       {std::string(255, 'Z'), "B"},
       {},
       {}},
      {"long count line", std::string(300, '1') + "\r1\rA\r", false, false, {}, {}, {}},
      {"empty lines kept", "3\r\r\rC\r", false, false, {"", "", "C"}, {}, {}},
      {"bytes as they stand", "1\r\x80\x01\xff \t\r", false, false, {"\x80\x01\xff \t"}, {}, {}},
      {"count above five is cut and its lines skipped",
       "7\r1\r2\r3\r4\r5\r6\r7\r1\rCCW\r",
       true,
       false,
       {"1", "2", "3", "4", "5"},
       {"CCW"},
       {},
       true},
      {"negative count eats its lines", "-1\rA\r", true, true, {"A", "", "", "", ""}, {}, {}, true},
  };
  TempDir dir;
  for (const TextCase &c : cases) {
    const std::string path = dir.Write("seal.txt", c.bytes);
    SealText text;
    auto in = std::make_unique<InputStream>();
    ReadSealText(text, path, c.ccw, c.centre, *in);
    EXPECT_FALSE(text.notes.unreadable) << c.name;
    EXPECT_EQ(text.notes.countCut, c.cut) << c.name;
    // The count is checked before the lines and ends the test if it is wrong, since comparing
    // lines of a group of another size would only add misleading failures.
    ASSERT_EQ(text.clockwiseCount, static_cast<int>(c.clockwise.size())) << c.name;
    for (size_t i = 0; i < c.clockwise.size(); ++i)
      EXPECT_EQ(text.clockwiseLines[i], c.clockwise[i]) << c.name << " line " << i;
    ASSERT_EQ(text.counterClockwiseCount, static_cast<int>(c.counter.size())) << c.name;
    for (size_t i = 0; i < c.counter.size(); ++i)
      EXPECT_EQ(text.counterClockwiseLines[i], c.counter[i]) << c.name;
    ASSERT_EQ(text.centreCount, static_cast<int>(c.middle.size())) << c.name;
    for (size_t i = 0; i < c.middle.size(); ++i)
      EXPECT_EQ(text.centreLines[i], c.middle[i]) << c.name;
  }
}

TEST(ReadSealText, MissingFileAndDirectoryLeaveCountsZero) {
  TempDir dir;
  // Two ways to fail: the missing file cannot be opened, while a directory can be opened for
  // reading on Linux and fails only when it is read. Both must be reported as unreadable.
  for (const std::string &path : {(dir.path / "missing.txt").string(), dir.path.string()}) {
    SealText text;
    // A count left over from earlier use, to show that a failed read resets it instead of leaving
    // it alone.
    text.clockwiseCount = 3;
    auto in = std::make_unique<InputStream>();
    ReadSealText(text, path, true, true, *in);
    EXPECT_TRUE(text.notes.unreadable) << path;
    EXPECT_EQ(text.clockwiseCount + text.counterClockwiseCount + text.centreCount, 0);
  }
}

// The reader must take its text and not one byte more, because the answers to later questions come
// from the same stream. The line feed after a CR belongs to the line, but in the last row the byte
// behind the CR is the "N" of the answers and has to stay.
TEST(ReadSealText, EmptyNameReadsStandardInputAndLeavesTheRest) {
  const std::string zeros(255, '0'), letters(300, 'A');
  const struct {
    const char *name;
    std::string bytes;
    int count;
    std::string line; // the first
  } cases[] = {
      {"short lines", "1\r\nSTDIN\r\n", 1, "STDIN"},
      // The rest of a line cut at 255 characters is no key script.
      {"a long count line", zeros + "NY29\r\n", 0, ""},
      {"a long last line", "1\r\n" + letters + "NY29\r\n", 1, letters.substr(0, 255)},
      {"a long line ended by CR alone", "1\r\n" + letters + "\r", 1, letters.substr(0, 255)},
  };
  for (const auto &c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string bytes = c.bytes + "N Y 1\n";
    // The whole input is a few hundred bytes and fits into the pipe's buffer, so it can be written
    // before anybody reads.
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // With the writing end open the pipe would never report its end, and the loop that collects
    // the rest would wait for ever.
    close(fds[1]);
    auto in = std::make_unique<InputStream>();
    AttachInputFd(*in, fds[0]);
    SealText text;
    ReadSealText(text, "", false, false, *in);
    EXPECT_EQ(text.clockwiseCount, c.count) << c.name;
    EXPECT_EQ(text.clockwiseLines[0], c.line) << c.name;
    // What follows the text stays in the stream for the dialogue.
    std::string rest;
    for (int b; (b = ReadByte(*in)) >= 0;)
      rest.push_back(static_cast<char>(b));
    EXPECT_EQ(rest, "N Y 1\n") << c.name;
    close(fds[0]);
  }
}

// In a file or a pipe a bare line feed ends no line, but a terminal delivers nothing else for
// Enter. So the same bytes must be split differently when the descriptor is a terminal.
TEST(ReadSealText, TypedAtATerminalLinesEndWithEnter) {
  int master = -1, slave = -1;
  ASSERT_TRUE(test::OpenPseudoTerminal(master, slave));
  // Enter arrives as a carriage return, which the terminal turns into a line
  // feed; Ctrl-D ends the input.
  const std::string typed = "2\rONE\rTWO\r\x04";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  auto in = std::make_unique<InputStream>();
  AttachInputFd(*in, slave);
  SealText text;
  ReadSealText(text, "", false, false, *in);
  EXPECT_EQ(text.clockwiseCount, 2);
  EXPECT_EQ(text.clockwiseLines[0], "ONE");
  EXPECT_EQ(text.clockwiseLines[1], "TWO");
  close(slave);
  close(master);
}

// UTF-8 text in code page 866: what the code page lacks, and what is no
// UTF-8, becomes a blank named by its line and column.
TEST(Cp866FromUtf8Source, CharactersAndBlanks) {
  using B = BlankedCharacter;
  // Lines and columns count from 1, and columns count characters, not bytes: in "A«中»" the three
  // signs stand at 2, 3 and 4 although they take two, three and two bytes. Code 0 marks bytes that
  // are no UTF-8. A sequence broken off, such as E2 95, gives one blank, and the line feed after a
  // lone D0 is kept. The literal behind "\xFF" is split because the "A" would otherwise be read as
  // another hexadecimal digit.
  const struct {
    const char *name;
    std::string utf8;
    std::string cp866;
    std::vector<B> blanked;
  } cases[] = {
      {"ASCII and its controls", "1\nAB\tC\r\n", "1\nAB\tC\r\n", {}},
      {"Russian", "ПРИВЕТ ёж\n", std::string("ПРИВЕТ ёж"_cp866) + "\n", {}},
      {"the PC's pictures and lines", "☺═│№", "\x01\xCD\xB3\xFC", {}},
      {"lacking",
       "1\nA«中»\n😀",
       "1\nA   \n ",
       {B{2, 2, 0xAB}, B{2, 3, 0x4E2D}, B{2, 4, 0xBB}, B{3, 1, 0x1F600}}},
      {"the pictures of the line ends and of 0x1A",
       "◙♪→",
       "   ",
       {B{1, 1, 0x25D9}, B{1, 2, 0x266A}, B{1, 3, 0x2192}}},
      {"no UTF-8",
       "\xFF"
       "A\xD0\nB\xE2\x95",
       " A \nB ",
       {B{1, 1, 0}, B{1, 3, 0}, B{2, 2, 0}}},
  };
  for (const auto &c : cases) {
    size_t at = 0;
    ByteSource utf8;
    // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would be -1 and look like
    // the end of the input.
    utf8.next = [&] { return at < c.utf8.size() ? static_cast<uint8_t>(c.utf8[at++]) : -1; };
    utf8.peek = [&] { return at < c.utf8.size() ? static_cast<uint8_t>(c.utf8[at]) : -1; };
    std::vector<B> blanked;
    ByteSource cp866 = Cp866FromUtf8Source(utf8, blanked);
    std::string out;
    for (int b; (b = cp866.next()) >= 0;) {
      EXPECT_EQ(cp866.peek(), cp866.peek()) << c.name; // looking takes nothing
      out.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(out, c.cp866) << c.name;
    // Since the loop peeks twice after each byte, this also shows that looking at a blanked
    // character does not record it again.
    EXPECT_EQ(blanked, c.blanked) << c.name;
  }
}

// Typed at a terminal whose locale is UTF-8, the text is UTF-8; from a pipe
// it is code page 866 bytes as they stand, whatever the locale.
TEST(ReadSealText, TypedAtAUtf8TerminalIsConvertedAndAPipeIsNot) {
  const char *old = std::getenv("LC_ALL");
  // A copy, because setenv may make the pointer from getenv invalid. Afterwards old serves only to
  // tell whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  const std::string typed = "2\nПРИВЕТ «1»\nёж\n";
  int master = -1, slave = -1;
  ASSERT_TRUE(test::OpenPseudoTerminal(master, slave));
  std::string keys = typed + "\x04";
  for (char &ch : keys)
    ch = ch == '\n' ? '\r' : ch;
  ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  auto in = std::make_unique<InputStream>();
  AttachInputFd(*in, slave);
  SealText text;
  ReadSealText(text, "", false, false, *in);
  EXPECT_EQ(text.clockwiseCount, 2);
  EXPECT_EQ(text.clockwiseLines[0], std::string("ПРИВЕТ  1 "_cp866));
  EXPECT_EQ(text.clockwiseLines[1], std::string("ёж"_cp866));
  EXPECT_EQ(text.notes.blanked, (std::vector<BlankedCharacter>{{2, 8, 0xAB}, {2, 10, 0xBB}}));
  close(slave);
  close(master);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  close(fds[1]);
  // The same stream and text are used again, so what the terminal left in them, its kind of input,
  // its lines and its notes, must not carry over to the pipe.
  AttachInputFd(*in, fds[0]);
  ReadSealText(text, "", false, false, *in);
  EXPECT_EQ(text.clockwiseCount, 0) << "a line feed alone ends no line of a file or a pipe";
  close(fds[0]);
  const std::string piped = "1\r\nПРИВЕТ\r\n";
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
  close(fds[1]);
  AttachInputFd(*in, fds[0]);
  ReadSealText(text, "", false, false, *in);
  EXPECT_EQ(text.clockwiseLines[0], "ПРИВЕТ") << "the UTF-8 bytes themselves";
  EXPECT_TRUE(text.notes.blanked.empty());
  close(fds[0]);
  // A variable that was not set is removed again, as an empty LC_ALL would not be the same state
  // for later tests.
  if (old)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

// Each stage's percentage lands right behind its heading, wherever the
// cursor stood before.
TEST(ScreenProgress, EachStageWritesBehindItsHeading) {
  const std::pair<Stage, std::string> stages[] = {
      {Stage::Rings, std::string("Рисуются рамки..."_cp866)},
      {Stage::Centre, std::string("Рисуется центр печати..."_cp866)},
      {Stage::Lettering, std::string("Печатаются буквы..."_cp866)},
  };
  // Declared before the console, which is given its address, so that it is destroyed after it.
  std::string capture;
  Console console;
  OpenConsole(console, {.fd = -1, .sink = ScreenSink::Transcript, .charset = "UTF-8", .capture = &capture});
  // The banner, the wait messages and the headings go out in the order of a real run. That puts
  // each heading into the row PlaceOf gives for its stage.
  Write(console, Banner());
  PrintWaitMessages(console);
  for (const auto &[stage, heading] : stages)
    WriteLine(console, heading);
  const ProgressFn progress = ScreenProgress(console);
  for (const auto &[stage, heading] : stages) {
    // The cursor is moved off before each call, so a percentage written at the cursor instead of
    // at the stage's own place would be missing from the row compared below.
    GotoXY(console, 1, 20);
    progress(stage, 42);
    // The row is compared as a whole and in code page 866, the encoding of the headings, although
    // the console's charset is UTF-8.
    EXPECT_EQ(ScreenRow(console, PlaceOf(stage).row), heading + "42%") << heading;
  }
}

} // namespace
} // namespace zolvo
