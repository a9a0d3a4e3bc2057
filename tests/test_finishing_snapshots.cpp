// Snapshot files: their names and content, undo, deletion, and files the run
// did not create.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

#include "finishing/snapshots.h"
#include "platform/cp866.h"
#include "support.h"

namespace zolvo {
namespace {

namespace fs = std::filesystem;

// Runs each test inside a fresh current directory.
class Snapshots : public ::testing::Test {
protected:
  test::TempDir dir;
  // Taken when the fixture is constructed, before SetUp changes the directory, so that TearDown
  // can go back. GoogleTest builds a new fixture for each test, so the store starts out empty as
  // well.
  fs::path previous = fs::current_path();
  SnapshotStore store;
  void SetUp() override { fs::current_path(dir.path); }
  void TearDown() override { fs::current_path(previous); }

  // The bytes wrap at 256. Different seeds give different canvases, and the halves differ too:
  // seed 1 starts the upper half with 1 and the lower with 3, so swapped halves would show.
  static Canvas Pattern(int seed) {
    Canvas c;
    for (int i = 0; i < kHalfBytes; ++i) {
      c.upper[i] = static_cast<uint8_t>(i * 7 + seed);
      c.lower[i] = static_cast<uint8_t>(i * 13 + seed * 3);
    }
    return c;
  }
  // SaveSnapshot takes its file number from store.count, so the count is set first. A failed
  // ASSERT here only leaves this helper, and the test itself goes on.
  void SaveAs(int n, const Canvas &c) {
    store.count = static_cast<uint8_t>(n);
    ASSERT_EQ(SaveSnapshot(store, c).status, SnapshotStatus::Done);
  }
};

TEST_F(Snapshots, FileHoldsBothHalves) {
  const Canvas c = Pattern(1);
  SaveAs(1, c);
  const auto bytes = test::ReadBytes("1.und");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kSnapshotBytes));
  EXPECT_TRUE(std::equal(c.upper.begin(), c.upper.end(), bytes.begin()));
  // The upper half comes first and the lower follows at offset kHalfBytes, with no header before
  // or between them.
  EXPECT_TRUE(std::equal(c.lower.begin(), c.lower.end(), bytes.begin() + kHalfBytes));
}

TEST_F(Snapshots, UndoToOneRestoresAndRemovesTheLater) {
  SaveAs(1, Pattern(1));
  SaveAs(2, Pattern(2));
  SaveAs(3, Pattern(3));
  // A pattern that was never saved, so the canvas can only match snapshot 1 if it was really
  // loaded.
  Canvas c = Pattern(9);
  EXPECT_EQ(RestoreSnapshot(store, c, 1).status, SnapshotStatus::Done);
  EXPECT_EQ(store.count, 1);
  EXPECT_EQ(c.upper, Pattern(1).upper);
  EXPECT_EQ(c.lower, Pattern(1).lower);
  EXPECT_TRUE(fs::exists("1.und"));
  EXPECT_FALSE(fs::exists("2.und"));
  EXPECT_FALSE(fs::exists("3.und"));
}

TEST_F(Snapshots, RestoreOfTheNewestDeletesNothing) {
  SaveAs(1, Pattern(1));
  SaveAs(2, Pattern(2));
  Canvas c;
  RestoreSnapshot(store, c, 2);
  EXPECT_EQ(c.lower, Pattern(2).lower);
  EXPECT_TRUE(fs::exists("1.und") && fs::exists("2.und"));
}

