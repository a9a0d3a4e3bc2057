// zolvo.bmp: exact offsets, the safe replace, and a reading by ImageMagick.
#include <gtest/gtest.h>

#include "support.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "canvas/canvas.h"
#include "finishing/output_image.h"

namespace zolvo {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::Shell;
using test::TempDir;

// Checks the BMP that the classic output writes, from raw header bytes up to a reading by another
// program. The tests draw on a Canvas, write it into a temporary directory and compare bytes at
// fixed offsets, with Get32 reading the header's low-byte-first numbers. The replacement test
// makes a write fail in a child process and then inspects the directory from the parent.
uint32_t Get32(const std::vector<uint8_t> &b, size_t at) {
  // The top byte is cast before the shift, as a value of 128 or more shifted by 24 would not fit
  // an int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(OutputImage, HeaderFields) {
  const auto h = OutputImageHeader();
  std::vector<uint8_t> b(h.begin(), h.end());
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // The sizes hang together: 54 + 256 * 4 = 1078 bytes before the pixels, 768 * 768 = 589824
  // pixels, 590902 in all.
  const std::pair<size_t, uint32_t> fields[] = {{2, 590902}, {6, 0},  {10, 1078},   {14, 40}, {18, 768},
                                                {22, 768},   {30, 0}, {34, 589824}, {38, 0},  {46, 0}};
  for (auto [at, value] : fields)
    EXPECT_EQ(Get32(b, at), value) << "offset " << at;
  EXPECT_EQ(b[26] | b[27] << 8, 1);
  EXPECT_EQ(b[28] | b[29] << 8, 8);
  // Blue, green, red, 0: ink first, then paper.
  const uint8_t palette[8] = {212, 4, 4, 0, 252, 252, 252, 0};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(b[54 + i], palette[i]) << i;
  for (size_t i = 62; i < b.size(); ++i)
    ASSERT_EQ(b[i], 0) << i;
}

TEST(OutputImage, PixelsAtTheirOffsets) {
  TempDir dir;
  auto canvas = std::make_unique<Canvas>();
  const fs::path out = dir.path / "zolvo.bmp";
  ASSERT_TRUE(WriteOutputImageTo(*canvas, out).written);
  auto blank = ReadBytes(out);
  ASSERT_EQ(blank.size(), 590902u);
  for (size_t i = 1078; i < blank.size(); ++i)
    ASSERT_EQ(blank[i], 1) << i;

  // x counts from 0 and y from 1 at the top, while the file stores the bottom row first. So (0,
  // 768) is the first pixel byte, (767, 1) the last, and (0, 1) lies 767 bytes before the last.
  SetPixel(*canvas, 0, 768);
  SetPixel(*canvas, 767, 1);
  SetPixel(*canvas, 0, 1);
  ASSERT_TRUE(WriteOutputImageTo(*canvas, out).written);
  auto inked = ReadBytes(out);
  ASSERT_EQ(inked.size(), 590902u);
  EXPECT_EQ(inked[1078], 0);
  EXPECT_EQ(inked[590901], 0);
  EXPECT_EQ(inked[590134], 0);
  EXPECT_EQ(std::count(inked.begin() + 1078, inked.end(), 0), 3);
}

TEST(OutputImage, ReplacesAndNeverDestroysOnFailure) {
  TempDir dir;
  auto canvas = std::make_unique<Canvas>();
  const fs::path out = dir.path / "zolvo.bmp";
  std::ofstream(out) << std::string(700000, 'x'); // longer than an image: replaced, not overwritten in place
  ASSERT_TRUE(WriteOutputImageTo(*canvas, out).written);
  EXPECT_EQ(fs::file_size(out), 590902u);

  // A write that fails half-way (the file-size limit stands in for a full
  // disk) leaves the old image as it was and no temporary file behind.
  SetPixel(*canvas, 5, 5);
  // The limit is set in a child because it would otherwise bind the whole test process.
  pid_t child = fork();
  if (child == 0) {
    // With the signal ignored, a write past the limit fails with EFBIG instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    OutputResult r = WriteOutputImageTo(*canvas, out);
    // _exit skips the destructors and exit handlers the child shares with its parent. 20 stands
    // for the expected error, 10 for a write that succeeded, 30 for another error.
    _exit(r.written ? 10 : r.error == EFBIG ? 20 : 30);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 20);
  EXPECT_EQ(fs::file_size(out), 590902u);
  // Row 5 is stored as row 768 - 5 = 763. A 1 there is paper, so the pixel set before the failed
  // write did not reach the file.
  EXPECT_EQ(ReadBytes(out)[1078 + 763 * 768 + 5], 1);
  // The one entry left is the image itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(OutputImage, MissingDirectoryIsAFailure) {
  auto canvas = std::make_unique<Canvas>();
  OutputResult r = WriteOutputImageTo(*canvas, "/nonexistent-zolvo-dir/zolvo.bmp");
  EXPECT_FALSE(r.written);
  EXPECT_EQ(r.error, ENOENT);
}

TEST(OutputImage, ImageMagickReadsItUpright) {
  if (std::system("command -v identify >/dev/null 2>&1 && command -v /usr/bin/convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  TempDir dir;
  auto canvas = std::make_unique<Canvas>();
  for (int x = 0; x < 10; ++x)
    SetPixel(*canvas, x, 1); // a mark at the top left
  const fs::path out = dir.path / "zolvo.bmp";
  ASSERT_TRUE(WriteOutputImageTo(*canvas, out).written);
  EXPECT_EQ(Shell("identify -format '%w %h' " + out.string()).out, "768 768");
  auto pixel = [&](int x, int y) {
    // ImageMagick gives channels from 0 to 1, hence the 255.
    return Shell("/usr/bin/convert " + out.string() + " -format '%[fx:int(255*p{" + std::to_string(x) + "," +
                 std::to_string(y) + "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                 "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.b)]' info:")
        .out;
  };
  EXPECT_EQ(pixel(0, 0), "4,4,212");
  EXPECT_EQ(pixel(9, 0), "4,4,212");
  // The first pixel beyond the mark.
  EXPECT_EQ(pixel(10, 0), "252,252,252");
  // Read upside down, the mark would show here.
  EXPECT_EQ(pixel(0, 767), "252,252,252");
}

} // namespace
} // namespace zolvo
