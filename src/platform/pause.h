// Waiting a while without a busy loop.
#pragma once

namespace zolvo {

// Sleeps for about ms milliseconds (nothing for ms <= 0).
void SleepMilliseconds(int ms);

} // namespace zolvo
