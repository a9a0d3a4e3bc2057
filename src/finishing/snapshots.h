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
#include <vector>

#include "canvas/canvas.h"

namespace zolvo {

inline constexpr int kSnapshotBytes = 2 * kHalfBytes;
inline constexpr int kMaxSnapshots = 255;

struct SnapshotStore {
  uint8_t count = 0; // the newest snapshot
  // created[n]: this run created the file of snapshot n and has not deleted it.
  // Only whole snapshots are kept: a file that could not be written in
  // full is deleted again.
  volatile sig_atomic_t created[kMaxSnapshots + 1] = {};
  // Set while the image is being saved: a signal then keeps the files, since
  // they hold the work.
  volatile sig_atomic_t keepOnSignal = 0;
};

enum class SnapshotStatus {
  Done,
  ForeignFile, // a file of that name was there before the run: left alone
  Failed,      // could not be created or written (error holds errno)
  Missing,     // restore: never saved by this run (or not 1..count)
  Unreadable,  // restore: could not be opened or read (error holds errno)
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
// Loads snapshot k (1..count) whole, then deletes snapshots k + 1 .. count
// and sets count := k. When snapshot k cannot be loaded whole, nothing
// changes: the canvas, the later files and the count stay.
SnapshotResult RestoreSnapshot(SnapshotStore &store, Canvas &canvas, int k);
// Deletes snapshots 1 .. count; count keeps its value.
void DeleteSnapshots(SnapshotStore &store);
// Deletes every file this run created (a cleanup; data: the store), unless
// keepOnSignal is set. Async-signal-safe.
void DeleteSnapshotsCleanup(void *data);
// Deletes every file this run created, whatever keepOnSignal says.
// Async-signal-safe.
void DeleteAllSnapshots(SnapshotStore &store);
// The snapshot files of this run that are there, lowest first.
std::vector<int> SnapshotsOnDisk(const SnapshotStore &store);

// A line for the user about a snapshot that went wrong (code page 866);
// empty for Done.
std::string SnapshotProblemText(const SnapshotResult &result, int n);

} // namespace zolvo
