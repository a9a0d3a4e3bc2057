#include "platform/shutdown.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unistd.h>

#include "platform/fd_write.h"

namespace zolvo {
namespace {

// Enough for a batch's every job (at most 4096) to have its file being
// written at once, beside the program's own cleanups.
constexpr int kSlots = 4096 + 64;
constexpr int kStopSlots = 16;

struct Cleanup {
  CleanupFunction function;
  void *data;
};

struct StopHook {
  CleanupFunction suspend;
  CleanupFunction resume;
  void *data;
};

// The tables a signal handler can reach; ResetCleanups empties them.
volatile sig_atomic_t gRunning = 0;
Cleanup gCleanups[kSlots];
StopHook gStopHooks[kStopSlots];
char gNote[kSignalNoteBytes];
volatile sig_atomic_t gNoteSize = 0;

// Files being made by other threads at this moment (see BeginFileCreation),
// and whether a signal is ending the run.
std::atomic<int> gCreating{0};
std::atomic<bool> gEnding{false};

void OnSignal(int signal) {
  if (!gRunning) {
    gRunning = 1;
    gEnding.store(true);
    RunCleanups();
    // A file another thread was making as the cleanups ran is removed by
    // that thread; wait for it (a second at most).
    for (int i = 0; i < 1000 && gCreating.load() > 0; ++i) {
      const timespec pause{0, 1000000};
      nanosleep(&pause, nullptr);
    }
    if (gNoteSize > 0)
      WriteAll(2, gNote, static_cast<size_t>(gNoteSize));
  }
  _exit(128 + signal);
}

void ChangeHold(int how) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigprocmask(how, &set, nullptr);
}

void SetHandler(int signal, void (*handler)(int), int alsoBlocked) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, alsoBlocked);
  sigaction(signal, &action, nullptr);
}

// Gives the terminal back, stops for real (the default action, unblocked for
// the moment), and takes the terminal again once continued. SIGCONT waits
// until the handler is done.
void OnStop(int) {
  const int savedErrno = errno;
  RunSuspendHooks();
  struct sigaction stop {};
  struct sigaction mine {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t only, old;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, &old);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  RunResumeHooks();
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  RunResumeHooks();
  errno = savedErrno;
}

} // namespace

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A closed pipe on standard output must not kill the run before its files
  // are written; writes then simply fail.
  signal(SIGPIPE, SIG_IGN);
  // Likewise a file-size limit: the write fails and is reported.
  signal(SIGXFSZ, SIG_IGN);
}

// Threads that write files at once (a batch) add and remove cleanups side
// by side; the signal handler only reads the slots.
std::mutex gCleanupSlots;

int AddCleanup(CleanupFunction function, void *data) {
  const std::lock_guard<std::mutex> lock(gCleanupSlots);
  for (int i = 0; i < kSlots; ++i) {
    if (!gCleanups[i].function) {
      gCleanups[i].data = data;
      gCleanups[i].function = function;
      return i;
    }
  }
  return -1;
}

void RemoveCleanup(int slot) {
  const std::lock_guard<std::mutex> lock(gCleanupSlots);
  if (slot >= 0 && slot < kSlots)
    gCleanups[slot].function = nullptr;
}

void RunCleanups() {
  for (int i = kSlots - 1; i >= 0; --i) {
    CleanupFunction f = gCleanups[i].function;
    if (f) {
      gCleanups[i].function = nullptr;
      f(gCleanups[i].data);
    }
  }
}

void ResetCleanups() {
  gEnding = false;
  gCreating = 0;
  for (Cleanup &c : gCleanups)
    c.function = nullptr;
  for (StopHook &h : gStopHooks)
    h.suspend = h.resume = nullptr;
  gNoteSize = 0;
  gRunning = 0;
}

void SetSignalNote(const char *bytes, size_t size) {
  gNoteSize = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (size > kSignalNoteBytes)
    size = kSignalNoteBytes;
  if (size > 0)
    std::memcpy(gNote, bytes, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gNoteSize = static_cast<sig_atomic_t>(size);
}

size_t SignalNote(const char **bytes) {
  *bytes = gNote;
  return static_cast<size_t>(gNoteSize);
}

bool BeginFileCreation() {
  gCreating.fetch_add(1);
  if (gEnding.load()) {
    gCreating.fetch_sub(1);
    return false;
  }
  return true;
}

bool EndFileCreation() {
  const bool ending = gEnding.load();
  gCreating.fetch_sub(1);
  return ending;
}

void HoldSignals() { ChangeHold(SIG_BLOCK); }
void ReleaseSignals() { ChangeHold(SIG_UNBLOCK); }

void InstallStopHandler() {
  SetHandler(SIGTSTP, OnStop, SIGCONT);
  SetHandler(SIGCONT, OnContinue, SIGTSTP);
}

int AddStopHook(CleanupFunction suspend, CleanupFunction resume, void *data) {
  if (!suspend && !resume)
    return -1;
  for (int i = 0; i < kStopSlots; ++i) {
    StopHook &h = gStopHooks[i];
    if (!h.suspend && !h.resume) {
      // Resume first: a stop in between never suspends what it cannot resume.
      h.data = data;
      h.resume = resume;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      h.suspend = suspend;
      return i;
    }
  }
  return -1;
}

void RemoveStopHook(int slot) {
  if (slot >= 0 && slot < kStopSlots)
    gStopHooks[slot].suspend = gStopHooks[slot].resume = nullptr;
}

void RunSuspendHooks() {
  for (int i = kStopSlots - 1; i >= 0; --i) {
    CleanupFunction f = gStopHooks[i].suspend;
    if (f)
      f(gStopHooks[i].data);
  }
}

void RunResumeHooks() {
  for (int i = 0; i < kStopSlots; ++i) {
    CleanupFunction f = gStopHooks[i].resume;
    if (f)
      f(gStopHooks[i].data);
  }
}

} // namespace zolvo
