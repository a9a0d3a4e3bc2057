// The scan-code latch fed by a key script or by terminal key events at
// given times, typed numbers, and the mouse pointer over the cells of the
// graphics screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/seal_text.h"
#include "finishing/typed_number.h"
#include "platform/keyboard.h"
#include "support.h"

namespace zolvo {
namespace {

struct ScriptKeys {
  test::TempDir dir;
  InputStream input;
  Keyboard keyboard;
  Console console;
  std::string transcript;
  explicit ScriptKeys(const std::string &script) {
    OpenInputFile(input, dir.Write("script", script).c_str());
    OpenKeyboard(keyboard, input, KeySource::Script);
    OpenConsole(console,
                ConsoleConfig{.sink = ScreenSink::Transcript, .charset = "UTF-8", .capture = &transcript});
  }
};

struct NumberCase {
  const char *token;
  long value;
};

TEST(ParseWholeNumber, FollowsTheNumberRule) {
  const NumberCase cases[] = {{"500", 500},
                              {"-1", -1},
                              {"+7", 7},
                              {"$FF", 255},
                              {"$ff", 255},
                              {"-$10", -16},
                              {"259", 259},
                              {"12a", 0},
                              {"abc", 0},
                              {"", 0},
                              {"-", 0},
                              {"$", 0},
                              {"4294967295", 4294967295L},
                              {"4294967296", 0},
                              {"007", 7}};
  for (const NumberCase &c : cases)
    EXPECT_EQ(ParseWholeNumber(c.token), c.value) << c.token;
}

TEST(ScriptKeys, ATapIsPressedWhenReadAndReleasedOneTickLater) {
  ScriptKeys s("  y\n");
  EXPECT_EQ(ScanCodeLatch(s.keyboard), kKeyY);
  EXPECT_EQ(ScanCodeLatch(s.keyboard), kKeyY); // same tick: still down
  IdleWait(s.keyboard, 0);
  SetDeclineKey(s.keyboard, 0);
  EXPECT_EQ(ScanCodeLatch(s.keyboard), kKeyY | kKeyReleased);
}

TEST(ScriptKeys, TapsInOrderWithEscapeSequences) {
  ScriptKeys s("Y n U 1 2 \xD0\xBD \xD1\x82 \xD0\xB3 \x1b[A\x1bOB\x1b[C\x1b[D\x1b \x1b");
  const uint8_t expected[] = {kKeyY, kKeyN,  kKeyU,    kKeyDigit1, kKeyDigit2, kKeyY,   kKeyN,
                              kKeyU, kKeyUp, kKeyDown, kKeyRight,  kKeyLeft,   kKeyEsc, kKeyEsc};
  for (uint8_t code : expected) {
    EXPECT_EQ(ScanCodeLatch(s.keyboard), code);
    ClockTick(s.keyboard);
  }
  EXPECT_EQ(ScanCodeLatch(s.keyboard), kKeyEsc | kKeyReleased);
  EXPECT_TRUE(KeysExhausted(s.keyboard));
}

TEST(ScriptKeys, EndOfInputShowsTheDeclinedKey) {
  ScriptKeys s("");
  EXPECT_EQ(WaitForKeys(s.keyboard, {kKeyY, kKeyN}, kKeyN), kKeyN);
  EXPECT_EQ(WaitForKeys(s.keyboard, {kKeyDigit1, kKeyDigit2}, kKeyDigit2), kKeyDigit2);
}

TEST(ScriptKeys, AWaitWastesTapsItDoesNotTestFor) {
  ScriptKeys s("U 2 Y");
  EXPECT_EQ(WaitForKeys(s.keyboard, {kKeyY, kKeyN}, kKeyN), kKeyY);
  EXPECT_GE(s.keyboard.tick, 2u);
}

TEST(ScriptKeys, TypedLettersAreEchoedAsTyped) {
  ScriptKeys s("\xD0\xBF\xD1\x8F\xD1\x82\xD1\x8C\n\xAF\xEF\n\xE2\x82\xAC"
               "5\n");
  EXPECT_EQ(ReadWholeNumber(s.keyboard, s.console), 0);
  EXPECT_EQ(ReadWholeNumber(s.keyboard, s.console), 0);
  EXPECT_EQ(ReadWholeNumber(s.keyboard, s.console), 0);
  EXPECT_EQ(ScreenRow(s.console, 1), "\xAF\xEF\xE2\xEC"); // пять
  EXPECT_EQ(ScreenRow(s.console, 2), "\xAF\xEF");         // пя in code page 866
  EXPECT_EQ(ScreenRow(s.console, 3), "?5");
}

TEST(ScriptKeys, AnswerPauseReleasesAndFlushKeepsTheScript) {
  ScriptKeys s("N N");
  EXPECT_EQ(ScanCodeLatch(s.keyboard), kKeyN);
  FlushKeyboard(s.keyboard);
  AnswerPause(s.keyboard);
  SetScanCodeLatch(s.keyboard, 1);
  EXPECT_EQ(ScanCodeLatch(s.keyboard), kKeyN); // the second tap, pressed now
  EXPECT_FALSE(KeysExhausted(s.keyboard) && s.keyboard.down == 0);
}

TEST(ScriptKeys, NumbersEndTheirLine) {
  ScriptKeys s("N Y 1 500 rest of line\n\n  \t 3\n-1\nxyz\n");
  for (int i = 0; i < 3; ++i) {
    ScanCodeLatch(s.keyboard);
    ClockTick(s.keyboard);
  }
  EXPECT_EQ(ReadWholeNumber(s.keyboard, s.console), 500);
  EXPECT_EQ(ReadWholeNumber(s.keyboard, s.console), 3);
  EXPECT_EQ(ReadWholeNumber(s.keyboard, s.console), -1);
  EXPECT_EQ(ReadWholeNumber(s.keyboard, s.console), 0);
  EXPECT_EQ(ReadWholeNumber(s.keyboard, s.console), 0); // end of input
  EXPECT_EQ(ScreenRow(s.console, 1), "500");
  EXPECT_EQ(ScreenRow(s.console, 2), "3");
}

// The latch of a terminal's keyboard, fed key events at given times
// (milliseconds from the first): what it shows after each step. A step of
// kind None only lets the time pass.
struct LatchStep {
  int ms;
  KeyEvent event;
  uint8_t latch;
};

void FollowLatch(Keyboard &keyboard, const std::vector<LatchStep> &steps) {
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  for (const LatchStep &step : steps) {
    const auto now = start + std::chrono::milliseconds(step.ms);
    LatchKeyEvent(keyboard, step.event, now);
    ReleaseHeldKey(keyboard, now);
    EXPECT_EQ(keyboard.latch, step.latch) << "at " << step.ms << " ms";
  }
}

const KeyEvent kNoEvent{};
KeyEvent Event(KeyEvent::Kind kind, uint8_t code) { return KeyEvent{kind, code}; }

TEST(TerminalLatch, KeysWithoutReleasesAreHeldForTheirHoldTime) {
  Keyboard keyboard;
  const uint8_t y = kKeyY, down = kKeyDown, released = kKeyReleased;
  FollowLatch(keyboard, {
                            {0, Event(KeyEvent::Press, y), y},
                            {kHoldMs - 1, kNoEvent, y},
                            {kHoldMs, kNoEvent, static_cast<uint8_t>(y | released)},
                            // The same key again soon: the terminal's key repeat, held longer.
                            {20, Event(KeyEvent::Press, y), y},
                            {20 + kRepeatHoldMs - 1, kNoEvent, y},
                            {20 + kRepeatHoldMs, kNoEvent, static_cast<uint8_t>(y | released)},
                            // Another key, or the same one later, is a fresh tap.
                            {300, Event(KeyEvent::Press, down), down},
                            {300 + kHoldMs, kNoEvent, static_cast<uint8_t>(down | released)},
                            {600, Event(KeyEvent::Press, down), down},
                            {600 + kHoldMs, kNoEvent, static_cast<uint8_t>(down | released)},
                            // A kitty repeat holds at once.
                            {900, Event(KeyEvent::Repeat, y), y},
                            {900 + kHoldMs, kNoEvent, y},
                        });
}

TEST(TerminalLatch, ReleaseEventsEndAHold) {
  Keyboard keyboard;
  keyboard.releaseEvents = true;
  Mouse mouse;
  mouse.available = true;
  MouseReset(mouse);
  keyboard.mouse = &mouse;
  const uint8_t n = kKeyN, up = kKeyUp, released = kKeyReleased;
  FollowLatch(keyboard, {
                            {0, Event(KeyEvent::Press, n), n},
                            {10000, kNoEvent, n},
                            {10001, Event(KeyEvent::Release, n), static_cast<uint8_t>(n | released)},
                            {10002, Event(KeyEvent::Press, up), up},
                            {10003, KeyEvent{KeyEvent::Pointer, 0, 160, 50}, up},
                            {10004, Event(KeyEvent::Release, n), static_cast<uint8_t>(n | released)},
                        });
  EXPECT_EQ(keyboard.down, up) << "a release of another key leaves the held one down";
  EXPECT_EQ(mouse.x, 639);
  EXPECT_EQ(mouse.y, 199);
}

TEST(Mouse, CellsSpanTheWholeMode19Range) {
  Mouse m;
  m.available = true;
  MouseReset(m);
  const int cells[][4] = {{1, 1, 0, 0}, {160, 50, 639, 199}, {80, 25, 317, 97}, {500, 500, 639, 199}};
  for (const auto &c : cells) {
    MousePointerAt(m, c[0], c[1]);
    EXPECT_EQ(m.x, c[2]);
    EXPECT_EQ(m.y, c[3]);
  }
  Mouse absent;
  MouseReset(absent);
  int16_t x = 7, y = 8;
  MouseGetPosition(absent, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

} // namespace
} // namespace zolvo
