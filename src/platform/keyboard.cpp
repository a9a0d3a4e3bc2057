#include "platform/keyboard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace zolvo {
namespace {

using Clock = std::chrono::steady_clock;

// Set-1 make codes of the main block, by key position, for the US letters
// and for the Russian letters on the same keys.
constexpr std::string_view kLatinKeys = "qwertyuiop[]asdfghjkl;'`zxcvbnm,./";
constexpr uint8_t kLatinCodes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                                   0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
                                   0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
// й ц у к е н г ш щ з х ъ ф ы в а п р о л д ж э ё я ч с м и т ь б ю, on the
// keys of kLatinKeys in the same order.
constexpr uint32_t kRussianKeys[] = {0x439, 0x446, 0x443, 0x43A, 0x435, 0x43D, 0x433, 0x448, 0x449,
                                     0x437, 0x445, 0x44A, 0x444, 0x44B, 0x432, 0x430, 0x43F, 0x440,
                                     0x43E, 0x43B, 0x434, 0x436, 0x44D, 0x451, 0x44F, 0x447, 0x441,
                                     0x43C, 0x438, 0x442, 0x44C, 0x431, 0x44E};

uint32_t LowerCase(uint32_t c) {
  if (c >= 'A' && c <= 'Z')
    return c + 32;
  if (c >= 0x410 && c <= 0x42F)
    return c + 0x20;
  if (c == 0x401)
    return 0x451;
  return c;
}

// Code page 866 letters (a terminal set to that code page) as code points.
uint32_t Cp866ToCodePoint(int b) {
  if (b >= 0x80 && b <= 0xAF)
    return 0x410 + static_cast<uint32_t>(b - 0x80);
  if (b >= 0xE0 && b <= 0xEF)
    return 0x440 + static_cast<uint32_t>(b - 0xE0);
  if (b == 0xF0)
    return 0x401;
  if (b == 0xF1)
    return 0x451;
  return 0;
}

bool WaitByte(InputStream &in, bool wait) { return !wait || InputReady(in, kEscapeTimeoutMs); }

// A CSI sequence after "ESC [": parameter bytes up to the final byte.
bool ReadCsi(InputStream &in, bool wait, std::string &params, int &final) {
  params.clear();
  for (int n = 0; n < 40; ++n) {
    if (!WaitByte(in, wait))
      return false;
    int b = ReadByte(in);
    if (b < 0)
      return false;
    if (b >= 0x40 && b <= 0x7E) {
      final = b;
      return true;
    }
    params += static_cast<char>(b);
  }
  return false;
}

// Field i (0-based, split by ';') and its sub-field j (split by ':').
int Field(const std::string &params, int i, int j, int fallback) {
  size_t start = 0;
  for (int k = 0; k < i; ++k) {
    start = params.find(';', start);
    if (start == std::string::npos)
      return fallback;
    ++start;
  }
  size_t end = params.find(';', start);
  std::string field = params.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t s = 0;
  for (int k = 0; k < j; ++k) {
    s = field.find(':', s);
    if (s == std::string::npos)
      return fallback;
    ++s;
  }
  int value = 0;
  bool any = false;
  for (; s < field.size() && field[s] >= '0' && field[s] <= '9'; ++s) {
    value = std::min(value * 10 + (field[s] - '0'), 1 << 24);
    any = true;
  }
  return any ? value : fallback;
}

KeyInput::Kind EventKind(int event) {
  return event == 3 ? KeyInput::Release : event == 2 ? KeyInput::Repeat : KeyInput::Press;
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

void DecodeCsi(InputStream &in, bool wait, KeyInput &out) {
  std::string p;
  int final = 0;
  if (!ReadCsi(in, wait, p, final))
    return;
  const char prefix = p.empty() ? 0 : p[0];
  if (prefix == '<' && (final == 'M' || final == 'm')) {
    std::string rest = p.substr(1);
    out.kind = KeyInput::Pointer;
    out.column = Field(rest, 1, 0, 1);
    out.row = Field(rest, 2, 0, 1);
    return;
  }
  if (prefix == '?') {
    if (final == 'u')
      out.kind = KeyInput::KittyReply;
    else if (final == 'c')
      out.kind = KeyInput::DeviceReply;
    return;
  }
  if (prefix != 0 && !(prefix >= '0' && prefix <= '9') && prefix != ';')
    return;
  const int event = Field(p, 1, 1, 1);
  if (ArrowCode(final)) {
    out.kind = EventKind(event);
    out.code = ArrowCode(final);
    return;
  }
  if (final != 'u')
    return;
  const int key = Field(p, 0, 0, 0);
  const int modifiers = Field(p, 1, 0, 1) - 1;
  if ((modifiers & 4) && (key == 'c' || key == 'C')) {
    out.kind = event == 3 ? KeyInput::None : KeyInput::Interrupt;
    return;
  }
  if ((modifiers & 4) && (key == 'z' || key == 'Z')) {
    out.kind = event == 3 ? KeyInput::None : KeyInput::Stop;
    return;
  }
  uint8_t code = key == 27 ? kKeyEsc : key == 13 ? kKeyEnter : key == 127 ? 0x0E : MakeCodeOfCharacter(key);
  if (code) {
    out.kind = EventKind(event);
    out.code = code;
  }
}

void DecodeEscape(InputStream &in, bool wait, KeyInput &out) {
  out.kind = KeyInput::Press;
  out.code = kKeyEsc;
  if (!WaitByte(in, wait))
    return;
  int next = PeekByte(in);
  if (next == '[') {
    ReadByte(in);
    out = {};
    DecodeCsi(in, wait, out);
  } else if (next == 'O') {
    ReadByte(in);
    out = {};
    if (!WaitByte(in, wait))
      return;
    int final = ReadByte(in);
    if (ArrowCode(final)) {
      out.kind = KeyInput::Press;
      out.code = ArrowCode(final);
    }
  }
}

void DecodeText(InputStream &in, int b, bool wait, KeyInput &out) {
  uint32_t cp = static_cast<uint32_t>(b);
  if (b >= 0x80) {
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    // A lone byte that no continuation follows is a code page 866 letter.
    int next = extra && WaitByte(in, wait) ? PeekByte(in) : -1;
    if (extra && next >= 0 && (next & 0xC0) == 0x80) {
      cp = static_cast<uint32_t>(b) & (0x3F >> extra);
      for (int i = 0; i < extra; ++i) {
        next = WaitByte(in, wait) ? PeekByte(in) : -1;
        if (next < 0 || (next & 0xC0) != 0x80)
          break;
        cp = (cp << 6) | (static_cast<uint32_t>(ReadByte(in)) & 0x3F);
      }
    } else {
      cp = Cp866ToCodePoint(b);
    }
  }
  uint8_t code = MakeCodeOfCharacter(cp);
  if (code) {
    out.kind = KeyInput::Press;
    out.code = code;
  }
}

void Apply(Keyboard &kb, const KeyInput &k) {
  const auto now = Clock::now();
  switch (k.kind) {
  case KeyInput::Press:
  case KeyInput::Repeat: {
    kb.latch = k.code;
    kb.down = k.code;
    // Typematic repeats follow each other within the repeat hold time; a
    // second tap of the same key comes later and is a fresh press, held
    // only briefly, so that it too counts once.
    const bool repeat =
        k.kind == KeyInput::Repeat ||
        (k.code == kb.lastCode && now - kb.lastArrival < std::chrono::milliseconds(kRepeatHoldMs));
    kb.releaseAt = kb.releaseEvents ? Clock::time_point::max()
                                    : now + std::chrono::milliseconds(repeat ? kRepeatHoldMs : kHoldMs);
    kb.lastArrival = now;
    kb.lastCode = k.code;
    break;
  }
  case KeyInput::Release:
    kb.latch = static_cast<uint8_t>(k.code | kKeyReleased);
    if (kb.down == k.code)
      kb.down = 0;
    break;
  case KeyInput::Pointer:
    if (kb.mouse)
      MousePointerAt(*kb.mouse, k.column, k.row);
    break;
  case KeyInput::Interrupt:
    raise(SIGINT);
    break;
  case KeyInput::Stop:
    raise(SIGTSTP);
    break;
  default:
    break;
  }
}

// Feeds everything the terminal has sent so far into the latch.
void Pump(Keyboard &kb) {
  while (!KeysExhausted(kb) && InputReady(*kb.input, 0)) {
    KeyInput k;
    if (!DecodeInput(*kb.input, true, k))
      break;
    Apply(kb, k);
  }
  if (kb.down && !kb.releaseEvents && Clock::now() >= kb.releaseAt) {
    kb.latch = static_cast<uint8_t>(kb.down | kKeyReleased);
    kb.down = 0;
  }
}

// The next tap of a script, skipping blanks and bytes that are no key.
bool NextTap(Keyboard &kb, uint8_t &code) {
  for (;;) {
    int b = PeekByte(*kb.input);
    if (b < 0)
      return false;
    if (b <= 32 && b != 0x1B) {
      ReadByte(*kb.input);
      continue;
    }
    KeyInput k;
    if (!DecodeInput(*kb.input, false, k))
      return false;
    if (k.kind == KeyInput::Press) {
      code = k.code;
      return true;
    }
  }
}

void Sleep(int ms) {
  if (ms > 0)
    poll(nullptr, 0, ms);
}

int MillisecondsUntil(Clock::time_point t) {
  auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return d < 0 ? 0 : static_cast<int>(std::min<long long>(d, 1 << 30));
}

void Present(Keyboard &kb) {
  if (kb.console)
    PresentNow(*kb.console);
}

void EchoErase(Console &console) {
  const int column = WhereX(console), row = WhereY(console);
  if (column <= 1)
    return;
  GotoXY(console, column - 1, row);
  Write(console, " ");
  GotoXY(console, column - 1, row);
}

std::string FirstToken(const std::string &line) {
  size_t i = 0;
  while (i < line.size() && static_cast<uint8_t>(line[i]) <= 32)
    ++i;
  size_t j = i;
  while (j < line.size() && static_cast<uint8_t>(line[j]) > 32)
    ++j;
  return line.substr(i, j - i);
}

std::string ReadScriptToken(InputStream &in) {
  int b;
  while ((b = PeekByte(in)) >= 0 && b <= 32)
    ReadByte(in);
  std::string token;
  while ((b = PeekByte(in)) > 32) {
    ReadByte(in);
    if (token.size() < 255)
      token += static_cast<char>(b);
  }
  if (b == '\n')
    ReadByte(in);
  else if (b >= 0)
    SkipUntil(in, '\n', -1);
  return token;
}

// A line typed on the terminal, echoed; empty lines are echoed and skipped.
std::string ReadTerminalLine(Keyboard &kb, Console &console) {
  std::string line;
  PresentNow(console);
  for (;;) {
    // Shows a redraw asked for while waiting (after a stop).
    while (!InputReady(*kb.input, 250))
      PresentNow(console);
    int b = ReadByte(*kb.input);
    if (b < 0)
      return line;
    if (b == '\r' || b == '\n') {
      WriteLine(console);
      PresentNow(console);
      if (!FirstToken(line).empty())
        return line;
      line.clear();
      continue;
    }
    if (b == 0x7F || b == 0x08) {
      if (!line.empty()) {
        line.pop_back();
        EchoErase(console);
      }
    } else if (b == 0x1B) {
      KeyInput ignored;
      DecodeEscape(*kb.input, true, ignored);
    } else if ((b >= 0x20 || b == '\t') && (b < 0x80 || (b & 0xC0) != 0x80) &&
               WhereX(console) < kScreenColumns) {
      const char shown = b == '\t' ? ' ' : b < 0x80 ? static_cast<char>(b) : '?';
      line += b == '\t' ? '\t' : shown;
      Write(console, std::string_view(&shown, 1));
    }
    PresentNow(console);
  }
}

void PrintableEcho(Console &console, const std::string &token) {
  std::string shown;
  for (char c : token)
    shown += static_cast<uint8_t>(c) < 0x80 ? c : '?';
  Write(console, shown.substr(0, kScreenColumns - 1));
  WriteLine(console);
}

} // namespace

uint8_t MakeCodeOfCharacter(uint32_t codePoint) {
  const uint32_t c = LowerCase(codePoint);
  if (c >= '1' && c <= '9')
    return static_cast<uint8_t>(0x02 + (c - '1'));
  if (c == '0')
    return 0x0B;
  if (c == ' ')
    return 0x39;
  if (c == '\r' || c == '\n')
    return kKeyEnter;
  if (c == 0x7F || c == 0x08)
    return 0x0E;
  if (c == '\t')
    return 0x0F;
  if (c == '-')
    return 0x0C;
  if (c == '=')
    return 0x0D;
  if (c == '\\')
    return 0x2B;
  if (c < 0x80) {
    size_t i = kLatinKeys.find(static_cast<char>(c));
    return i == std::string_view::npos ? 0 : kLatinCodes[i];
  }
  for (size_t i = 0; i < std::size(kRussianKeys); ++i) {
    if (kRussianKeys[i] == c)
      return kLatinCodes[i];
  }
  return 0;
}

bool DecodeInput(InputStream &input, bool waitEscape, KeyInput &out) {
  out = {};
  int b = ReadByte(input);
  if (b < 0)
    return false;
  if (b == 0x1B)
    DecodeEscape(input, waitEscape, out);
  else
    DecodeText(input, b, waitEscape, out);
  return true;
}

void OpenKeyboard(Keyboard &keyboard, InputStream &input, KeySource source) {
  keyboard = Keyboard{};
  keyboard.input = &input;
  keyboard.source = source;
}

bool NegotiateReleaseEvents(Keyboard &kb) {
  if (kb.source != KeySource::Terminal || !kb.terminal || kb.terminal->outFd < 0)
    return false;
  static const char query[] = "\x1b[?u\x1b[c";
  if (::write(kb.terminal->outFd, query, sizeof query - 1) < 0)
    return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(300);
  bool kitty = false;
  while (!KeysExhausted(kb) && InputReady(*kb.input, MillisecondsUntil(deadline))) {
    KeyInput k;
    if (!DecodeInput(*kb.input, true, k))
      break;
    if (k.kind == KeyInput::KittyReply)
      kitty = true;
    else if (k.kind == KeyInput::DeviceReply)
      break;
    else
      Apply(kb, k);
    if (Clock::now() >= deadline)
      break;
  }
  if (kitty) {
    SetKittyKeyboard(*kb.terminal, true);
    kb.releaseEvents = true;
  }
  return kitty;
}

bool KeysExhausted(Keyboard &kb) { return kb.input->atEnd && kb.input->position >= kb.input->length; }

uint8_t ScanCodeLatch(Keyboard &kb) {
  if (kb.source == KeySource::Terminal) {
    Pump(kb);
    if (!kb.down && kb.decline && KeysExhausted(kb))
      kb.latch = kb.decline;
    return kb.latch;
  }
  if (kb.down && kb.tick > kb.pressTick) {
    kb.latch = static_cast<uint8_t>(kb.down | kKeyReleased);
    kb.down = 0;
  }
  if (!kb.down) {
    uint8_t code = 0;
    if (NextTap(kb, code)) {
      kb.latch = code;
      kb.down = code;
      kb.pressTick = kb.tick;
    } else if (kb.decline) {
      kb.latch = kb.decline;
    }
  }
  return kb.latch;
}

void SetScanCodeLatch(Keyboard &kb, uint8_t value) {
  kb.latch = value;
  kb.down = 0;
}

void FlushKeyboard(Keyboard &kb) {
  if (kb.source == KeySource::Terminal)
    Pump(kb);
}

void IdleWait(Keyboard &kb, int maxMs) {
  if (kb.source == KeySource::Script) {
    ++kb.tick;
    return;
  }
  if (KeysExhausted(kb))
    return;
  Present(kb);
  int timeout = maxMs;
  if (kb.down && !kb.releaseEvents)
    timeout = std::min(timeout < 0 ? 1 << 30 : timeout, MillisecondsUntil(kb.releaseAt) + 1);
  InputReady(*kb.input, timeout);
}

void ClockTick(Keyboard &kb) {
  if (kb.source == KeySource::Script)
    ++kb.tick;
}

void SetDeclineKey(Keyboard &kb, uint8_t code) { kb.decline = code; }

uint8_t WaitForKeys(Keyboard &kb, std::initializer_list<uint8_t> codes, uint8_t decline) {
  SetDeclineKey(kb, decline);
  for (;;) {
    for (uint8_t code : codes)
      if (ScanCodeLatch(kb) == code)
        return code;
    IdleWait(kb, 250);
  }
}

void AnswerPause(Keyboard &kb) {
  if (kb.source == KeySource::Script) {
    ++kb.tick;
    if (kb.down) {
      kb.latch = static_cast<uint8_t>(kb.down | kKeyReleased);
      kb.down = 0;
    }
    return;
  }
  Present(kb);
  const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerPauseMs);
  while (Clock::now() < deadline) {
    if (KeysExhausted(kb))
      Sleep(MillisecondsUntil(deadline));
    else
      InputReady(*kb.input, MillisecondsUntil(deadline));
    Pump(kb);
  }
}

std::string ReadNumberToken(Keyboard &kb, Console &console) {
  std::string token;
  if (kb.source == KeySource::Script) {
    token = ReadScriptToken(*kb.input);
    PrintableEcho(console, token);
  } else {
    const bool kitty = kb.terminal && kb.terminal->kitty;
    if (kitty)
      SetKittyKeyboard(*kb.terminal, false);
    token = FirstToken(ReadTerminalLine(kb, console));
    if (kitty)
      SetKittyKeyboard(*kb.terminal, true);
  }
  kb.latch = static_cast<uint8_t>(kKeyEnter | kKeyReleased);
  kb.down = 0;
  return token;
}

} // namespace zolvo
