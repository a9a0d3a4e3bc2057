#include "platform/shutdown.h"

#include <csignal>
#include <unistd.h>

namespace zolvo {
namespace {

constexpr int kSlots = 16;

struct Cleanup {
  CleanupFunction function;
  void *data;
};

// The one table a signal handler can reach; ResetCleanups empties it.
volatile sig_atomic_t gRunning = 0;
Cleanup gCleanups[kSlots];

void OnSignal(int signal) {
  if (!gRunning) {
    gRunning = 1;
    RunCleanups();
  }
  _exit(128 + signal);
}

} // namespace

void InstallSignalCleanup() {
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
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
  gRunning = 0;
}

} // namespace zolvo
