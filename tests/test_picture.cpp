// The picture centre: exact sampling of sound BMP files (made by ImageMagick
// and built here), and safe handling of broken and hostile ones.
#include <gtest/gtest.h>

#include "support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "layout/emblem.h"
#include "layout/picture.h"
#include "platform/files.h"

namespace zolvo {
namespace {

using test::TempDir;

const double kLargest = 4.8;    // no clockwise lines
const double kSmallest = 1.984; // four clockwise lines

std::string TestData(const std::string &name) {
  return std::string(ZOLVO_SOURCE_DIR) + "/tests/data/" + name;
}

using test::Bmp8;
using test::BmpSpec;
using test::Headers;

std::string AllIndex(int width, int height, uint8_t value) {
  return Bmp8(width, height, [=](int, int) { return value; });
}

using test::Ink;
using test::Measure;

// One call of DrawPicture over the bytes of a file, its percentages kept.
struct PictureRun {
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
  std::vector<int> shown;
  PictureStatus outcome = PictureStatus::NotBmp;

  PictureRun(const std::string &path, double s) {
    const FileBytes file = ReadWholeFile(path);
    // The classic centre box at scale s.
    CentreScale scale = ComputeCentreScale(ClassicGeometry(false, 0));
    scale.s = s;
    outcome = DrawPicture(*canvas, file.bytes, scale, [this](int p) { shown.push_back(p); });
  }
  // The percentages shown in turn.
  std::vector<int> Percentages() const { return shown; }
  bool Finished() const { return !shown.empty() && shown.back() == 100; }
};

// --- Sound files -----------------------------------------------------------

struct AllEvenCase {
  const char *name;
  const char *imageMagickFile;
  int width, height;
  double s;
  long pixels; // 0: not fixed
  int xMin, xMax, yMin, yMax;
  int firstPercent;
};

class AllEven : public testing::TestWithParam<AllEvenCase> {};

TEST_P(AllEven, CoversItsPlaceInTheBox) {
  const AllEvenCase &c = GetParam();
  TempDir dir;
  const std::string built = dir.Write("built.bmp", AllIndex(c.width, c.height, 0));
  for (const std::string &path : {built, TestData(c.imageMagickFile)}) {
    PictureRun run(path, c.s);
    ASSERT_EQ(run.outcome, PictureStatus::Drawn) << path;
    const Ink ink = Measure(*run.canvas);
    if (c.pixels) {
      EXPECT_EQ(ink.count, c.pixels) << path;
    }
    EXPECT_EQ(ink.xMin, c.xMin) << path;
    EXPECT_EQ(ink.xMax, c.xMax) << path;
    EXPECT_EQ(ink.yMin, c.yMin) << path;
    EXPECT_EQ(ink.yMax, c.yMax) << path;
    EXPECT_TRUE(run.Finished()) << path;
    // One percentage a source row, from the first one up to 100.
    const std::vector<int> shown = run.Percentages();
    ASSERT_EQ(shown.size(), static_cast<size_t>(c.height)) << path;
    EXPECT_EQ(shown.front(), c.firstPercent) << path;
    EXPECT_EQ(shown.back(), 100) << path;
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Picture, AllEven,
    testing::Values(
        AllEvenCase{"W125_Largest", "black-125.bmp", 125, 125, kLargest, 358800, 84, 681, 83, 682, 1},
        AllEvenCase{"W125_Smallest", "black-125.bmp", 125, 125, kSmallest, 61504, 261, 508, 260, 507, 1},
        AllEvenCase{"W50", "black-50.bmp", 50, 50, kLargest, 0, 84, 679, 75, 674, 2},
        // The top row reaches y 21; the bottom row starts at y 620.
        AllEvenCase{"W9", "black-9.bmp", 9, 9, kLargest, 0, 84, 683, 21, 620, 11},
        // Less than 9 pixels wide: only the right half of the box.
        AllEvenCase{"W8", "black-8.bmp", 8, 8, kLargest, 0, 424, 684, 12, 611, 13}),
    [](const testing::TestParamInfo<AllEvenCase> &info) { return std::string(info.param.name); });

TEST(Picture, OddIndicesArePaperAndEvenOnesInk) {
  TempDir dir;
  struct Case {
    std::string path;
    bool ink;
  };
  const Case cases[] = {
      {TestData("white-125.bmp"), false}, // index 255
      {dir.Write("one.bmp", AllIndex(20, 20, 1)), false},
      {dir.Write("zero.bmp", AllIndex(20, 20, 0)), true},
      {dir.Write("two.bmp", AllIndex(20, 20, 2)), true},
      {dir.Write("254.bmp", AllIndex(20, 20, 254)), true},
  };
  for (const Case &c : cases) {
    PictureRun run(c.path, kLargest);
    EXPECT_EQ(run.outcome, PictureStatus::Drawn) << c.path;
    EXPECT_EQ(Measure(*run.canvas).count > 0, c.ink) << c.path;
  }
}

// ImageMagick's picture: left half black (index 0), right half white (255).
TEST(Picture, HalvesFromImageMagickStandUpright) {
  PictureRun run(TestData("halves-126.bmp"), kLargest);
  ASSERT_EQ(run.outcome, PictureStatus::Drawn);
  EXPECT_TRUE(GetPixel(*run.canvas, 150, 384));
  EXPECT_TRUE(GetPixel(*run.canvas, 380, 200));
  EXPECT_FALSE(GetPixel(*run.canvas, 400, 384));
  EXPECT_FALSE(GetPixel(*run.canvas, 600, 600));
}

// The bottom row of the file is drawn lowest: only file row 0 even.
TEST(Picture, FirstFileRowIsTheBottomOne) {
  TempDir dir;
  PictureRun run(dir.Write("bottom.bmp", Bmp8(125, 125, [](int, int row) { return row == 0 ? 0 : 1; })),
                 kLargest);
  const Ink ink = Measure(*run.canvas);
  EXPECT_GT(ink.count, 0);
  EXPECT_EQ(ink.yMax, 682);
  EXPECT_GE(ink.yMin, 670);
}

// At the largest scale the top row of a 6-row picture reaches above row 1;
// the part off the canvas changes nothing.
TEST(Picture, SixRowsReachAboveTheCanvas) {
  TempDir dir;
  PictureRun run(dir.Write("six.bmp", AllIndex(125, 6, 0)), kLargest);
  const Ink ink = Measure(*run.canvas);
  EXPECT_EQ(ink.yMin, 1);
  EXPECT_EQ(ink.xMin, 84);
  EXPECT_EQ(ink.xMax, 681);
}

TEST(Picture, TwentyFourBitFileIsDrawnWithoutMessage) {
  PictureRun run(TestData("rgb-60x40.bmp"), kLargest);
  EXPECT_EQ(run.outcome, PictureStatus::Drawn);
  EXPECT_GT(Measure(*run.canvas).count, 0);
  EXPECT_TRUE(run.Finished());
}

TEST(Picture, ZeroOrNegativeHeightDrawsNothingAndWritesNoPercentage) {
  TempDir dir;
  for (int32_t height : {0, -4}) {
    std::string file = Headers({.width = 4, .height = height}, 0);
    file.resize(54 + 1024 + 16, '\0');
    PictureRun run(dir.Write("flat.bmp", file), kLargest);
    EXPECT_EQ(run.outcome, PictureStatus::Drawn) << height;
    EXPECT_EQ(Measure(*run.canvas).count, 0) << height;
    EXPECT_TRUE(run.shown.empty()) << height;
  }
}

// A row of 20000 pixels is sampled across its whole width.
TEST(Picture, TwentyThousandPixelWideRowsAreSampledWhole) {
  TempDir dir;
  // Even in the left half of the row, odd in the right half.
  PictureRun left(dir.Write("left.bmp", Bmp8(20000, 4, [](int x, int) { return x < 10000 ? 0 : 1; })),
                  kLargest);
  PictureRun right(dir.Write("right.bmp", Bmp8(20000, 4, [](int x, int) { return x < 10000 ? 1 : 0; })),
                   kLargest);
  const Ink l = Measure(*left.canvas), r = Measure(*right.canvas);
  EXPECT_EQ(l.xMin, 84);
  EXPECT_EQ(l.xMax, 378); // source column 10000
  EXPECT_EQ(r.xMin, 379); // source column 10001
  EXPECT_GT(r.xMax, 670);
  EXPECT_TRUE(left.Finished());
}

// --- Broken and hostile files ------------------------------------------------

std::string WithPixels(BmpSpec spec, const std::string &pixels) {
  std::string s = Headers(spec, 0);
  s.resize(std::clamp<uint32_t>(spec.offset, 54, 54 + 1024), '\0');
  return s + pixels;
}

struct HostileCase {
  const char *name;
  std::string bytes;
  PictureStatus outcome;
  bool ink;
};

TEST(Picture, HostileFiles) {
  const std::string zeros(4096, '\0');
  const HostileCase cases[] = {
      {"empty", "", PictureStatus::NotBmp, false},
      {"13 bytes", std::string("BM") + std::string(11, '\0'), PictureStatus::NotBmp, false},
      {"not BM", "GIF89a" + zeros, PictureStatus::NotBmp, false},
      {"lower-case bm", "bm" + zeros, PictureStatus::NotBmp, false},
      {"file header only", Headers({.width = 8, .height = 8}, 0).substr(0, 14), PictureStatus::Drawn, false},
      {"info header cut", Headers({.width = 8, .height = 8}, 0).substr(0, 30), PictureStatus::Drawn, false},
      {"negative width", WithPixels({.width = -5, .height = 4}, zeros), PictureStatus::NegativeWidth, false},
      {"height of 2^31 - 1 in a few bytes", WithPixels({.width = 3, .height = INT32_MAX}, zeros.substr(0, 9)),
       PictureStatus::Drawn, true},
      // Every sampled column lies far past the end of the file.
      {"width of 2^31 - 1", WithPixels({.width = INT32_MAX, .height = 3}, zeros), PictureStatus::Drawn,
       false},
      {"both 2^31 - 1", WithPixels({.width = INT32_MAX, .height = INT32_MAX}, zeros), PictureStatus::Drawn,
       false},
      {"offset past the end", WithPixels({.width = 4, .height = 4, .offset = 0xFFFFFFF0u}, zeros),
       PictureStatus::Drawn, false},
      // The pixels start at "BM": 0x42 is even.
      {"offset inside the header", WithPixels({.width = 4, .height = 4, .offset = 0}, zeros),
       PictureStatus::Drawn, true},
      {"pixel array ends early (negative padding)",
       WithPixels({.width = 100, .height = 100}, zeros.substr(0, 250)), PictureStatus::Drawn, true},
      {"huge padding", WithPixels({.width = 1, .height = 1}, std::string(200000, '\x01')),
       PictureStatus::Drawn, false},
      {"zero width", WithPixels({.width = 0, .height = INT32_MAX}, zeros), PictureStatus::Drawn, false},
  };
  TempDir dir;
  for (const HostileCase &c : cases) {
    PictureRun run(dir.Write("hostile.bmp", c.bytes), kLargest);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.outcome, c.outcome) << c.name;
    EXPECT_EQ(Measure(*run.canvas).count > 0, c.ink) << c.name;
    if (c.outcome == PictureStatus::Drawn && c.ink) {
      EXPECT_TRUE(run.Finished()) << c.name;
    }
    if (c.outcome != PictureStatus::Drawn) {
      EXPECT_TRUE(run.shown.empty()) << c.name;
    }
  }
}

// Rows the file does not hold stay paper; those it holds are drawn.
TEST(Picture, MissingRowsStayPaper) {
  TempDir dir;
  std::string file = AllIndex(125, 125, 0);
  file.resize(file.size() / 2);
  PictureRun run(dir.Write("half.bmp", file), kLargest);
  const Ink ink = Measure(*run.canvas);
  EXPECT_EQ(ink.yMax, 682);
  EXPECT_GT(ink.yMin, 370);
  EXPECT_LT(ink.yMin, 400);
  EXPECT_TRUE(run.Finished());
  // Half the file holds 58 rows of 128 bytes and part of a 59th; the stage
  // then shows 100 % and ends.
  const std::vector<int> shown = run.Percentages();
  ASSERT_EQ(shown.size(), 60u);
  EXPECT_EQ(shown[58], 47); // 59 x 0.8
  EXPECT_EQ(shown.back(), 100);
}

// A file cut short shows the rows it still holds where the whole file has
// them: its rows keep their padding to 4 bytes (126 and 125 pixels wide).
TEST(Picture, CutShortFileShowsItsRowsInPlace) {
  TempDir dir;
  const std::string built = Bmp8(125, 125, [](int x, int) { return x < 60 ? 0 : 1; });
  const std::vector<uint8_t> halves = test::ReadBytes(TestData("halves-126.bmp"));
  for (const std::string &whole : {std::string(halves.begin(), halves.end()), built}) {
    const PictureRun full(dir.Write("whole.bmp", whole), kLargest);
    const PictureRun cut(dir.Write("cut.bmp", whole.substr(0, whole.size() / 2)), kLargest);
    const test::Points fullInk = test::InkOf(*full.canvas), cutInk = test::InkOf(*cut.canvas);
    EXPECT_TRUE(std::includes(fullInk.begin(), fullInk.end(), cutInk.begin(), cutInk.end()));
    EXPECT_GT(cutInk.size(), fullInk.size() * 2 / 5);
    EXPECT_TRUE(cut.Finished());
  }
}

// The row padding comes from the file's length: rows written without any
// padding are read as such.
TEST(Picture, UnpaddedRowsAreReadAsTheyStand) {
  TempDir dir;
  const std::string padded = Bmp8(126, 126, [](int x, int row) { return x < row ? 0 : 1; });
  std::string unpadded = padded.substr(0, 54 + 1024);
  for (int row = 0; row < 126; ++row)
    unpadded += padded.substr(54 + 1024 + 128 * row, 126);
  const PictureRun a(dir.Write("padded.bmp", padded), kLargest);
  const PictureRun b(dir.Write("unpadded.bmp", unpadded), kLargest);
  EXPECT_GT(Measure(*a.canvas).count, 0);
  EXPECT_EQ(a.canvas->upper, b.canvas->upper);
  EXPECT_EQ(a.canvas->lower, b.canvas->lower);
}

// A missing file and a directory give no bytes, which are not a BMP.
TEST(Picture, MissingFileOrDirectoryGivesNoPicture) {
  TempDir dir;
  for (const std::string &path : {std::string("/nonexistent/picture.bmp"), dir.path.string()}) {
    const FileBytes file = ReadWholeFile(path);
    EXPECT_FALSE(file.ok) << path;
    PictureRun run(path, kLargest);
    EXPECT_EQ(run.outcome, PictureStatus::NotBmp) << path;
  }
}

// --- The whole program -------------------------------------------------------

struct ProgramCase {
  const char *name;
  std::string picture;  // written as pic.bmp
  std::string argument; // after /p
  int code;
  std::string message; // UTF-8, a whole line of the transcript
};

// The program in a fresh directory with a picture, keys from /dev/null
// unless input says otherwise; the transcript and standard error together.
test::ShellResult RunWithPicture(const TempDir &dir, const std::string &picture, const std::string &argument,
                                 const std::string &input = "</dev/null") {
  dir.Write("seal.txt", "0\n");
  dir.Write("pic.bmp", picture);
  return test::Shell("cd '" + dir.path.string() +
                     "' && mkdir -p folder && LC_ALL=C.UTF-8 timeout 100 '" ZOLVO_BINARY "' /fseal.txt '/p" +
                     argument + "' " + input + " 2>&1");
}

TEST(Picture, ProgramSaysWhyAPictureCannotBeUsedAndEndsWithExitCode1) {
  const ProgramCase cases[] = {
      {"text file", "just some text\n", "pic.bmp", 1, "Файл картинки pic.bmp не является BMP-файлом!"},
      {"13 bytes", "BM" + std::string(11, '\0'), "pic.bmp", 1,
       "Файл картинки pic.bmp не является BMP-файлом! (В нем всего 13 байт.)"},
      {"2 bytes", "BM", "pic.bmp", 1, "Файл картинки pic.bmp не является BMP-файлом! (В нем всего 2 байта.)"},
      {"1 byte", "B", "pic.bmp", 1, "Файл картинки pic.bmp не является BMP-файлом! (В нем всего 1 байт.)"},
      {"empty", "", "pic.bmp", 1, "Файл картинки pic.bmp не является BMP-файлом! (Файл пуст.)"},
      {"missing", "", "nothere.bmp", 1, "Файл картинки nothere.bmp не прочитан: нет такого файла."},
      {"a directory", "", "folder", 1, "Файл картинки folder не прочитан: это каталог."},
      {"no name after /p", "", "", 1, "Не указано имя файла картинки: после /p должно стоять имя BMP-файла!"},
      {"negative width", WithPixels({.width = -1, .height = 1}, "xxxx"), "pic.bmp", 1,
       "Ширина картинки в BMP-файле pic.bmp меньше нуля, картинка не рисуется!"},
  };
  for (const ProgramCase &c : cases) {
    TempDir dir;
    const test::ShellResult r = RunWithPicture(dir, c.picture, c.argument);
    EXPECT_EQ(r.code, c.code) << c.name;
    const std::vector<std::string> lines = test::Lines(r.out); // the message on a line of its own
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end()) << c.name << "\n" << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "zolvo.bmp")) << c.name;
  }
}

