// What must be undone however the program ends: the terminal's modes, the
// files of this run that must not be left behind.
//
// Cleanups are plain function pointers in a small fixed table. They run in
// reverse order of adding, at a normal end (RunCleanups) and on SIGINT,
// SIGTERM and SIGHUP, after which the program ends with 128 + the signal.
// A cleanup must be safe to run from a signal handler: write(2), unlink(2),
// tcsetattr(3) and the like, no allocation, no stdio.
#pragma once

namespace zolvo {

using CleanupFunction = void (*)(void *data);

void InstallSignalCleanup();
// Returns a slot number for RemoveCleanup, or -1 when the table is full.
int AddCleanup(CleanupFunction function, void *data);
void RemoveCleanup(int slot);
void RunCleanups();
// Forgets every cleanup (for tests).
void ResetCleanups();

} // namespace zolvo
