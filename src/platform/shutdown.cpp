#include "platform/shutdown.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace zolvo {
namespace {

constexpr int kSlots = 16;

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
StopHook gStopHooks[kSlots];

void OnSignal(int signal) {
  if (!gRunning) {
    gRunning = 1;
    RunCleanups();
  }
  _exit(128 + signal);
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

int AddCleanup(CleanupFunction function, void *data) {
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
  for (Cleanup &c : gCleanups)
    c.function = nullptr;
  for (StopHook &h : gStopHooks)
    h.suspend = h.resume = nullptr;
  gRunning = 0;
}

void InstallStopHandler() {
  SetHandler(SIGTSTP, OnStop, SIGCONT);
  SetHandler(SIGCONT, OnContinue, SIGTSTP);
}

int AddStopHook(CleanupFunction suspend, CleanupFunction resume, void *data) {
  if (!suspend && !resume)
    return -1;
  for (int i = 0; i < kSlots; ++i) {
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
  if (slot >= 0 && slot < kSlots)
    gStopHooks[slot].suspend = gStopHooks[slot].resume = nullptr;
}

void RunSuspendHooks() {
  for (int i = kSlots - 1; i >= 0; --i) {
    CleanupFunction f = gStopHooks[i].suspend;
    if (f)
      f(gStopHooks[i].data);
  }
}

void RunResumeHooks() {
  for (int i = 0; i < kSlots; ++i) {
    CleanupFunction f = gStopHooks[i].resume;
    if (f)
      f(gStopHooks[i].data);
  }
}

} // namespace zolvo
