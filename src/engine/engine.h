// The composing engine as a library: parse the seal text, compose a seal,
// apply effects. Plain records and functions, no I/O; the image formats are
// the formats room's.
#pragma once

#include "canvas/canvas.h"
#include "engine/compose.h"
#include "engine/effects.h"
#include "engine/random.h"
#include "engine/seal_text.h"
