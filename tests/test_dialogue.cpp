// The finishing dialogue driven by key scripts, in process and through the
// real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "canvas/primitives.h"
#include "finishing/dialogue.h"
#include "scripted.h"
#include "support.h"

namespace zolvo {
namespace {

namespace fs = std::filesystem;

// Draws the same picture at each call, so a test can compare a saved file with ImageOf(Seal())
// without keeping a copy of the starting canvas.
Canvas Seal() {
  Canvas c;
  // Eight rings, with radii 300, 311 and so on up to 377. Around the centre 384 the largest
  // reaches from 7 to 761, inside the 768 pixels of a side.
  for (int r = 300; r <= 377; r += 11)
    DrawRing(c, 384, 384, r);
  DrawDisk(c, 384, 384, 40);
  return c;
}

// Builds the bytes a saved image should have: the header, then the rows from number kCanvasSize
// down to 1. The layout comes from OutputImageHeader and OutputImageRow, so comparing with it
// tells which picture was saved and does not check the format independently.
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
struct Dialogue : test::ScriptedDevices {
  // Read before the constructor body changes the directory, so the destructor can go back.
  fs::path previous = fs::current_path();
  Canvas canvas = Seal();
  SnapshotStore snapshots;
  RandomSource random;
  // Members are initialised in the order they are declared, so this one has to stay below canvas,
  // snapshots and random, which its initialiser uses.
  Finishing finishing{devices, canvas, snapshots, random, {}, {}, {}};
  DialogueResult result;
  std::vector<std::string> lines;

