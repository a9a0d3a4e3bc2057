// One whole run in a real terminal (tmux): real key presses through the
// preview, an effect, an undo and the finish.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/cp866.h"
#include "support.h"

namespace zolvo {
namespace {

namespace fs = std::filesystem;

// zolvo on the seal in dir, in a tmux window of columns x rows.
struct Tmux : test::Tmux {
  Tmux(const fs::path &dir, int columns, int rows)
      : test::Tmux("cd '" + dir.string() +
                       "' && ZOLVO_SEED=4 '" ZOLVO_BINARY "' /fseal.txt; echo RC=\\$?; sleep 600",
                   columns, rows) {}
};

// A one-line seal run in a terminal: skipped where tmux is missing.
class OneLineSeal : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::Tmux::Available())
      GTEST_SKIP() << "tmux is not installed";
    dir.Write("seal.txt", "1\nПЕЧАТЬ\n");
  }
  // Starts the run in a window of columns x rows; true once its first
  // question is on the screen.
  bool Start(int columns, int rows) {
    tmux = std::make_unique<Tmux>(dir.path, columns, rows);
    return tmux->WaitFor("Желаете посмотреть результат?(Y/N)");
  }
  test::TempDir dir;
  std::unique_ptr<Tmux> tmux;
};

TEST(Terminal, PreviewEffectUndoAndFinishWithRealKeys) {
  if (!test::Tmux::Available())
    GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  dir.Write("seal.txt", "2\nКРУГЛАЯ ПЕЧАТЬ\nДЛЯ ПРОВЕРКИ\n");
  Tmux tmux(dir.path, 170, 56);
  ASSERT_TRUE(tmux.WaitFor("Желаете посмотреть результат?(Y/N)")) << tmux.Screen();
  EXPECT_TRUE(fs::exists(dir.path / "1.und"));

  tmux.Keys("y");
  ASSERT_TRUE(tmux.WaitFor("\u28ff")) << "the preview shows ink in braille cells";
  EXPECT_EQ(tmux.Screen().find("Желаете"), std::string::npos);
  for (int i = 0; i < 3; ++i)
    tmux.Keys("Down");
  tmux.Keys("Right");
  const std::string panned = tmux.Screen();
  // The pointer at the bottom right corner moves the window there.
  tmux.Keys("-l \"$(printf '\\033[<35;160;50M')\"");
  EXPECT_TRUE(tmux.WaitForChange(panned)) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("(Y/N)\n")) << tmux.Screen();
  const std::string afterPreview = tmux.Screen();
  EXPECT_EQ(afterPreview.find("\u28ff"), std::string::npos) << "text screen back";
  EXPECT_EQ(afterPreview.rfind("Желаете поиздеваться над печатью", 0), 0u) << afterPreview;

  tmux.Keys("y");
  ASSERT_TRUE(tmux.WaitFor("2. Придать не точность"));
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Введите число случайных линий:"));
  tmux.Keys("3 0 0 0 BSpace Enter");
  ASSERT_TRUE(tmux.WaitFor("Введите допуск по пикселям:"));
  tmux.Keys("2 Enter");
  ASSERT_TRUE(tmux.WaitFor("0. К центру"));
  tmux.Keys("9 Enter");
  ASSERT_TRUE(tmux.WaitFor("Пошел процесс...100%")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("\n300\n"), std::string::npos) << "Backspace took the last 0 back";
  EXPECT_TRUE(fs::exists(dir.path / "2.und"));

  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("(Y/N/Undo)")) << tmux.Screen();
  tmux.Keys("u");
  ASSERT_TRUE(tmux.WaitFor("Было сделано 2 изменений. Введите какое загрузить от 1 до 2"));
  tmux.Keys("1 Enter");
  ASSERT_TRUE(tmux.WaitFor("Желаете проверить?(Y/N)"));
  EXPECT_FALSE(fs::exists(dir.path / "2.und"));
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("т.п.)?(Y/N)\n")) << tmux.Screen();
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("RC=0")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("До новых встреч! Возможно еще увидимся..."), std::string::npos);
  EXPECT_EQ(test::ReadBytes(dir.path / "zolvo.bmp").size(), 590902u);
  EXPECT_FALSE(fs::exists(dir.path / "1.und"));
}

TEST_F(OneLineSeal, ASmallTerminalSaysHowLargeItNeedsToBe) {
  ASSERT_TRUE(Start(100, 30)) << tmux->Screen();
  tmux->Keys("y");
  ASSERT_TRUE(tmux->WaitFor(" Видна часть: нужно окно 160x51, сейчас 100x30.  O - вся печать, Esc - выход"))
      << tmux->Screen();
  tmux->Keys("Escape");
  tmux->Keys("n");
  ASSERT_TRUE(tmux->WaitFor("RC=0")) << tmux->Screen();
}

