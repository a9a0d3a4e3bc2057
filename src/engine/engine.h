// The composing engine as a library: parse the seal text, compose a seal,
// apply effects, encode the image. Plain records and functions, no I/O.
#pragma once

#include "canvas/canvas.h"
#include "engine/compose.h"
#include "engine/effects.h"
#include "engine/encode.h"
#include "engine/random.h"
#include "engine/seal_text.h"
