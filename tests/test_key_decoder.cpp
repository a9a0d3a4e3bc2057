// Terminal bytes decoded into key events: characters by key position,
// escape sequences in their legacy and kitty forms, mouse reports, the
// answers to the terminal questions, and units cut short.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/key_input.h"
#include "platform/scan_codes.h"
#include "support.h"

namespace zolvo {
namespace {

std::vector<KeyEvent> Decode(const std::string &bytes) {
  return DecodeKeyBytes({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
}

KeyEvent Key(KeyEvent::Kind kind, uint8_t code = 0) { return KeyEvent{kind, code}; }
KeyEvent Press(uint8_t code) { return Key(KeyEvent::Press, code); }
const KeyEvent kNothing{};

std::string Shown(const std::vector<KeyEvent> &events) {
  std::string out;
  for (const KeyEvent &e : events)
    out += "{" + std::to_string(e.kind) + " " + std::to_string(e.code) + " " + std::to_string(e.column) +
           " " + std::to_string(e.row) + "}";
  return out;
}

std::string Printable(const std::string &bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

struct DecodeCase {
  std::string bytes;
  std::vector<KeyEvent> events;
};

TEST(KeyDecoder, BytesGiveTheirEvents) {
  const DecodeCase cases[] = {
      {"y", {Press(kKeyY)}},
      {"Yn", {Press(kKeyY), Press(kKeyN)}},
      {"\r\x7f", {Press(kKeyEnter), Press(kKeyBackspace)}},
      {"\xD0\xBD", {Press(kKeyY)}},              // н in UTF-8
      {"\xD0\x9D", {Press(kKeyY)}},              // Н
      {"\xAD", {Press(kKeyY)}},                  // н in code page 866
      {"\xE2\x98\x83", {kNothing}},              // a snowman types no key
      {"\xE2y", {Press(kKeyN), Press(kKeyY)}},   // a lone first byte: т in code page 866
      {"\xE2\x80", {kNothing}},                  // cut short by the end
      {"\x1b", {Press(kKeyEsc)}},                // a lone Esc
      {"\x1by", {Press(kKeyEsc), Press(kKeyY)}}, // Esc, then a key of its own
      {"\x1b\x1b", {Press(kKeyEsc), Press(kKeyEsc)}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {Press(kKeyUp), Press(kKeyDown), Press(kKeyRight), Press(kKeyLeft)}},
      {"\x1bOA\x1bOD", {Press(kKeyUp), Press(kKeyLeft)}},
      {"\x1bOP", {kNothing}}, // F1
      {"\x1b[1;1:3A", {Key(KeyEvent::Release, kKeyUp)}},
      {"\x1b[121u", {Press(kKeyY)}},
      {"\x1b[121;1:2u", {Key(KeyEvent::Repeat, kKeyY)}},
      {"\x1b[121;1:3u", {Key(KeyEvent::Release, kKeyY)}},
      {"\x1b[1085;1:3u", {Key(KeyEvent::Release, kKeyY)}}, // н under a Russian layout
      {"\x1b[27u\x1b[13u\x1b[127u", {Press(kKeyEsc), Press(kKeyEnter), Press(kKeyBackspace)}},
      {"\x1b[99;5u", {Key(KeyEvent::Interrupt)}}, // Ctrl-C
      {"\x1b[99;5:3u", {kNothing}},               // its release
      // With the kitty protocol on, the terminal sends Ctrl-Z as a key report
      // instead of making the signal itself.
      {"\x1b[122;5u", {Key(KeyEvent::Stop)}},
      {"\x1b[122;5:1u", {Key(KeyEvent::Stop)}},
      {"\x1b[90;6u", {Key(KeyEvent::Stop)}}, // with Shift
      {"\x1b[122;5:3u", {kNothing}},
      {"\x1b[122u", {Press(0x2C)}},
      {"\x1b[?15u", {Key(KeyEvent::KittyReply)}},
      {"\x1b[?62;22c", {Key(KeyEvent::DeviceReply)}},
      {"\x1b[3~", {kNothing}},
      {"\x1b[>1u", {kNothing}},
      {"\x1b[<35;120;7M", {KeyEvent{KeyEvent::Pointer, 0, 120, 7}}},
      {"\x1b[<0;5m", {KeyEvent{KeyEvent::Pointer, 0, 5, 1}}},
      {"\x1b[12", {kNothing}}, // cut short by the end
      // Forty parameter bytes without a final byte mean nothing; what follows
      // is read afresh.
      {"\x1b[" + std::string(40, '1') + "y", {kNothing, Press(kKeyY)}},
      {"\x1b[" + std::string(39, ';') + "A", {Press(kKeyUp)}},
  };
  for (const DecodeCase &c : cases)
    EXPECT_EQ(Shown(Decode(c.bytes)), Shown(c.events))
        << Shown(Decode(c.bytes)) << " from " << Printable(c.bytes);
}

TEST(KeyDecoder, AByteOfTheNextUnitIsNotTaken) {
  KeyDecoder d;
  EXPECT_FALSE(FeedKeyByte(d, 0x1B).done);
  EXPECT_TRUE(KeyUnitPending(d));
  const KeyStep step = FeedKeyByte(d, 'n');
  EXPECT_TRUE(step.done);
  EXPECT_FALSE(step.taken);
  EXPECT_EQ(step.event, Press(kKeyEsc));
  EXPECT_FALSE(KeyUnitPending(d));
  EXPECT_EQ(FeedKeyByte(d, 'n').event, Press(kKeyN));
}

TEST(ReadKeyEvent, LeavesTheNextUnitInTheStream) {
  test::TempDir dir;
  InputStream in;
  ASSERT_TRUE(OpenInputFile(in, dir.Write("k", "\x1b"
                                               "y\x1b[<35;120;7M")
                                    .c_str()));
  KeyEvent k;
  ASSERT_TRUE(ReadKeyEvent(in, false, k));
  EXPECT_EQ(k, Press(kKeyEsc));
  ASSERT_TRUE(ReadKeyEvent(in, true, k));
  EXPECT_EQ(k, Press(kKeyY));
  ASSERT_TRUE(ReadKeyEvent(in, true, k));
  EXPECT_EQ(k, (KeyEvent{KeyEvent::Pointer, 0, 120, 7}));
  EXPECT_FALSE(ReadKeyEvent(in, true, k));
}

TEST(MakeCodeOfCharacter, CountsKeysByPosition) {
  const std::pair<uint32_t, uint8_t> cases[] = {
      {'Y', kKeyY},   {'y', kKeyY},      {'N', kKeyN},      {'n', kKeyN},   {'U', kKeyU},
      {'u', kKeyU},   {'1', kKeyDigit1}, {'2', kKeyDigit2}, {0x43D, kKeyY}, {0x41D, kKeyY}, // н Н
      {0x442, kKeyN}, {0x422, kKeyN},    {0x433, kKeyU},    {0x413, kKeyU}, {0x439, 0x10},  // т Т г Г й
      {'z', 0x2C},    {0x44F, 0x2C},     {'0', 0x0B},       {0x2603, 0}};
  for (const auto &[cp, code] : cases)
    EXPECT_EQ(MakeCodeOfCharacter(cp), code) << std::hex << cp;
}

} // namespace
} // namespace zolvo
