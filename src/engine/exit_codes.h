// The program's exit codes, every form's: the classic program's own, and the
// sysexits codes of the modern command line and batches.
#pragma once

namespace zolvo {

// The classic program.
enum ClassicExit : int {
  kExitOk = 0,
  kExitNotBmp = 1,        // the picture cannot be used
  kExitImageNotSaved = 2, // zolvo.bmp could not be written
  kExitNoMemory = 203,    // the records of the run could not be reserved
};

// The modern command line and batches (sysexits).
enum SysExit : int {
  kExitUsage = 64,        // the command line is wrong
  kExitDataError = 65,    // a text, picture, font or record cannot be used
  kExitNoInput = 66,      // an input cannot be read
  kExitSoftware = 70,     // out of memory while encoding
  kExitCannotCreate = 73, // an output cannot be created
  kExitWriteError = 74,   // an output cannot be written
};

} // namespace zolvo
