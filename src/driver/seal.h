// The records a run is built from: the switches and the input text.
#pragma once

#include <array>
#include <string>

namespace zolvo {

inline constexpr int kMaxArguments = 20;
inline constexpr int kMaxGroupLines = 5;
inline constexpr int kMaxLineLength = 255;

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

// Lines are code page 866 bytes as they stand in the file, up to 255 each.
// Slot 0 of each group is line 1 (the outermost, or the top one).
struct SealText {
  std::array<std::string, kMaxGroupLines> clockwiseLines;
  int clockwiseCount = 0;
  std::array<std::string, kMaxGroupLines> counterClockwiseLines;
  int counterClockwiseCount = 0;
  std::array<std::string, kMaxGroupLines> centreLines;
  int centreCount = 0;

  // What the last read found, for the note after the run.
  bool unreadable = false;    // the file could not be opened
  std::string unreadableName; // the name it was asked for
  bool countCut = false;      // some count was above 5 and was cut to 5
};

} // namespace zolvo
