// Terminal input decoded into key events, one byte at a time.
//
// A unit of input is a character (ASCII, UTF-8, or a lone byte of a code
// page 866 letter), an escape sequence (CSI: arrows, kitty key reports with
// their event types, SGR mouse reports, the answers to the kitty and device
// attribute questions; SS3 arrows) or a lone Esc. Each unit gives exactly one
// event, of kind None when it means nothing here. The decoder never waits:
// when the rest of a unit does not come (the caller's timeout, or the end of
// the input), EndKeyUnit ends it as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zolvo {

struct KeyEvent {
  enum Kind { None, Press, Repeat, Release, Pointer, KittyReply, DeviceReply, Interrupt, Stop } kind = None;
  uint8_t code = 0;        // make code: Press, Repeat, Release
  int column = 0, row = 0; // Pointer: the cell, from 1
  bool operator==(const KeyEvent &) const = default;
};

// The longest parameter string of a CSI sequence; a longer one means
// nothing.
inline constexpr int kMaxCsiParameters = 40;

struct KeyDecoder {
  enum class Stage : uint8_t { Idle, Escape, Csi, Ss3, Utf8 } stage = Stage::Idle;
  char parameters[kMaxCsiParameters] = {};
  int parameterCount = 0;
  uint8_t lead = 0;       // Utf8: the first byte
  int continuations = 0;  // Utf8: how many the first byte announces
  int taken = 0;          // Utf8: how many came
  uint32_t codePoint = 0; // Utf8: so far
};

struct KeyStep {
  bool taken = true; // false: the byte belongs to the next unit; feed it again
  bool done = false; // a unit ended: event holds what it means
  KeyEvent event;
};

// Feeds one byte. A byte that is not taken always ends a unit, and the
// decoder is idle again.
KeyStep FeedKeyByte(KeyDecoder &decoder, uint8_t byte);
// True in the middle of a unit.
bool KeyUnitPending(const KeyDecoder &decoder);
// Ends the unit in the middle as it stands (no more bytes come for it).
KeyEvent EndKeyUnit(KeyDecoder &decoder);

// The events of a whole input, its last unit ended by the end of the bytes.
std::vector<KeyEvent> DecodeKeyBytes(std::span<const uint8_t> bytes);

} // namespace zolvo