TEST(Picture, AFlawedPictureIsDrawnByTheRulesAndANoteSaysHowToConvertIt) {
  const std::string zeros(64, '\0');
  const std::string convert =
      "convert pic.bmp -colorspace Gray +dither -remap greys.png -type Palette -compress "
      "None BMP3:pic-8bit.bmp";
  const struct {
    const char *name;
    std::string picture;
    std::vector<std::string> notes; // the lines after the goodbye
  } cases[] = {
      {"top-down",
       WithPixels({.width = 4, .height = -4}, zeros),
       {"Внимание: картинка pic.bmp записана сверху вниз (высота меньше нуля) и не", "нарисована."}},
      {"24 bits",
       WithPixels({.width = 4, .height = 4, .bitsPerPixel = 24}, zeros),
       {"Внимание: картинка pic.bmp - 24 бит на точку, а не 8; она прочитана как",
        "8-битная и вышла шумом."}},
      {"RLE",
       WithPixels({.width = 4, .height = 4, .compression = 1}, zeros.substr(0, 10)),
       {"Внимание: картинка pic.bmp сжата (RLE); она прочитана как несжатая и вышла", "шумом."}},
      {"cut off", WithPixels({.width = 4, .height = 10}, zeros.substr(0, 14)), {}},
      {"sound", AllIndex(4, 4, 0), {}},
  };
  for (const auto &c : cases) {
    TempDir dir;
    const test::ShellResult r = RunWithPicture(dir, c.picture, "pic.bmp");
    EXPECT_EQ(r.code, 0) << c.name << "\n" << r.out;
    const std::vector<std::string> lines = test::Lines(r.out);
    const auto bye = std::find(lines.begin(), lines.end(), "До новых встреч! Возможно еще увидимся...");
    ASSERT_NE(bye, lines.end()) << c.name << "\n" << r.out;
    std::vector<std::string> expected = c.notes;
    if (!expected.empty()) {
      expected.push_back("Перевести ее в 8-битный BMP без сжатия можно так (ImageMagick):");
      expected.push_back("convert -size 1x256 gradient:black-white greys.png");
      // Longer than a screen row: it goes on on the next, as the shell reads it.
      expected.push_back("convert pic.bmp -colorspace Gray +dither -remap greys.png -type Palette \\");
      expected.push_back("  -compress None BMP3:pic-8bit.bmp");
    }
    if (std::string(c.name) == "cut off")
      expected = {"Внимание: файл картинки pic.bmp обрезан: строк в нем 3 из 10, остальные",
                  "оставлены пустыми."};
    EXPECT_EQ(std::vector<std::string>(bye + 1, lines.end()), expected) << c.name << "\n" << r.out;
  }
}

