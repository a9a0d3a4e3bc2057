// A buffered byte reader over a file descriptor.
//
// Standard input is one stream for the whole run: the input text (when "/f"
// names no file) and, without a terminal, the key script are read from the
// same buffer, so neither loses bytes the other has read ahead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolvo {

struct InputStream {
  int fd = -1;
  bool ownsFd = false;
  bool atEnd = false;
  size_t position = 0;
  size_t length = 0;
  uint8_t buffer[65536];
};

// Opens a file for reading; false with errno set when it cannot be opened
// (a directory counts as unreadable: EISDIR).
bool OpenInputFile(InputStream &stream, const char *path);
void AttachInputFd(InputStream &stream, int fd);
void CloseInput(InputStream &stream);

// A terminal's end of input (Ctrl-D on a line of its own) ends only what was
// being read: the stream reads the terminal again after this.
void ReadOnAfterEnd(InputStream &stream);

// The next byte, or -1 at the end of the input or on a read error.
int ReadByte(InputStream &stream);
// The next byte without taking it, or -1.
int PeekByte(InputStream &stream);
// True when a byte can be taken without waiting longer than timeoutMs
// (0: do not wait, -1: wait as long as it takes); true at the end too.
bool InputReady(InputStream &stream, int timeoutMs);
// Skips bytes up to and including the first byte equal to stop, or up to but
// not including a byte equal to end (when end >= 0); returns the byte that
// ended the skip, or -1 at the end of the input.
int SkipUntil(InputStream &stream, uint8_t stop, int end);

} // namespace zolvo
