// Replacing a file: what stands at the name decides how the bytes get there.
#include <gtest/gtest.h>

#include "support.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/shutdown.h"

namespace {

using zolvo::test::Files;
using zolvo::test::TempDir;

std::span<const uint8_t> AsBytes(const std::string &text) {
  return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

TEST(ReplaceFile, AFifoTakesTheBytesAndStaysAFifo) {
  TempDir dir;
  const std::string fifo = (dir.path / "labels.json").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader holds the other end open, so the writer does not wait.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string text = "{\"glyphs\": []}\n";
  const zolvo::FileWriteResult written = zolvo::ReplaceFile(fifo, AsBytes(text));
  EXPECT_TRUE(written.written) << written.error;
  char buffer[64] = {};
  const ssize_t n = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), text);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Files(dir), std::vector<std::string>{"labels.json"});
}

TEST(ReplaceFile, ADirectoryIsNotReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir.path / "out");
  const zolvo::FileWriteResult written = zolvo::ReplaceFile((dir.path / "out").string(), AsBytes("x"));
  EXPECT_FALSE(written.written);
  EXPECT_FALSE(written.created);
  EXPECT_EQ(written.error, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "out"));
  EXPECT_EQ(Files(dir), std::vector<std::string>{"out"});
}

// The largest batch has 4096 jobs, each with a file being written at once:
// every one of them gets its cleanup.
// A symbolic link at the name stays a link: the file it points at is
// replaced, in its own directory.
TEST(ReplaceFile, ALinkKeepsPointingAtTheFileReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir.path / "real");
  const std::string target = dir.Write("real/seal.png", "old");
  const std::filesystem::path link = dir.path / "seal.png";
  std::filesystem::create_symlink(target, link);
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  const zolvo::FileWriteResult r = zolvo::ReplaceFile(link.string(), bytes);
  ASSERT_TRUE(r.written) << r.error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(zolvo::test::ReadBytes(target), bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "real"), {}), 1);
}

TEST(Cleanups, OneForEveryJobOfTheLargestBatch) {
  zolvo::ResetCleanups();
  static int ran = 0;
  ran = 0;
  for (int i = 0; i < 4096 + 8; ++i)
    ASSERT_GE(zolvo::AddCleanup([](void *) { ++ran; }, nullptr), 0) << i;
  zolvo::RunCleanups();
  EXPECT_EQ(ran, 4096 + 8);
  zolvo::ResetCleanups();
}

} // namespace

namespace zolvo {
namespace {

// An append cut short by a full disk (here a file size limit) leaves the
// file as it was, never half a line for the next append to glue onto.
TEST(AppendToFile, AShortWriteIsCutBack) {
  test::TempDir dir;
  const std::string path = dir.Write("labels.txt", std::string(1000, 'a') + "\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string line(200, 'b');
    int error = 0;
    bool opened = false, restored = false;
    const bool ok = AppendToFile(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(line.data()), line.size()), error,
        &opened, &restored);
    _exit(!ok && opened && restored && error != 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test::ReadBytes(path).size(), 1001u);
}

// File names that reach one file, however written.
TEST(SameFile, OneFileByEveryName) {
  test::TempDir dir;
  const std::string a = dir.Write("a.txt", "x");
  ASSERT_EQ(link(a.c_str(), (dir.path / "hard.txt").c_str()), 0);
  const std::string d = dir.path.string();
  EXPECT_TRUE(SameFile(a, d + "/./a.txt"));
  EXPECT_TRUE(SameFile(a, d + "/sub/../a.txt"));
  EXPECT_TRUE(SameFile(a, d + "/hard.txt"));
  EXPECT_TRUE(SameFile(d + "/new.txt", d + "//new.txt"));
  EXPECT_FALSE(SameFile(a, d + "/b.txt"));
}

} // namespace
} // namespace zolvo