  // The whole dialogue runs inside the constructor: a test gets the object when the image is saved
  // and the screen closed, and only looks at the results. The setup function runs in the new
  // directory before the first snapshot is saved, so files it makes are already there when
  // snapshots are written.
  explicit Dialogue(const std::string &script, const std::function<void()> &setup = {})
      : ScriptedDevices(script) {
    fs::current_path(dir.path);
    if (setup)
      setup();
    // The fixed seed gives the effects the same random numbers in each run.
    SeedRandom(random, 42);
    snapshots.count = 1;
    SaveSnapshot(snapshots, canvas);
    result = RunFinishingDialogue(finishing);
    lines = CloseScreen();
  }
  // Leaves the scratch directory while the base class, which owns dir, still exists, because a
  // derived destructor runs before that of its base.
  ~Dialogue() { fs::current_path(previous); }
  // Compares whole lines; part of a line does not count as a match.
  bool Says(const std::string &line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int Count(const std::string &line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Judges by the extension alone, so a .und file made by the setup function would count as a
  // leftover too.
  bool NoSnapshotLeft() const {
    for (const auto &e : fs::directory_iterator(dir.path))
      if (e.path().extension() == ".und")
        return false;
    return true;
  }
};

const char kLook[] = "Желаете посмотреть результат?(Y/N)";
const char kChange[] = "Желаете поиздеваться над печатью(размазать, не точность и т.п.)?(Y/N)";
// Asked in place of kChange once there is more than one snapshot, that is, something to go back
// to.
const char kChangeUndo[] = "Желаете поиздеваться над печатью(размазать, не точность и т.п.)?(Y/N/Undo)";
const char kBye[] = "До новых встреч! Возможно еще увидимся...";

TEST(Dialogue, NothingChangedWritesTheSeal) {
  Dialogue d("N N");
  // The full screen in order. Other tests rely on its tail: the last change question is followed
  // by exactly three lines, so it stands at size() - 4.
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
  // The questions start over after an effect, so the look question appears a second time.
  EXPECT_EQ(d.Count(kLook), 2);
  EXPECT_TRUE(d.Says(kChangeUndo));
  EXPECT_EQ(d.snapshots.count, 2);
  const auto image = test::ReadBytes(d.dir.path / "zolvo.bmp");
  // Two comparisons are needed: this one shows that the current canvas was saved, the next that
  // the effect really altered it.
  EXPECT_EQ(image, ImageOf(d.canvas));
  EXPECT_NE(image, ImageOf(Seal()));
  EXPECT_TRUE(d.NoSnapshotLeft());
}

// U is accepted although the question shown does not offer it. The keys go: N to look, U to
// change, 1 as the number, N to the check, N to the second change question.
TEST(Dialogue, UndoAtCountOne) {
  Dialogue d("N U 1\nN N");
  EXPECT_TRUE(d.Says("Было сделано 1 изменений. Введите какое загрузить от 1 до 1"));
  EXPECT_TRUE(d.Says("Желаете проверить?(Y/N)"));
  EXPECT_EQ(d.Count(kChange), 2);
  EXPECT_EQ(d.snapshots.count, 1);
  EXPECT_TRUE(d.NoSnapshotLeft());
}

// Two effects on top of the seal make three snapshots. At the undo prompt 0 and 7 lie outside 1 to
// 3 and are refused, then 1 is taken: the seal is back on the canvas and the count drops from 3 to
// 1.
TEST(Dialogue, TwoEffectsThenUndoToTheSeal) {
  Dialogue d("N Y 2 500\n9\nN Y 1 500\n2\n0\nN U 0\n7\n1\nN N");
  EXPECT_TRUE(d.Says("Было сделано 3 изменений. Введите какое загрузить от 1 до 3"));
  EXPECT_TRUE(d.Says("Нет такого снимка."));
  EXPECT_EQ(d.snapshots.count, 1);
  EXPECT_EQ(d.lines[d.lines.size() - 4], kChange); // the last question has no Undo
  EXPECT_EQ(test::ReadBytes(d.dir.path / "zolvo.bmp"), ImageOf(Seal()));
  EXPECT_TRUE(d.NoSnapshotLeft());
}

TEST(Dialogue, AnUndoNumberOutOfRangeIsAskedAgainWhateverItsSize) {
  // Each of these has 2 as its low 8 bits.
  for (const char *number : {"258", "$102", "65538", "-254"}) {
    // If the number were cut to a byte, 258 would become 2, a valid choice, and the count would
    // drop to 2. Refused as it should be, it brings the prompt a second time, and the 3 that
    // follows keeps all three snapshots.
    Dialogue d(std::string("N Y 2 5\n9\nN Y 2 5\n9\nN U ") + number + "\n3\nN N");
    EXPECT_EQ(d.Count("Было сделано 3 изменений. Введите какое загрузить от 1 до 3"), 2) << number;
    EXPECT_TRUE(d.Says("Нет такого снимка.")) << number;
    EXPECT_EQ(d.snapshots.count, 3) << number;
  }
}

TEST(Dialogue, AFailedUndoDeletesNothing) {
  // Snapshot 2 is never saved: a file of the user's is in its place.
  Dialogue d("N Y 2 50\n9\nN Y 2 50\n9\nN U 2\nN N", [] { std::ofstream("2.und") << "mine"; });
  EXPECT_TRUE(d.Says("Снимка 2 нет (файл 2.und не сохранялся); печать и снимки оставлены как были."));
  EXPECT_EQ(d.snapshots.count, 3);
  EXPECT_EQ(d.lines[d.lines.size() - 4], kChangeUndo); // still three snapshots
  // The canvas still carries both effects after the failed undo, and that is what gets saved.
  EXPECT_EQ(test::ReadBytes(d.dir.path / "zolvo.bmp"), ImageOf(d.canvas));
  EXPECT_NE(ImageOf(d.canvas), ImageOf(Seal()));
  const auto kept = test::ReadBytes(d.dir.path / "2.und");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "mine");
}

TEST(Dialogue, PreviewFromTheQuestions) {
  // The escape sequences are the right arrow (ESC [ C) and the down arrow (ESC [ B); a lone ESC
  // closes the preview. The first preview moves right and the second down, so a column kept from
  // the first would show in lastOrigin.
  Dialogue d("Y \x1b[C\x1b Y 2 10\n9\nY \x1b[B\x1b N Y \x1b[C\x1b");
  // The second preview started afresh at column 1; the N that ended Change
  // also ended FinishWait at once, so the last Y opened nothing.
  EXPECT_EQ(d.finishing.preview.lastOrigin.column, 1);
  EXPECT_EQ(d.finishing.preview.lastOrigin.row, 9);
  EXPECT_TRUE(d.result.image.written);
  EXPECT_EQ(d.snapshots.count, 2);
  // Keys are left over because the dialogue ended before it reached the last Y and its arrow.
  EXPECT_FALSE(KeysExhausted(d.keyboard));
}

// Each script breaks off at another point: at a question, in the preview, at the effect menu, in
// the middle of a number or after an undo number out of range. Running out of keys has to lead to
// a saved image and the farewell; a state that went on asking would hang the test.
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
  // The count starts at 1 for the seal, so 254 effects bring it to 255 and the 255th round is
  // refused. An effect of amount 0 still takes up a snapshot.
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
  // The setup text goes between the cd and the program in one shell command, so it has to end
  // either with "&& " or with a variable assignment and a space. The error output is merged into
  // run.out.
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
  // The same keys and the same ZOLVO_SEED must give the same image, byte for byte.
  Program again("N Y 1 500\n3\n9\nN N\n");
  EXPECT_EQ(test::ReadBytes(p.dir.path / "zolvo.bmp"), test::ReadBytes(again.dir.path / "zolvo.bmp"));
}

TEST(ProgramScript, NoInputSimplyWritesTheSeal) {
  test::TempDir dir;
  dir.Write("seal.txt", "1\nSEAL\n");
  // With /dev/null as input the first question already meets the end of input.
  auto run = test::Shell("cd '" + dir.path.string() + "' && '" ZOLVO_BINARY "' /fseal.txt </dev/null");
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(fs::exists(dir.path / "zolvo.bmp"));
  EXPECT_FALSE(fs::exists(dir.path / "1.und"));
}

TEST(ProgramScript, AUsersSnapshotNameIsLeftAlone) {
  // The file exists before the program starts, under the name the first snapshot would take. The
  // program reports it, leaves its contents alone and still ends with code 0.
  Program p("N N\n", "printf mine > 1.und && ");
  EXPECT_EQ(p.run.code, 0);
  EXPECT_NE(p.run.out.find("Файл 1.und был до запуска"), std::string::npos) << p.run.out;
  const auto kept = test::ReadBytes(p.dir.path / "1.und");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "mine");
}

// Every file in the directory whose name matches the shell pattern.
std::vector<std::string> Matching(const fs::path &dir, const std::string &pattern) {
  // The pattern is an extended regular expression for grep, matched anywhere in the name unless
  // anchored. Because of ls -A, hidden temporary files are found too.
  return test::Lines(test::Shell("cd '" + dir.string() + "' && ls -A | grep -E '" + pattern + "'").out);
}

TEST(ProgramScript, AFailedSaveKeepsTheWorkInTheTemporaryDirectory) {
  // A directory named zolvo.bmp makes the normal save impossible, and TMPDIR sends the rescue copy
  // to a place the test can search.
  Program p("N Y 2 10\n9\nN N\n", "mkdir zolvo.bmp tmp && TMPDIR=\"$PWD/tmp\" ");
  EXPECT_EQ(p.run.code, 2) << p.run.out;
  EXPECT_NE(p.run.out.find("Не удалось записать zolvo.bmp: это каталог.\n"), std::string::npos) << p.run.out;
  const std::vector<std::string> kept = Matching(p.dir.path / "tmp", "^zolvo-.{6}[.]bmp$");
  ASSERT_EQ(kept.size(), 1u) << p.run.out;
  EXPECT_NE(p.run.out.find("Печать сохранена в файле " + (p.dir.path / "tmp" / kept[0]).string() + ".\n"),
            std::string::npos)
      << p.run.out;
  EXPECT_EQ(p.run.out.find("До новых встреч!"), std::string::npos) << p.run.out;
  // Neither snapshots nor hidden temporary files may stay behind once the copy holds the work.
  EXPECT_TRUE(Matching(p.dir.path, "und$|^[.]zolvo").empty());
  // The copy is the image a good save writes.
  Program good("N Y 2 10\n9\nN N\n");
  EXPECT_EQ(test::ReadBytes(p.dir.path / "tmp" / kept[0]), test::ReadBytes(good.dir.path / "zolvo.bmp"));
  // The next run in the same directory finds nothing of this one in its way.
  auto again = test::Shell("cd '" + p.dir.path.string() +
                           "' && rmdir zolvo.bmp && '" ZOLVO_BINARY "' /fseal.txt </dev/null 2>&1");
  EXPECT_EQ(again.code, 0) << again.out;
  // The message about a snapshot file that was there before the start contains "und", so its
  // absence shows that no such file was met.
  EXPECT_EQ(again.out.find("und"), std::string::npos) << again.out;
}

TEST(ProgramScript, WithNoImageWrittenTheScreenNamesTheFilesThatHoldTheWork) {
  // A file-size limit lets snapshots (73,728 bytes) through but no image;
  // with 100 blocks of 512 bytes not even a snapshot.
  struct Case {
    const char *setup, *script;
    std::vector<const char *> said;
    std::vector<const char *> files; // the .und files afterwards
  } cases[] = {
      {"ulimit -f 200 && ",
       "N Y 2 10\n9\nN N\n",
       {"Ваша работа - в файле снимка 2.und (прежние этапы: 1.und)."},
       {"1.und", "2.und"}},
      {"printf mine >1.und && ulimit -f 200 && ",
       "N N\n",
       {"Снимка нынешней печати нет, работа не сохранена."},
       {"1.und"}},
      {"ulimit -f 100 && ",
       "N N\n",
       {"Снимок 1 (1.und) не сохранен: файл слишком велик",
        "Снимка нынешней печати нет, работа не сохранена."},
       {}},
  };
  for (const Case &c : cases) {
    // TMPDIR is the working directory itself, so the rescue copy meets the same limit and the
    // search for "bmp" below would also find its remains.
    Program p(c.script, std::string(c.setup) + "TMPDIR=\"$PWD\" ");
    EXPECT_EQ(p.run.code, 2) << p.run.out;
    const auto lines = test::Lines(p.run.out);
    auto says = [&](const std::string &line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(says("Не удалось записать zolvo.bmp: файл слишком велик.")) << p.run.out;
    EXPECT_TRUE(says("Не удалось записать и копию в " + p.dir.path.string() + ": файл слишком велик."))
        << p.run.out;
    for (const char *line : c.said)
      EXPECT_TRUE(says(line)) << line << "\n" << p.run.out;
    std::vector<std::string> files;
    for (const char *f : c.files)
      files.push_back(f);
    EXPECT_EQ(Matching(p.dir.path, "und$"), files) << c.setup;
    // The user's own file holds the four bytes of "mine"; any other .und file must be a complete
    // snapshot.
    const bool usersOwn = std::string(c.setup).find("mine") != std::string::npos;
    for (const std::string &f : files)
      EXPECT_EQ(fs::file_size(p.dir.path / f), usersOwn ? 4u : static_cast<uintmax_t>(kSnapshotBytes)) << f;
    EXPECT_TRUE(Matching(p.dir.path, "bmp").empty()) << c.setup;
    EXPECT_EQ(p.run.out.find("До новых встреч!"), std::string::npos);
  }
}

TEST(ProgramScript, AReplacedImageKeepsItsMode) {
  // Mode 444 has no write permission at all, yet the image is replaced and the mode stays.
  for (const char *mode : {"600", "444", "640", "755"}) {
    Program p("N N\n", std::string("printf old >zolvo.bmp && chmod ") + mode + " zolvo.bmp && ");
    EXPECT_EQ(p.run.code, 0) << p.run.out;
    EXPECT_EQ(fs::file_size(p.dir.path / "zolvo.bmp"), static_cast<uintmax_t>(kOutputFileBytes));
    struct stat st {};
    stat((p.dir.path / "zolvo.bmp").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, std::stoul(mode, nullptr, 8)) << mode;
  }
  Program fresh("N N\n", "umask 027 && ");
  struct stat st {};
  stat((fresh.dir.path / "zolvo.bmp").c_str(), &st);
  // A new file gets the usual 0666 less the umask: 0666 without the bits of 027 is 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A signal while the image is saved, with the save slowed down by strace at
// one system call: the fsync of the image (still a hidden temporary file),
// or the deletion of the first snapshot (the image already in place).
TEST(ProgramScript, ASignalDuringTheSaveLeavesTheWorkWhereItSays) {
  if (test::Shell("strace -qq -o /dev/null true 2>/dev/null").code != 0)
    GTEST_SKIP() << "no strace, or tracing is not allowed here";
  // The two calls lie on either side of the moment the image takes its place. Before it, the
  // snapshots must stay and be named; after it, they must all go and the note names the image.
  struct Case {
    const char *call;
    std::vector<std::string> files;
    std::string note;
  } cases[] = {
      {"fsync",
       {"1.und", "2.und", "err", "seal.txt"},
       "Сохранение прервано: zolvo.bmp не записан; ваша работа - в файле снимка 2.und (прежние этапы: "
       "1.und)."},
      {"unlink", {"err", "seal.txt", "zolvo.bmp"}, "Печать сохранена в файле zolvo.bmp."},
  };
  for (const Case &c : cases) {
    test::TempDir dir;
    dir.Write("seal.txt", "1\nSEAL\n");
    dir.Write("keys", "N Y 2 10\n9\nN N\n");
    const std::string call = c.call;
    // The signal comes while the call is held up: strace writes the call's
    // name to its log as it enters it, before the delay. The delay is the
    // time the signal has to come in, long enough for a loaded machine.
    auto run = test::Shell(
        "cd '" + dir.path.string() + "' && { strace -f -qq -e signal=none -o trace -e trace=" + call +
        " -e inject=" + call +
        ":delay_enter=10000000:when=1 sh -c 'echo $$ >zpid; exec \"$0\" /fseal.txt' '" ZOLVO_BINARY
        "' <keys >out 2>err & echo $! >pid; } &&"
        " for i in $(seq 1200); do grep -q '" +
        call +
        "(' trace 2>/dev/null && break; sleep 0.05; done;"
        " kill -TERM $(cat zpid); wait $(cat pid); echo code $?; rm keys out pid zpid trace;"
        " ls -A; cat err");
    // 143 is 128 + 15, the shell's code for a process ended by SIGTERM.
    std::vector<std::string> expected = {"code 143"};
    expected.insert(expected.end(), c.files.begin(), c.files.end());
    expected.push_back(c.note);
    EXPECT_EQ(test::Lines(run.out), expected) << call << "\n" << run.out;
  }
}

TEST(ProgramScript, TermDeletesTheRunsSnapshots) {
  test::TempDir dir;
  dir.Write("seal.txt", "1\nSEAL\n");
  // This name has the form of a snapshot, but its number is beyond the 255 a run can reach, so
  // deleting by pattern instead of by what the run saved would show.
  dir.Write("1000.und", "mine");
  // The dialogue waits on a pipe kept open until the signal.
  auto run =
      test::Shell("cd '" + dir.path.string() +
                  "' && mkfifo keys && { '" ZOLVO_BINARY
                  "' /fseal.txt <keys >out 2>&1 & echo $! >pid; } && exec 3>keys &&"
                  " for i in $(seq 1200); do [ -e 1.und ] && break; sleep 0.05; done;"
                  " ls *.und; kill -TERM $(cat pid); wait $(cat pid); echo code $?; exec 3>&-; ls *.und");
  const std::vector<std::string> expected = {"1.und", "1000.und", "code 143", "1000.und"};
  EXPECT_EQ(test::Lines(run.out), expected) << run.out;
}

} // namespace
} // namespace zolvo
