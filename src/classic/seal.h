// The records a classic run is built from: the switches and the input text.
#pragma once

#include <string>

#include "engine/seal_text.h"

namespace zolvo {

inline constexpr int kMaxArguments = 20;

struct SealOptions {
  bool hasInputFile = false;
  std::string inputFileName;
  bool secondStar = false;
  bool centreText = false;
  bool counterClockwise = false;
  bool doubleFrame = false;
  bool hasPicture = false;
  std::string pictureFileName;
};

} // namespace zolvo
