// What must be undone however the program ends: the terminal's modes, the
// files of this run that must not be left behind.
//
// Cleanups are plain function pointers in a small fixed table. They run in
// reverse order of adding, at a normal end (RunCleanups) and on SIGINT,
// SIGTERM and SIGHUP, after which the program ends with 128 + the signal.
// A cleanup must be safe to run from a signal handler: write(2), unlink(2),
// tcsetattr(3) and the like, no allocation, no stdio.
//
// A stop by SIGTSTP (Ctrl-Z) runs the suspend functions of the stop hooks
// (latest added first), then stops the process as it would be stopped
// without a handler; once continued it runs their resume functions (first
// added first), as it does on SIGCONT after any other stop. Hooks follow the
// rules of cleanups and must be harmless when run twice.
#pragma once

#include <cstddef>

namespace zolvo {

using CleanupFunction = void (*)(void *data);

void InstallSignalCleanup();
// Returns a slot number for RemoveCleanup, or -1 when the table is full.
int AddCleanup(CleanupFunction function, void *data);
void RemoveCleanup(int slot);
void RunCleanups();
// Forgets every cleanup, stop hook and signal note (for tests).
void ResetCleanups();

// Bytes written to standard error after the cleanups when a signal ends the
// program (at most kSignalNoteBytes; size 0: none). Async-signal-safe, so a
// cleanup may choose the note.
inline constexpr size_t kSignalNoteBytes = 1024;
void SetSignalNote(const char *bytes, size_t size);
// The note now set (for tests).
size_t SignalNote(const char **bytes);

// A file made while other threads may take a signal: BeginFileCreation
// before it is made (false: a signal is ending the run, make nothing), and
// EndFileCreation once its name is where the cleanups see it (true: a
// signal is ending the run and its cleanups may have missed the file, so the
// caller removes it). The signal's cleanup waits for files being made.
bool BeginFileCreation();
bool EndFileCreation();

// Holds SIGINT, SIGTERM and SIGHUP back until ReleaseSignals, for a step
// that must not be cut in two; a signal that came meanwhile is then taken.
void HoldSignals();
void ReleaseSignals();

// Only where the terminal is the program's own (standard input a terminal).
void InstallStopHandler();
// Either function may be null, not both. Returns a slot number for
// RemoveStopHook, or -1 when the table is full.
int AddStopHook(CleanupFunction suspend, CleanupFunction resume, void *data);
void RemoveStopHook(int slot);
// What a stop and a continue run (the handlers, and tests).
void RunSuspendHooks();
void RunResumeHooks();

} // namespace zolvo
