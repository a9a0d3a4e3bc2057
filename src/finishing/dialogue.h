// The finishing dialogue: look at the seal, distort it, undo, and at the end
// write "zolvo.bmp" and delete the snapshot files.
#pragma once

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "finishing/effects.h"
#include "finishing/output_image.h"
#include "finishing/preview.h"
#include "finishing/random.h"
#include "finishing/snapshots.h"
#include "platform/devices.h"

namespace zolvo {

enum class DialogueState { FirstView, Change, Undo, Effect, AfterEffect, Check, FinishWait, Finish };

struct Finishing {
  Devices devices;
  Canvas &canvas;
  SnapshotStore &snapshots;
  RandomSource &random;
  EffectState effect;
  PreviewMemory preview;
  DialogueState state = DialogueState::FirstView;
};

struct DialogueResult {
  OutputResult image;         // zolvo.bmp
  std::string keptIn;         // zolvo.bmp failed: the copy in the temporary directory
  bool snapshotsKept = false; // no image at all: the snapshot files stay
};

// Prints what went wrong with snapshot n, if anything.
void ReportSnapshot(Console &console, const SnapshotResult &result, int n);

// Runs from FirstView to Finish: the image written and the goodbye printed,
// or, when zolvo.bmp cannot be written, a copy written in the temporary
// directory and named; the snapshot files deleted unless no image at all
// could be written.
DialogueResult RunFinishingDialogue(Finishing &finishing);

} // namespace zolvo
