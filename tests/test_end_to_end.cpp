// The zolvo program as a user runs it: transcripts, exit codes, the screen
// in a real terminal.
#include <gtest/gtest.h>

#include "support.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using zolvo::test::Columns;
using zolvo::test::Lines;
using zolvo::test::Shell;
using zolvo::test::TempDir;
using Result = zolvo::test::ShellResult;

// Runs zolvo in dir with standard input from /dev/null and a UTF-8 locale.
Result Zolvo(const TempDir &dir, const std::string &args) {
  return Shell("cd '" + dir.path.string() + "' && LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' " + args +
               " </dev/null 2>&1");
}

const char kUsage[] = R"(
Используйте: zolvo /f<входной файл> и если надо /s /t /u /l /p<имя картинки>
Параметры:
/s - второй вид звезды(*)
/t - печать не государственная, а содержит в середине текст
/u - текст направлен против часовой стрелки
/l - печать с двойной рамкой
/p - печатаеться в ценр печати картинка в формате BMP 256,
                                за изображаемый пиксель берутся все четные числа
Параметры входного файла:
Количество строк, идущих по часовой стрелке
Строка 1
Строка 2
и т.д
Количество строк, идущих против часовой стрелки(только с параметром /u)
Строка 1
и т.д
Количество строк находящихся в середине печати(только с параметром /t)
Строка 1
и т.д
Удачного создания печати!(Good Luck)
)";

// The transcript is the classic usage alone; standard error has one line
// in the locale's language that points to the modern form.
TEST(EndToEnd, UsageTranscript) {
  TempDir dir;
  const bool russian = Shell("locale -a | grep -qix ru_RU.utf8").code == 0;
  for (const char *args : {"", "seal.txt", "/t /u /s /l",
                           "x x x x x x x x x x x x x x x x x x x x /fseal.txt", "'' /fseal.txt"}) {
    Result r = Shell("cd '" + dir.path.string() + "' && LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' " + args +
                     " </dev/null 2>err");
    EXPECT_EQ(r.code, 0) << args;
    auto lines = Lines(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Columns(lines[0]), 80u) << args;
    EXPECT_NE(lines[0].find("ZOLVO"), std::string::npos);
    EXPECT_EQ(r.out.substr(lines[0].size() + 1), kUsage) << args;
    EXPECT_FALSE(fs::exists(dir.path / "zolvo.bmp"));
    const std::vector<uint8_t> err = zolvo::test::ReadBytes(dir.path / "err");
    EXPECT_EQ(
        std::string(err.begin(), err.end()),
        "zolvo: zolvo --help lists the options of the modern form (UTF-8 text, PNG and SVG, any font)\n")
        << args;
    if (russian) {
      EXPECT_EQ(Shell("cd '" + dir.path.string() + "' && LC_ALL=ru_RU.UTF-8 '" ZOLVO_BINARY "' " + args +
                      " </dev/null 2>&1 >/dev/null")
                    .out,
                "zolvo: параметры современной формы (текст в UTF-8, PNG и SVG, любой шрифт) перечисляет "
                "zolvo --help\n")
          << args;
    }
  }
  // A run that goes on says nothing of it.
  dir.Write("seal.txt", "1\r\nSEAL\r\n");
  EXPECT_EQ(
      Shell("cd '" + dir.path.string() + "' && '" ZOLVO_BINARY "' /fseal.txt </dev/null 2>&1 >/dev/null").out,
      "");
}

