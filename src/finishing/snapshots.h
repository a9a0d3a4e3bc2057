// Numbered snapshot files of the canvas for undo: "1.und", "2.und", ... in
// the current directory, each 73,728 bytes (the upper half of the canvas,
// then the lower half, byte for byte).
//
// The store only ever replaces or deletes files this run created: a file of
// a snapshot's name that was there before is left alone and reported. The
// files created are recorded so that a signal cleanup can delete them.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "canvas/canvas.h"

namespace zolvo {

inline constexpr int kSnapshotBytes = 2 * kHalfBytes;
inline constexpr int kMaxSnapshots = 255;

struct SnapshotStore {
  uint8_t count = 0; // the newest snapshot
  // created[n]: this run created the file of snapshot n and has not deleted it.
  volatile sig_atomic_t created[kMaxSnapshots + 1] = {};
};

enum class SnapshotStatus {
  Done,
  ForeignFile, // a file of that name was there before the run: left alone
  Failed,      // could not be created, written or read (error holds errno)
  Missing,     // restore: the file is not there or not this run's
  Short,       // restore: fewer bytes than a snapshot holds
};

struct SnapshotResult {
  SnapshotStatus status = SnapshotStatus::Done;
  int error = 0;
};

// "n.und".
std::string SnapshotFileName(int n);

// Writes the canvas as snapshot count.
SnapshotResult SaveSnapshot(SnapshotStore &store, const Canvas &canvas);
// Deletes snapshots k + 1 .. count, count := k, and loads snapshot k: the
// bytes its file holds, from the start of the upper half.
SnapshotResult RestoreSnapshot(SnapshotStore &store, Canvas &canvas, uint8_t k);
// Deletes snapshots 1 .. count; count keeps its value.
void DeleteSnapshots(SnapshotStore &store);
// Deletes every file this run created (a cleanup; data: the store).
// Async-signal-safe.
void DeleteSnapshotsCleanup(void *data);

// A line for the user about a snapshot that went wrong (code page 866);
// empty for Done.
std::string SnapshotProblemText(const SnapshotResult &result, int n);

} // namespace zolvo
