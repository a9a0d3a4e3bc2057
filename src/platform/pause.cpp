/*
 * Waits on poll's timeout alone; a caught signal ends it early.
 */
#include "platform/pause.h"

#include <poll.h>

namespace zolvo {

void SleepMilliseconds(int ms) {
  // A negative timeout would make poll wait forever.
  if (ms > 0)
    poll(nullptr, 0, ms);
}

} // namespace zolvo