// Rows of a screen that show ink in braille, and the columns of the first and
// last such cell over all of them.
struct BrailleInk {
  int rows = 0, first = 9999, last = -1;
};

BrailleInk InkOf(const std::string &screen) {
  BrailleInk ink;
  for (const std::string &line : test::Lines(screen)) {
    bool any = false;
    int column = 0;
    for (size_t i = 0; i < line.size(); ++column) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (line.compare(i, 2, "\xE2\xA0") == 0 || line.compare(i, 2, "\xE2\xA1") == 0 ||
          line.compare(i, 2, "\xE2\xA2") == 0 || line.compare(i, 2, "\xE2\xA3") == 0) {
        if (line.compare(i, 3, "\u2800") != 0) {
          any = true;
          ink.first = std::min(ink.first, column);
          ink.last = std::max(ink.last, column);
        }
      }
      i += n;
    }
    ink.rows += any;
  }
  return ink;
}

TEST_F(OneLineSeal, ASmallTerminalSaysSoAtTheTopAndGetsTheScreenAsLines) {
  ASSERT_TRUE(Start(60, 20)) << tmux->Screen();
  const std::vector<std::string> lines = test::Lines(tmux->Screen());
  ASSERT_FALSE(lines.empty());
  // The note wraps at 60 columns, as the terminal wraps any long line.
  EXPECT_EQ(lines[0] + lines[1],
            "Окно терминала меньше 80x25 (сейчас 60x20): экран идет строками. Для обычного "
            "вида нужно окно не меньше 80x25.");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Рисуется центр печати...100%"), lines.end())
      << tmux->Screen();
  tmux->Keys("n");
  ASSERT_TRUE(tmux->WaitFor("Желаете поиздеваться над печатью(размазать, не точность и т.\nп.)?(Y/N)"))
      << tmux->Screen();
  tmux->Keys("n");
  ASSERT_TRUE(tmux->WaitFor("RC=0")) << tmux->Screen();
  EXPECT_NE(tmux->Screen().find("До новых встреч! Возможно еще увидимся..."), std::string::npos);
  EXPECT_EQ(test::ReadBytes(dir.path / "zolvo.bmp").size(), 590902u);
}

// A terminal made smaller than 80 x 25 during the run: the prompts below its
// last row would be out of sight, so the screen goes on as lines from then on,
// after the same note as at start.
TEST_F(OneLineSeal, ATerminalMadeSmallDuringTheRunGoesOnAsLines) {
  ASSERT_TRUE(Start(100, 30)) << tmux->Screen();
  tmux->Run("resize-window -t run -x 70 -y 10");
  tmux->Keys("n");
  ASSERT_TRUE(tmux->WaitFor("т.п.)?(Y/N)\n")) << tmux->Screen();
  tmux->Keys("n");
  ASSERT_TRUE(tmux->WaitFor("RC=0")) << tmux->Screen();
  const std::string screen = tmux->Screen();
  EXPECT_NE(screen.find("До новых встреч! Возможно еще увидимся..."), std::string::npos) << screen;
  tmux->Run("resize-window -t run -x 100 -y 30");
  const std::string all = tmux->Run("capture-pane -p -S -100 -t run").out;
  EXPECT_NE(all.find("Окно терминала меньше 80x25 (сейчас 70x10): экран идет строками."), std::string::npos)
      << all;
}

// Keys from the terminal, the screen into a pipe: each row goes out as soon
// as it is complete, so the question is there before the key is pressed, and
// what comes out in the end is the transcript of a run without a terminal.
TEST(Terminal, ThroughAPipeEachQuestionIsThereBeforeItsKey) {
  if (!test::Tmux::Available())
    GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  dir.Write("seal.txt", "1\nПЕЧАТЬ\n");
  const std::string plain =
      test::Shell("cd '" + dir.path.string() + "' && LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' /fseal.txt </dev/null")
          .out;
  test::Tmux tmux("cd '" + dir.path.string() +
                      "' && LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' /fseal.txt | cat; echo RC=\\$?; sleep 600",
                  100, 30);
  ASSERT_TRUE(tmux.WaitFor("Желаете посмотреть результат?(Y/N)\n")) << tmux.Screen();
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("т.п.)?(Y/N)\n")) << tmux.Screen();
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("RC=0")) << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_EQ(screen.substr(0, screen.find("RC=0")), plain);
}

