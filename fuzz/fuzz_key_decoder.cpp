// libFuzzer target for the key decoder: each input is terminal bytes,
// decoded whole, and again one byte at a time with each unit ended where the
// input's last byte says, so that every way of cutting a unit short is met.
// Every unit gives one event, and a key event names a make code.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/scan_codes.h"

namespace {

void Check(bool holds) {
  if (!holds)
    std::abort();
}

void CheckEvent(const zolvo::KeyEvent &e) {
  using zolvo::KeyEvent;
  Check(e.kind >= KeyEvent::None && e.kind <= KeyEvent::Stop);
  const bool key = e.kind == KeyEvent::Press || e.kind == KeyEvent::Repeat || e.kind == KeyEvent::Release;
  Check(key ? e.code != 0 && e.code < zolvo::kKeyReleased : e.code == 0);
  if (e.kind == KeyEvent::Pointer)
    Check(e.column >= 0 && e.row >= 0 && e.column <= 1 << 24 && e.row <= 1 << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::vector<zolvo::KeyEvent> events = zolvo::DecodeKeyBytes(bytes);
  Check(events.size() <= size && (size == 0 || !events.empty()));
  for (const zolvo::KeyEvent &e : events)
    CheckEvent(e);

  // The same bytes with a timeout after every n-th byte (n from the last
  // byte): each byte is taken once, and every unit still gives one event.
  const size_t every = size ? data[size - 1] % 7 + 1 : 1;
  zolvo::KeyDecoder decoder;
  size_t taken = 0, fed = 0;
  for (size_t i = 0; i < size;) {
    const zolvo::KeyStep step = zolvo::FeedKeyByte(decoder, data[i]);
    Check(step.taken || step.done);
    if (step.done)
      CheckEvent(step.event);
    if (step.taken) {
      ++i;
      ++taken;
    }
    if (++fed % every == 0 && zolvo::KeyUnitPending(decoder))
      CheckEvent(zolvo::EndKeyUnit(decoder));
    Check(fed <= 2 * size);
  }
  if (zolvo::KeyUnitPending(decoder))
    CheckEvent(zolvo::EndKeyUnit(decoder));
  Check(taken == size && !zolvo::KeyUnitPending(decoder));
  return 0;
}