TEST(Picture, APictureFromAPipeOrAFifoIsReadOnceAndWhole) {
  const std::string picture = AllIndex(50, 50, 0);
  const struct {
    const char *name, *before, *argument, *input;
  } cases[] = {
      {"standard input", "", "/dev/stdin", "<pic.bmp"},
      {"a pipe", "cat pic.bmp |", "/dev/stdin", ""},
      {"a FIFO", "mkfifo fifo && { cat pic.bmp >fifo & } &&", "fifo", "</dev/null"},
  };
  TempDir plain;
  RunWithPicture(plain, picture, "pic.bmp");
  for (const auto &c : cases) {
    TempDir dir;
    dir.Write("seal.txt", "0\n");
    dir.Write("pic.bmp", picture);
    const test::ShellResult r =
        test::Shell("cd '" + dir.path.string() + "' && " + c.before +
                    " LC_ALL=C.UTF-8 timeout 100 '" ZOLVO_BINARY "' /fseal.txt '/p" + c.argument + "' " +
                    c.input + " >out 2>&1; echo $? >>out; cat out");
    EXPECT_NE(r.out.find("Рисуется центр печати...100%"), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(test::Lines(r.out).back(), "0") << c.name << "\n" << r.out;
    // The same image as from the file itself.
    EXPECT_EQ(test::ReadBytes(dir.path / "zolvo.bmp"), test::ReadBytes(plain.path / "zolvo.bmp")) << c.name;
  }
}

TEST(Picture, ProgramDrawsAnImageMagickPicture) {
  TempDir dir;
  dir.Write("seal.txt", "0\n");
  const test::ShellResult r =
      test::Shell("cd '" + dir.path.string() + "' && LC_ALL=C.UTF-8 '" ZOLVO_BINARY "' /fseal.txt '/p" +
                  TestData("black-50.bmp") + "' </dev/null 2>&1");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Рисуется центр печати...100%"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir.path / "zolvo.bmp"));
}

} // namespace
} // namespace zolvo