// "/f" alone at a terminal: a line says what to type and how to end it; once
// the text is read the screen starts afresh, as without it.
TEST(Terminal, TypedTextIsAskedForAndTheScreenStartsAfresh) {
  if (!test::Tmux::Available())
    GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  test::Tmux tmux("cd '" + dir.path.string() +
                      "' && LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' /f; echo RC=\\$?; sleep 600",
                  100, 30);
  ASSERT_TRUE(tmux.WaitFor("Текст печати: число строк, затем строки; Ctrl-D в начале строки - конец текста."))
      << tmux.Screen();
  tmux.Line("2");
  tmux.Line("ONE");
  tmux.Keys("C-d");
  ASSERT_TRUE(tmux.WaitFor("Желаете посмотреть результат?(Y/N)")) << tmux.Screen();
  const std::vector<std::string> lines = test::Lines(tmux.Screen());
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0].rfind("═══", 0), 0u) << tmux.Screen();
  EXPECT_EQ(lines[5], "Рисуются рамки...100%");
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("т.п.)?(Y/N)\n")) << tmux.Screen();
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("RC=0")) << tmux.Screen();
}

// Typed in a UTF-8 terminal, the text is drawn as the same words in a code
// page 866 file would be; what the code page lacks is a blank, and a note
// after the run names it.
TEST(Terminal, TextTypedInUtf8IsDrawnInCodePage866) {
  if (!test::Tmux::Available())
    GTEST_SKIP() << "tmux is not installed";
  test::TempDir typed, file;
  test::Tmux tmux("cd '" + typed.path.string() +
                      "' && LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' /f; echo RC=\\$?; sleep 600",
                  100, 30);
  ASSERT_TRUE(tmux.WaitFor("Ctrl-D в начале строки - конец текста.")) << tmux.Screen();
  tmux.Line("2");
  tmux.Line("ПРИВЕТ Ёж №5 «中»");
  tmux.Line("тест");
  ASSERT_TRUE(tmux.WaitFor("Желаете посмотреть результат?(Y/N)")) << tmux.Screen();
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("т.п.)?(Y/N)\n")) << tmux.Screen();
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitFor("RC=0")) << tmux.Screen();
  std::string screen = tmux.Screen();
  for (size_t at; (at = screen.find('\n')) != std::string::npos;)
    screen.replace(at, 1, " ");
  EXPECT_NE(
      screen.find("Внимание: этих знаков нет в кодовой странице 866, на печати вместо них пробелы: "
                  "строка 2, знак 14 (U+00AB); строка 2, знак 15 (U+4E2D); строка 2, знак 16 (U+00BB)."),
      std::string::npos)
      << tmux.Screen();

  file.Write("seal.txt", "2\r\n" + std::string("ПРИВЕТ Ёж "_cp866) +
                             "\xFC"
                             "5    \r\n" +
                             std::string("тест"_cp866) + "\r\n");
  ASSERT_EQ(
      test::Shell("cd '" + file.path.string() + "' && '" ZOLVO_BINARY "' /fseal.txt </dev/null >/dev/null")
          .code,
      0);
  const std::vector<uint8_t> image = test::ReadBytes(typed.path / "zolvo.bmp");
  EXPECT_EQ(image.size(), 590902u);
  EXPECT_TRUE(image == test::ReadBytes(file.path / "zolvo.bmp"));
}

TEST_F(OneLineSeal, OShowsTheWholeSealAndBack) {
  ASSERT_TRUE(Start(100, 30)) << tmux->Screen();
  tmux->Keys("y");
  ASSERT_TRUE(tmux->WaitFor("O - вся печать")) << tmux->Screen();
  const std::string window = tmux->Settled();
  tmux->Keys("o");
  ASSERT_TRUE(tmux->WaitFor("Вся печать. O - окно 320x200, Esc - выход")) << tmux->Screen();
  // 29 rows of cells above the hint hold 116 x 116 dots, 58 cells wide,
  // centred: the rings reach every row and both sides.
  const BrailleInk whole = InkOf(tmux->Settled());
  EXPECT_EQ(whole.rows, 29) << tmux->Screen();
  EXPECT_EQ(whole.first, 21) << tmux->Screen();
  EXPECT_EQ(whole.last, 78) << tmux->Screen();
  tmux->Keys("o");
  ASSERT_TRUE(tmux->WaitFor("O - вся печать")) << tmux->Screen();
  EXPECT_EQ(tmux->Settled(), window);
  tmux->Keys("Escape");
  ASSERT_TRUE(tmux->WaitFor("(Y/N)\n")) << tmux->Screen();
  tmux->Keys("n");
  ASSERT_TRUE(tmux->WaitFor("RC=0")) << tmux->Screen();
}

} // namespace
} // namespace zolvo