TEST_F(Snapshots, NamesAndDeletion) {
  EXPECT_EQ(SnapshotFileName(1), "1.und");
  EXPECT_EQ(SnapshotFileName(10), "10.und");
  EXPECT_EQ(SnapshotFileName(255), "255.und");
  for (int n = 1; n <= 3; ++n)
    SaveAs(n, Pattern(n));
  DeleteSnapshots(store);
  // Deleting the files leaves the count as it was.
  EXPECT_EQ(store.count, 3);
  EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST_F(Snapshots, AFileThatWasThereIsNeverTouched) {
  dir.Write("2.und", "the user's own file");
  SaveAs(1, Pattern(1));
  // Set by hand because SaveAs expects every save to succeed, and this one must be refused.
  store.count = 2;
  const SnapshotResult r = SaveSnapshot(store, Pattern(2));
  EXPECT_EQ(r.status, SnapshotStatus::ForeignFile);
  EXPECT_FALSE(SnapshotProblemText(r, 2).empty());
  Canvas c = Pattern(5);
  EXPECT_EQ(RestoreSnapshot(store, c, 2).status, SnapshotStatus::Missing);
  EXPECT_EQ(c.upper, Pattern(5).upper); // nothing loaded from it
  // Puts the count at the number of the user's file again, so that both ways of deleting have a
  // reason to reach for it.
  store.count = 2;
  DeleteSnapshots(store);
  DeleteSnapshotsCleanup(&store);
  EXPECT_FALSE(fs::exists("1.und"));
  const auto kept = test::ReadBytes("2.und");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own file");
}

TEST_F(Snapshots, OwnFileIsReplacedAfterUndo) {
  SaveAs(1, Pattern(1));
  SaveAs(2, Pattern(2));
  // The store knows 2.und as a file of this run, so a second save under that number replaces it
  // and is not refused as foreign.
  SaveAs(2, Pattern(4));
  Canvas c;
  RestoreSnapshot(store, c, 2);
  EXPECT_EQ(c.upper, Pattern(4).upper);
}

TEST_F(Snapshots, AnUndoThatCannotLoadChangesNothing) {
  // Three ways to make snapshot 2 unloadable. In each case the canvas, the count and the later
  // snapshot 3.und must survive, so loading has to succeed before anything is deleted.
  struct Case {
    const char *what;
    std::function<void()> spoil; // done to 2.und after snapshots 1..3 are saved
    SnapshotStatus status;
  } cases[] = {
      {"short", [] { fs::resize_file("2.und", 100); }, SnapshotStatus::Short},
      {"gone", [] { fs::remove("2.und"); }, SnapshotStatus::Unreadable},
      {"a directory",
       [] {
         fs::remove("2.und");
         fs::create_directory("2.und");
       },
       SnapshotStatus::Unreadable},
  };
  for (const Case &c : cases) {
    // Each case starts with a store that knows no files.
    store = {};
    for (int n = 1; n <= 3; ++n)
      SaveAs(n, Pattern(n));
    c.spoil();
    Canvas canvas = Pattern(3);
    const SnapshotResult r = RestoreSnapshot(store, canvas, 2);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_NE(SnapshotProblemText(r, 2).find("оставлены как были"_cp866), std::string::npos) << c.what;
    EXPECT_EQ(store.count, 3) << c.what;
    EXPECT_TRUE(fs::exists("3.und")) << c.what;
    EXPECT_EQ(canvas.upper, Pattern(3).upper) << c.what;
    EXPECT_EQ(canvas.lower, Pattern(3).lower) << c.what;
    // Works for a file, for a directory and when nothing is there, so it fits all three cases.
    fs::remove_all("2.und");
    // Files left behind would be foreign to the next case's empty store, and its saves would be
    // refused.
    DeleteAllSnapshots(store);
  }
  // A number outside 1..count loads nothing either.
  SaveAs(1, Pattern(1));
  // Only snapshot 1 exists now, so 2 lies just above the valid range and 0 just below it.
  Canvas canvas = Pattern(5);
  EXPECT_EQ(RestoreSnapshot(store, canvas, 2).status, SnapshotStatus::Missing);
  EXPECT_EQ(RestoreSnapshot(store, canvas, 0).status, SnapshotStatus::Missing);
  EXPECT_EQ(canvas.upper, Pattern(5).upper);
  EXPECT_EQ(store.count, 1);
}

TEST_F(Snapshots, ACutOffSnapshotIsDeletedAtOnce) {
  // A file-size limit cuts the write short (as a full disk would).
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
  // limit, but could not raise a lowered hard limit.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  store.count = 1;
  const SnapshotResult r = SaveSnapshot(store, Pattern(1));
  // Lifted before the checks, so the limit covers the save alone.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(r.status, SnapshotStatus::Failed);
  // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of ending the process.
  EXPECT_EQ(r.error, EFBIG);
  EXPECT_FALSE(fs::exists("1.und"));
  EXPECT_TRUE(SnapshotsOnDisk(store).empty());
}

TEST_F(Snapshots, AFailedWriteIsReported) {
  SaveAs(1, Pattern(1));
  fs::remove("1.und");
  // The store still counts 1.und as its own, so the result is Failed and not ForeignFile.
  fs::create_directory("1.und"); // in the way of the run's own file
  const SnapshotResult r = SaveSnapshot(store, Pattern(2));
  EXPECT_EQ(r.status, SnapshotStatus::Failed);
  EXPECT_FALSE(SnapshotProblemText(r, 1).empty());
  fs::remove("1.und");
}

TEST_F(Snapshots, CleanupDeletesEveryFileOfTheRun) {
  SaveAs(1, Pattern(1));
  SaveAs(2, Pattern(2));
  // The cleanup goes by the files the run has written and not by the count, so 2.und must go too.
  store.count = 1; // even those above the count
  DeleteSnapshotsCleanup(&store);
  EXPECT_TRUE(fs::is_empty(dir.path));
}

} // namespace
} // namespace zolvo
