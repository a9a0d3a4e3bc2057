#include "platform/key_input.h"

namespace zolvo {

bool ReadKeyEvent(InputStream &input, bool waitEscape, KeyEvent &out) {
  const int first = ReadByte(input);
  if (first < 0)
    return false;
  KeyDecoder decoder;
  KeyStep step = FeedKeyByte(decoder, static_cast<uint8_t>(first));
  while (!step.done) {
    const int next = !waitEscape || InputReady(input, kEscapeTimeoutMs) ? PeekByte(input) : -1;
    if (next < 0) {
      out = EndKeyUnit(decoder);
      return true;
    }
    step = FeedKeyByte(decoder, static_cast<uint8_t>(next));
    if (step.taken)
      ReadByte(input);
  }
  out = step.event;
  return true;
}

} // namespace zolvo
