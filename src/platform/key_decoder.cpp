#include "platform/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "platform/cp866.h"
#include "platform/scan_codes.h"

namespace zolvo {
namespace {

using Stage = KeyDecoder::Stage;

constexpr uint8_t kEscape = 0x1B;

// Where the part after the count-th separator starts; npos when there are
// fewer.
size_t AfterSeparators(std::string_view text, char separator, int count) {
  size_t at = 0;
  for (int k = 0; k < count && at != std::string_view::npos; ++k) {
    at = text.find(separator, at);
    if (at != std::string_view::npos)
      ++at;
  }
  return at;
}

// Field i (0-based, split by ';') and its sub-field j (split by ':').
int Field(std::string_view params, int i, int j, int fallback) {
  const size_t start = AfterSeparators(params, ';', i);
  if (start == std::string_view::npos)
    return fallback;
  const std::string_view field = params.substr(start, params.find(';', start) - start);
  size_t s = AfterSeparators(field, ':', j);
  if (s == std::string_view::npos)
    return fallback;
  int value = 0;
  bool any = false;
  for (; s < field.size() && field[s] >= '0' && field[s] <= '9'; ++s) {
    value = std::min(value * 10 + (field[s] - '0'), 1 << 24);
    any = true;
  }
  return any ? value : fallback;
}

// The kitty event type: 1 press, 2 repeat, 3 release.
KeyEvent::Kind EventKind(int event) {
  return event == 3 ? KeyEvent::Release : event == 2 ? KeyEvent::Repeat : KeyEvent::Press;
}

uint8_t ArrowCode(int final) {
  switch (final) {
  case 'A':
    return kKeyUp;
  case 'B':
    return kKeyDown;
  case 'C':
    return kKeyRight;
  case 'D':
    return kKeyLeft;
  }
  return 0;
}

KeyEvent Pressed(uint8_t code) {
  KeyEvent event;
  if (code) {
    event.kind = KeyEvent::Press;
    event.code = code;
  }
  return event;
}

KeyEvent CsiEvent(std::string_view p, int final) {
  KeyEvent out;
  const char prefix = p.empty() ? 0 : p[0];
  if (prefix == '<' && (final == 'M' || final == 'm')) {
    const std::string_view rest = p.substr(1);
    out.kind = KeyEvent::Pointer;
    out.column = Field(rest, 1, 0, 1);
    out.row = Field(rest, 2, 0, 1);
    return out;
  }
  if (prefix == '?') {
    if (final == 'u')
      out.kind = KeyEvent::KittyReply;
    else if (final == 'c')
      out.kind = KeyEvent::DeviceReply;
    return out;
  }
  if (prefix != 0 && !(prefix >= '0' && prefix <= '9') && prefix != ';')
    return out;
  const int event = Field(p, 1, 1, 1);
  if (ArrowCode(final)) {
    out.kind = EventKind(event);
    out.code = ArrowCode(final);
    return out;
  }
  if (final != 'u')
    return out;
  const int key = Field(p, 0, 0, 0);
  const int modifiers = Field(p, 1, 0, 1) - 1;
  if ((modifiers & 4) && (key == 'c' || key == 'C')) {
    out.kind = event == 3 ? KeyEvent::None : KeyEvent::Interrupt;
    return out;
  }
  if ((modifiers & 4) && (key == 'z' || key == 'Z')) {
    out.kind = event == 3 ? KeyEvent::None : KeyEvent::Stop;
    return out;
  }
  const uint8_t code = key == 27    ? kKeyEsc
                       : key == 13  ? kKeyEnter
                       : key == 127 ? kKeyBackspace
                                    : MakeCodeOfCharacter(static_cast<uint32_t>(key));
  if (code) {
    out.kind = EventKind(event);
    out.code = code;
  }
  return out;
}

// How many continuation bytes a UTF-8 first byte announces; 0 for a byte
// that starts no sequence.
int Continuations(uint8_t b) {
  return (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
}

// A character without a continuation byte after its first byte is a code
// page 866 letter; one cut short counts as the bits that came.
KeyEvent CharacterEvent(const KeyDecoder &d) {
  return Pressed(MakeCodeOfCharacter(d.taken == 0 ? Cp866LetterCodePoint(d.lead) : d.codePoint));
}

KeyStep Done(KeyDecoder &d, KeyEvent event, bool taken = true) {
  d.stage = Stage::Idle;
  return KeyStep{taken, true, event};
}

KeyStep Taken() { return KeyStep{true, false, {}}; }

} // namespace

KeyStep FeedKeyByte(KeyDecoder &d, uint8_t b) {
  switch (d.stage) {
  case Stage::Idle:
    if (b == kEscape) {
      d.stage = Stage::Escape;
      return Taken();
    }
    if (b < 0x80)
      return Done(d, Pressed(MakeCodeOfCharacter(b)));
    d.lead = b;
    d.continuations = Continuations(b);
    d.taken = 0;
    d.codePoint = 0;
    if (d.continuations == 0)
      return Done(d, CharacterEvent(d));
    d.stage = Stage::Utf8;
    return Taken();
  case Stage::Escape:
    if (b == '[') {
      d.stage = Stage::Csi;
      d.parameterCount = 0;
      return Taken();
    }
    if (b == 'O') {
      d.stage = Stage::Ss3;
      return Taken();
    }
    return Done(d, Pressed(kKeyEsc), false);
  case Stage::Csi:
    if (b >= 0x40 && b <= 0x7E)
      return Done(d, CsiEvent(std::string_view(d.parameters, static_cast<size_t>(d.parameterCount)), b));
    d.parameters[d.parameterCount++] = static_cast<char>(b);
    if (d.parameterCount == kMaxCsiParameters)
      return Done(d, {});
    return Taken();
  case Stage::Ss3:
    return Done(d, Pressed(ArrowCode(b)));
  case Stage::Utf8:
    if ((b & 0xC0) != 0x80)
      return Done(d, CharacterEvent(d), false);
    if (d.taken == 0)
      d.codePoint = d.lead & (0x3Fu >> d.continuations);
    d.codePoint = (d.codePoint << 6) | (b & 0x3Fu);
    if (++d.taken == d.continuations)
      return Done(d, CharacterEvent(d));
    return Taken();
  }
  return Done(d, {});
}

bool KeyUnitPending(const KeyDecoder &decoder) { return decoder.stage != Stage::Idle; }

KeyEvent EndKeyUnit(KeyDecoder &d) {
  const Stage stage = d.stage;
  d.stage = Stage::Idle;
  switch (stage) {
  case Stage::Escape:
    return Pressed(kKeyEsc);
  case Stage::Utf8:
    return CharacterEvent(d);
  default:
    return {};
  }
}

std::vector<KeyEvent> DecodeKeyBytes(std::span<const uint8_t> bytes) {
  std::vector<KeyEvent> events;
  KeyDecoder decoder;
  for (size_t i = 0; i < bytes.size();) {
    const KeyStep step = FeedKeyByte(decoder, bytes[i]);
    if (step.taken)
      ++i;
    if (step.done)
      events.push_back(step.event);
  }
  if (KeyUnitPending(decoder))
    events.push_back(EndKeyUnit(decoder));
  return events;
}

} // namespace zolvo
