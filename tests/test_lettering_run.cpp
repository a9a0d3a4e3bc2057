// Whole runs of zolvo: where the font is found, and the note when it is not.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support.h"

namespace zolvo {
namespace {

using test::ReadBytes;
using test::Shell;
using test::TempDir;

// Ink pixels of zolvo.bmp (palette entry 0) between two distances from the
// seal's centre.
int InkBetween(const std::filesystem::path &bmp, double inner, double outer) {
  // The size is checked before any byte is read, and -1 fails both the "more than" checks and the
  // comparisons with zero, so a missing or odd picture cannot pass for a blank one. Of the 590902
  // bytes, 768 * 768 = 589824 are pixels.
  const std::vector<uint8_t> image = ReadBytes(bmp);
  if (image.size() != 590902)
    return -1;
  // A BMP file keeps the offset of its pixels in bytes 10 to 13, low byte first. The last byte is
  // widened before the shift by 24, which could otherwise reach the sign bit of an int.
  const size_t start = image[10] | image[11] << 8 | image[12] << 16 | static_cast<size_t>(image[13]) << 24;
  int ink = 0;
  for (int row = 0; row < 768; ++row)
    for (int x = 0; x < 768; ++x) {
      // Distances are taken from pixel centres, which lie evenly about 384, so it does not matter
      // whether the rows are stored from the top or from the bottom.
      const double r = std::hypot(x + 0.5 - 384, row + 0.5 - 384);
      if (r >= inner && r <= outer && image[start + static_cast<size_t>(row) * 768 + x] == 0)
        ++ink;
    }
  return ink;
}

struct RunOutcome {
  std::string out;
  int code;
};

// Runs in dir, so relative names and zolvo.bmp belong to that directory. Input comes from
// /dev/null so that a prompt cannot wait forever, and the error stream is joined to the output so
// that a note is caught on either. The args are not quoted, so the shell splits them.
RunOutcome Zolvo(const TempDir &dir, const std::string &binary, const std::string &args) {
  const test::ShellResult r =
      Shell("cd '" + dir.path.string() + "' && LC_ALL=C.UTF-8 '" + binary + "' " + args + " </dev/null 2>&1");
  return {r.out, r.code};
}

const std::string kNoteStart = "Внимание: не найден файл шрифта script";

TEST(LetteringRun, TheInstalledFontLettersTheExampleSeal) {
  TempDir dir; // no "script" here: the copy beside the program is used
  const RunOutcome r = Zolvo(dir, ZOLVO_BINARY, "/f" ZOLVO_SOURCE_DIR "/examples/seal.txt");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("шрифта"), std::string::npos) << r.out;
  // Letters on radius 328 cover distances of about 328 to 363, so the ring from 332 to 360 lies
  // within them.
  EXPECT_GT(InkBetween(dir.path / "zolvo.bmp", 332, 360), 5000); // line 1
  EXPECT_GT(InkBetween(dir.path / "zolvo.bmp", 277, 305), 4000); // line 2
}

// The seal is made in a directory apart from the prefix and without a "script" of its own, so the
// font is not found through the current directory.
TEST(LetteringRun, TheProgramInstalledToAPrefixFindsItsFont) {
  if (Shell("command -v cmake >/dev/null 2>&1").code != 0)
    GTEST_SKIP() << "cmake is not on the PATH";
  TempDir prefix, dir;
  // Going up twice from the program file gives the build directory, so the program must lie
  // exactly one directory below it.
  const std::filesystem::path build = std::filesystem::path(ZOLVO_BINARY).parent_path().parent_path();
  const std::string install =
      "cmake --install '" + build.string() + "' --prefix '" + prefix.path.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(Shell(install).code, 0) << install;
  const std::filesystem::path installed = prefix.path / "bin" / "zolvo";
  ASSERT_TRUE(std::filesystem::exists(installed));
  dir.Write("seal.txt", "1\r\nABC DEF\r\n");
  const RunOutcome r = Zolvo(dir, installed.string(), "/fseal.txt");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("шрифта"), std::string::npos) << r.out;
  EXPECT_GT(InkBetween(dir.path / "zolvo.bmp", 332, 360), 1000);
}

TEST(LetteringRun, AFontInTheCurrentDirectoryComesFirst) {
  TempDir dir;
  // A full-sized font, 255 glyphs of 45 rows by 5 bytes = 57375, so no note is due. No ink on the
  // line then proves that this file was taken before the one beside the program.
  dir.Write("script", std::string(57375, '\0')); // blank letters
  dir.Write("seal.txt", "1\r\nABC DEF\r\n");
  const RunOutcome r = Zolvo(dir, ZOLVO_BINARY, "/fseal.txt");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("шрифта"), std::string::npos) << r.out;
  EXPECT_EQ(InkBetween(dir.path / "zolvo.bmp", 332, 360), 0);
}

TEST(LetteringRun, WithoutAnyFontTheRunEndsWithANote) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "bin");
  // Only the program is copied, and neither its new place nor the current directory holds a font.
  // The run must still end with code 0 and write the picture, with the note as the last line of
  // output.
  const std::filesystem::path lonely = dir.path / "bin" / "zolvo"; // nothing in ../share/zolvo
  std::filesystem::copy_file(ZOLVO_BINARY, lonely);
  dir.Write("seal.txt", "1\r\nABC DEF\r\n");
  const RunOutcome r = Zolvo(dir, lonely.string(), "/fseal.txt");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::vector<std::string> lines = test::Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind(kNoteStart, 0), 0u) << r.out;
  EXPECT_LE(test::Columns(lines.back()), 79u);
  EXPECT_EQ(InkBetween(dir.path / "zolvo.bmp", 332, 360), 0);
}

// Each size meets one outcome: an empty file, one cut short and a complete one. 1000 bytes hold
// only four whole glyphs of 225 bytes, so the letters of this seal are among the blank ones.
TEST(LetteringRun, TheNoteSaysWhatIsWrongWithTheFont) {
  struct Case {
    size_t size; // of "script" in the current directory
    std::string note;
  } cases[] = {
      {0, "Внимание: файл шрифта script пуст, буквы на печати не нарисованы."},
      {1000, "Внимание: файл шрифта script короче 57375 байт, часть букв пуста."},
      {57375, ""},
  };
  for (const Case &c : cases) {
    TempDir dir;
    dir.Write("script", std::string(c.size, '\x55'));
    dir.Write("seal.txt", "1\r\nAB\r\n");
    const RunOutcome r = Zolvo(dir, ZOLVO_BINARY, "/fseal.txt");
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<std::string> lines = test::Lines(r.out);
    ASSERT_FALSE(lines.empty());
    // An empty note means that none is expected, so the whole output is searched for the word that
    // the notes share.
    if (c.note.empty())
      EXPECT_EQ(r.out.find("шрифта"), std::string::npos) << r.out;
    else
      EXPECT_EQ(lines.back(), c.note) << c.size;
  }
}

} // namespace
} // namespace zolvo
