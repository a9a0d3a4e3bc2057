#include "platform/number_input.h"

#include <string>

#include "platform/cp866.h"
#include "platform/key_input.h"

namespace zolvo {
namespace {

void EchoErase(Console &console) {
  const int column = WhereX(console), row = WhereY(console);
  if (column <= 1)
    return;
  GotoXY(console, column - 1, row);
  Write(console, " ");
  GotoXY(console, column - 1, row);
}

// The code page 866 byte the screen shows for a typed character: a UTF-8
// sequence the code page holds, or a lone byte that is a code page 866
// letter (a terminal set to that code page); '?' for anything else.
// more(wait) gives the next byte of the input when one comes (-1 if not)
// without taking it; take() takes it.
template <typename More, typename Take> char TypedCharacter(int lead, More more, Take take) {
  if (lead < 0x80)
    return static_cast<char>(lead);
  const int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
  int next = extra ? more() : -1;
  if (next < 0 || (next & 0xC0) != 0x80)
    return Cp866LetterCodePoint(lead) ? static_cast<char>(lead) : '?';
  unsigned cp = static_cast<unsigned>(lead) & (0x3Fu >> extra);
  for (int i = 0; i < extra; ++i) {
    next = more();
    if (next < 0 || (next & 0xC0) != 0x80)
      return '?';
    cp = (cp << 6) | (static_cast<unsigned>(take()) & 0x3F);
  }
  const int b = Cp866FromCodePoint(cp);
  return b < 0x20 ? '?' : static_cast<char>(b);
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
// Escape sequences (arrows, function keys) are read and dropped.
std::string ReadTerminalLine(Keyboard &kb, Console &console) {
  std::string line;
  PresentForInput(console);
  for (;;) {
    // Shows a redraw asked for while waiting (after a stop).
    while (!InputReady(*kb.input, 250))
      PresentForInput(console);
    if (PeekByte(*kb.input) == 0x1B) {
      KeyEvent ignored;
      ReadKeyEvent(*kb.input, true, ignored);
      NoteTerminalReply(kb, ignored);
      PresentForInput(console);
      continue;
    }
    int b = ReadByte(*kb.input);
    if (b < 0)
      return line;
    if (b == '\r' || b == '\n') {
      WriteLine(console);
      PresentForInput(console);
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
    } else if (b >= 0x20 || b == '\t') {
      // The rest of a character typed as UTF-8 comes at once.
      const char typed = TypedCharacter(
          b, [&] { return InputReady(*kb.input, kEscapeTimeoutMs) ? PeekByte(*kb.input) : -1; },
          [&] { return ReadByte(*kb.input); });
      if (WhereX(console) < kScreenColumns) {
        const char shown = b == '\t' ? ' ' : typed;
        line += b == '\t' ? '\t' : shown;
        Write(console, std::string_view(&shown, 1));
      }
    }
    PresentForInput(console);
  }
}

void PrintableEcho(Console &console, const std::string &token) {
  std::string shown;
  for (size_t i = 0; i < token.size();) {
    const int lead = static_cast<uint8_t>(token[i++]);
    shown += TypedCharacter(
        lead, [&] { return i < token.size() ? static_cast<uint8_t>(token[i]) : -1; },
        [&] { return static_cast<uint8_t>(token[i++]); });
  }
  Write(console, shown.substr(0, kScreenColumns - 1));
  WriteLine(console);
}

} // namespace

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
  SetScanCodeLatch(kb, static_cast<uint8_t>(kKeyEnter | kKeyReleased));
  return token;
}

} // namespace zolvo
