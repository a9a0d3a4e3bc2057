// The finishing dialogue driven by key scripts, in process and through the
// real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "canvas/primitives.h"
#include "finishing/dialogue.h"
#include "support.h"

namespace zolvo {
namespace {

namespace fs = std::filesystem;

Canvas Seal() {
  Canvas c;
  for (int r = 300; r <= 377; r += 11)
    DrawRing(c, 384, 384, r);
  DrawDisk(c, 384, 384, 40);
  return c;
}

std::vector<uint8_t> ImageOf(const Canvas &canvas) {
  auto header = OutputImageHeader();
  std::vector<uint8_t> bytes(header.begin(), header.end());
  uint8_t row[kCanvasSize];
  for (int y = kCanvasSize; y >= 1; --y) {
    OutputImageRow(canvas, y, row);
    bytes.insert(bytes.end(), row, row + kCanvasSize);
  }
  return bytes;
}

// One dialogue in a fresh current directory, after snapshot 1 was saved.
struct Dialogue {
  test::TempDir dir;
  fs::path previous = fs::current_path();
  InputStream input;
  Keyboard keyboard;
  Mouse mouse;
  std::unique_ptr<GraphicsScreen> graphics = std::make_unique<GraphicsScreen>();
  Console console;
  std::string transcript;
  Canvas canvas = Seal();
  SnapshotStore snapshots;
  RandomSource random;
  Finishing finishing{Devices{console, keyboard, mouse, *graphics}, canvas, snapshots, random, {}, {}, {}};
  DialogueResult result;
  std::vector<std::string> lines;