TEST(EndToEnd, RunTranscriptShowsTheStagesInTheirRows) {
  TempDir dir;
  dir.Write("seal.txt", "1\r\nSEAL\r\n");
  // With "/t" and no centre lines the centre stage writes no percentage; the
  // rows below it stay where they belong all the same.
  for (const char *args : {"/fseal.txt", "/t /fseal.txt", "/fmissing.txt /t", "/l /u /s /fseal.txt"}) {
    Result r = Zolvo(dir, args);
    EXPECT_EQ(r.code, 0) << r.out;
    auto lines = Lines(r.out);
    ASSERT_GE(lines.size(), 8u) << r.out;
    EXPECT_EQ(Columns(lines[0]), 80u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Подождите, пожалуйста.....");
    EXPECT_EQ(lines[3], "Если у вас тормозной компьютер, этот процесс может занять несколько минут.");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Рисуются рамки...100%") << args;
    EXPECT_EQ(lines[6].rfind("Рисуется центр печати...", 0), 0u) << args;
    EXPECT_EQ(lines[7].rfind("Печатаются буквы...", 0), 0u) << args;
    EXPECT_NE(r.out.find("Сохранение печати в формате BMP 768*768*256 под иминем ZOLVO.BMP\n\n"
                         "До новых встреч! Возможно еще увидимся...\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(fs::file_size(dir.path / "zolvo.bmp"), 590902u);
  }
}

TEST(EndToEnd, MissingInputFileIsToldAfterTheLastLine) {
  TempDir dir;
  Result r = Zolvo(dir, "/fmissing.txt");
  EXPECT_EQ(r.code, 0);
  auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[5], "Рисуются рамки...100%");
  EXPECT_EQ(lines[lines.size() - 2], "До новых встреч! Возможно еще увидимся...");
  EXPECT_NE(lines.back().find("missing.txt"), std::string::npos) << lines.back();
  EXPECT_TRUE(fs::exists(dir.path / "zolvo.bmp"));
}

TEST(EndToEnd, AnImageThatCannotBeSavedEndsWithCodeTwo) {
  TempDir dir;
  dir.Write("seal.txt", "0\r\n");
  fs::create_directory(dir.path / "zolvo.bmp"); // a name that cannot be replaced by a file
  dir.Write("zolvo.bmp/keep", "x");
  fs::create_directory(dir.path / "tmp"); // where the copy goes, not the machine's /tmp
  Result r = Shell("cd '" + dir.path.string() +
                   "' && TMPDIR=\"$PWD/tmp\" LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' /fseal.txt </dev/null 2>&1");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("Не удалось записать zolvo.bmp"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir.path / "zolvo.bmp/keep"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "tmp"), fs::directory_iterator{}), 1) << r.out;
}

TEST(EndToEnd, CodePage866Locale) {
  const std::string locale = Shell("locale -a 2>/dev/null | grep -i -m1 -E '^ru_RU\\.(ibm|cp)866$'").out;
  if (locale.empty())
    GTEST_SKIP() << "no code page 866 locale installed";
  TempDir dir;
  Result r = Shell("cd '" + dir.path.string() + "' && LC_ALL=" + locale.substr(0, locale.size() - 1) +
                   " '" ZOLVO_BINARY "' </dev/null");
  EXPECT_NE(r.out.find("\x8f\xa0\xe0\xa0\xac\xa5\xe2\xe0\xeb:"), std::string::npos); // "Параметры:"
  EXPECT_EQ(r.out.find("\xd0"), std::string::npos);                                  // no UTF-8 Cyrillic
}

// In a 200-column tmux window the screen is drawn in its top-left 80 x 25
// cells: the banner fills one 80-column row, the percentages stand right
// behind their headings.
TEST(EndToEnd, TerminalScreenInTmux) {
  if (!zolvo::test::Tmux::Available())
    GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.Write("seal.txt", "2\r\nFIRST LINE\r\nSECOND LINE\r\n");
  zolvo::test::Tmux tmux(
      "cd '" + dir.path.string() + "' && LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' /fseal.txt; sleep 600", 200, 50);
  ASSERT_TRUE(tmux.WaitFor("Желаете посмотреть результат?(Y/N)")) << tmux.Screen();
  const std::vector<std::string> rows = Lines(tmux.Screen());
  ASSERT_GE(rows.size(), 8u);
  EXPECT_EQ(Columns(rows[0]), 80u) << rows[0];
  EXPECT_EQ(rows[2], "Подождите, пожалуйста.....");
  EXPECT_EQ(rows[5], "Рисуются рамки...100%");
  EXPECT_EQ(rows[6], "Рисуется центр печати...100%");
  EXPECT_EQ(rows[7], "Печатаются буквы...100%");
}

// Ctrl-C at a question: the run's snapshot is deleted, the terminal is back
// in its own modes, and the exit code tells of the signal.
TEST(EndToEnd, CtrlCInTmuxCleansUp) {
  if (!zolvo::test::Tmux::Available())
    GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.Write("seal.txt", "1\r\nCTRL C\r\n");
  // The shell ignores SIGINT so that it lives on to record what followed.
  zolvo::test::Tmux tmux("cd '" + dir.path.string() +
                             "' && trap '' INT && LC_ALL=C.UTF-8 '" ZOLVO_BINARY
                             "' /fseal.txt; echo \\$? > rc; stty -a > stty; touch ended; sleep 600",
                         120, 40);
  ASSERT_TRUE(tmux.WaitFor("Желаете посмотреть результат?(Y/N)")) << tmux.Screen();
  EXPECT_TRUE(fs::exists(dir.path / "1.und"));
  tmux.Keys("C-c");
  ASSERT_TRUE(zolvo::test::WaitForFile(dir.path / "ended")) << tmux.Screen();
  EXPECT_EQ(Shell("cat '" + (dir.path / "rc").string() + "'").out, "130\n");
  EXPECT_FALSE(fs::exists(dir.path / "1.und"));
  const std::string modes = Shell("cat '" + (dir.path / "stty").string() + "'").out;
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
}

} // namespace
