#include "lettering/lettering.h"

namespace zolvo {

// Not yet drawn: the font and the lettering come with their own change.
void DrawTextCentre(Console &, Canvas &, const SealText &, const LetteringInputs &,
                    LetteringReport &) {}
void DrawArcLettering(Console &, Canvas &, const SealOptions &, const SealText &,
                      const LetteringInputs &, LetteringReport &) {}

} // namespace zolvo