  explicit Dialogue(const std::string &script) {
    fs::current_path(dir.path);
    OpenInputFile(input, dir.Write("script", script).c_str());
    OpenKeyboard(keyboard, input, KeySource::Script);
    OpenConsole(console,
                ConsoleConfig{.sink = ScreenSink::Transcript, .charset = "UTF-8", .capture = &transcript});
    SeedRandom(random, 42);
    snapshots.count = 1;
    SaveSnapshot(snapshots, canvas);
    result = RunFinishingDialogue(finishing);
    CloseConsole(console);
    lines = test::Lines(transcript);
  }
  ~Dialogue() { fs::current_path(previous); }
  bool Says(const std::string &line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int Count(const std::string &line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  bool NoSnapshotLeft() const {
    for (const auto &e : fs::directory_iterator(dir.path))
      if (e.path().extension() == ".und")
        return false;
    return true;
  }
};

const char kLook[] = "Желаете посмотреть результат?(Y/N)";
const char kChange[] = "Желаете поиздеваться над печатью(размазать, не точность и т.п.)?(Y/N)";
const char kChangeUndo[] = "Желаете поиздеваться над печатью(размазать, не точность и т.п.)?(Y/N/Undo)";
const char kBye[] = "До новых встреч! Возможно еще увидимся...";

TEST(Dialogue, NothingChangedWritesTheSeal) {
  Dialogue d("N N");
  const std::vector<std::string> expected = {
      kLook, kChange, "Сохранение печати в формате BMP 768*768*256 под иминем ZOLVO.BMP", "", kBye};
  EXPECT_EQ(d.lines, expected);
  EXPECT_TRUE(d.result.image.written);
  EXPECT_EQ(test::ReadBytes(d.dir.path / "zolvo.bmp"), ImageOf(Seal()));
  EXPECT_TRUE(d.NoSnapshotLeft());
}

TEST(Dialogue, AnEffectEndsUpInTheImage) {
  Dialogue d("N Y 1 3000\n4\n9\nN N");
  EXPECT_TRUE(d.Says("Пошел процесс...100%"));
  EXPECT_EQ(d.Count(kLook), 2);
  EXPECT_TRUE(d.Says(kChangeUndo));
  EXPECT_EQ(d.snapshots.count, 2);
  const auto image = test::ReadBytes(d.dir.path / "zolvo.bmp");
  EXPECT_EQ(image, ImageOf(d.canvas));
  EXPECT_NE(image, ImageOf(Seal()));
  EXPECT_TRUE(d.NoSnapshotLeft());
}

TEST(Dialogue, UndoAtCountOne) {
  Dialogue d("N U 1\nN N");
  EXPECT_TRUE(d.Says("Было сделано 1 изменений. Введите какое загрузить от 1 до 1"));
  EXPECT_TRUE(d.Says("Желаете проверить?(Y/N)"));
  EXPECT_EQ(d.Count(kChange), 2);
  EXPECT_EQ(d.snapshots.count, 1);
  EXPECT_TRUE(d.NoSnapshotLeft());
}

TEST(Dialogue, TwoEffectsThenUndoToTheSeal) {
  Dialogue d("N Y 2 500\n9\nN Y 1 500\n2\n0\nN U 0\n7\n1\nN N");
  EXPECT_TRUE(d.Says("Было сделано 3 изменений. Введите какое загрузить от 1 до 3"));
  EXPECT_TRUE(d.Says("Нет такого снимка."));
  EXPECT_EQ(d.snapshots.count, 1);
  EXPECT_EQ(d.lines[d.lines.size() - 4], kChange); // the last question has no Undo
  EXPECT_EQ(test::ReadBytes(d.dir.path / "zolvo.bmp"), ImageOf(Seal()));
  EXPECT_TRUE(d.NoSnapshotLeft());
}

TEST(Dialogue, PreviewFromTheQuestions) {
  Dialogue d("Y \x1b[C\x1b Y 2 10\n9\nY \x1b[B\x1b N Y \x1b[C\x1b");
  // The second preview started afresh at column 1; the N that ended Change
  // also ended FinishWait at once, so the last Y opened nothing.
  EXPECT_EQ(d.finishing.preview.lastOrigin.column, 1);
  EXPECT_EQ(d.finishing.preview.lastOrigin.row, 9);
  EXPECT_TRUE(d.result.image.written);
  EXPECT_EQ(d.snapshots.count, 2);
  EXPECT_FALSE(KeysExhausted(d.keyboard));
}

TEST(Dialogue, EndOfInputAtEveryStateDeclines) {
  const char *scripts[] = {"",
                           "N",
                           "Y",
                           "Y \x1b[B",
                           "N Y",
                           "N Y 1",
                           "N Y 1 5",
                           "N Y 1 5\n3",
                           "N Y 1 5\n3\n9\n",
                           "N Y 2 5\n9\nY",
                           "N U",
                           "N U 9",
                           "N Y 2 0\n0\n",
                           "N Y 2 0\n0\nN Y"};
  for (const char *script : scripts) {
    Dialogue d(script);
    EXPECT_TRUE(d.result.image.written) << script;
    EXPECT_TRUE(d.Says(kBye)) << script;
    EXPECT_TRUE(d.NoSnapshotLeft()) << script;
  }
}

TEST(Dialogue, TheTwoHundredFiftySixthEffectIsRefused) {
  std::string script = "N";
  for (int i = 0; i < 255; ++i)
    script += " Y 2 0\n0\nN";
  script += " N";
  Dialogue d(script);
  EXPECT_EQ(d.snapshots.count, 255);
  EXPECT_TRUE(d.Says("Больше изменений не сохранить: сделано 254, отмените какие-нибудь (Undo)."));
  EXPECT_TRUE(d.NoSnapshotLeft());
}

// The real program, in a scratch directory, with a script on standard input.
struct Program {
  test::TempDir dir;
  test::ShellResult run;
  Program(const std::string &script, const std::string &setup = "") {
    dir.Write("seal.txt", "1\nSEAL\n");
    dir.Write("keys", script);
    run = test::Shell("cd '" + dir.path.string() + "' && " + setup +
                      "ZOLVO_SEED=9 '" ZOLVO_BINARY "' /fseal.txt <keys 2>&1");
  }
  bool Has(const std::string &name) const { return fs::exists(dir.path / name); }
};

TEST(ProgramScript, SmearsFiveHundredLines) {
  Program p("N Y 1 500\n3\n9\nN N\n");
  EXPECT_EQ(p.run.code, 0) << p.run.out;
  EXPECT_NE(p.run.out.find("Введите допуск по пикселям:\n3\n"), std::string::npos) << p.run.out;
  EXPECT_NE(p.run.out.find("Пошел процесс...100%"), std::string::npos);
  EXPECT_TRUE(p.Has("zolvo.bmp"));
  EXPECT_FALSE(p.Has("1.und") || p.Has("2.und"));
  Program again("N Y 1 500\n3\n9\nN N\n");
  EXPECT_EQ(test::ReadBytes(p.dir.path / "zolvo.bmp"), test::ReadBytes(again.dir.path / "zolvo.bmp"));
}

TEST(ProgramScript, NoInputSimplyWritesTheSeal) {
  test::TempDir dir;
  dir.Write("seal.txt", "1\nSEAL\n");
  auto run = test::Shell("cd '" + dir.path.string() + "' && '" ZOLVO_BINARY "' /fseal.txt </dev/null");
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(fs::exists(dir.path / "zolvo.bmp"));
  EXPECT_FALSE(fs::exists(dir.path / "1.und"));
}

TEST(ProgramScript, AUsersSnapshotNameIsLeftAlone) {
  Program p("N N\n", "printf mine > 1.und && ");
  EXPECT_EQ(p.run.code, 0);
  EXPECT_NE(p.run.out.find("Файл 1.und был до запуска"), std::string::npos) << p.run.out;
  const auto kept = test::ReadBytes(p.dir.path / "1.und");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "mine");
}

TEST(ProgramScript, SnapshotsStayWhenTheImageCannotBeWritten) {
  Program p("N Y 2 10\n9\nN N\n", "mkdir zolvo.bmp && ");
  EXPECT_EQ(p.run.code, 2) << p.run.out;
  EXPECT_NE(p.run.out.find("Файлы снимков 1.und - 2.und оставлены"), std::string::npos) << p.run.out;
  EXPECT_EQ(test::ReadBytes(p.dir.path / "2.und").size(), static_cast<size_t>(kSnapshotBytes));
  EXPECT_TRUE(p.Has("1.und"));
}

TEST(ProgramScript, TermDeletesTheRunsSnapshots) {
  test::TempDir dir;
  dir.Write("seal.txt", "1\nSEAL\n");
  dir.Write("1000.und", "mine");
  // The dialogue waits on a pipe kept open until the signal.
  auto run =
      test::Shell("cd '" + dir.path.string() +
                  "' && mkfifo keys && { '" ZOLVO_BINARY
                  "' /fseal.txt <keys >out 2>&1 & echo $! >pid; } && exec 3>keys &&"
                  " for i in $(seq 50); do [ -e 1.und ] && break; sleep 0.1; done;"
                  " ls *.und; kill -TERM $(cat pid); wait $(cat pid); echo code $?; exec 3>&-; ls *.und");
  const std::vector<std::string> expected = {"1.und", "1000.und", "code 143", "1000.und"};
  EXPECT_EQ(test::Lines(run.out), expected) << run.out;
}

} // namespace
} // namespace zolvo
