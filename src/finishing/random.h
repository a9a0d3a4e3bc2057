// The run's random seed: the environment variable ZOLVO_SEED (a whole
// number) so that a run can be repeated exactly, otherwise the clock.
#pragma once

#include "engine/random.h"

namespace zolvo {

void SeedRandomFromEnvironment(RandomSource &source);

} // namespace zolvo
