// The graphics screen drawn on a terminal (a pseudo-terminal of a set size):
// braille or half blocks, only changed cells sent, a note when it is small.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "platform/graphics.h"
#include "support.h"

namespace zolvo {
namespace {

// Each test opens a pseudo-terminal of a chosen size, draws into a graphics screen bound to its
// slave side, and checks the bytes that come out on the master side. A background thread gathers
// those bytes into a string shared under a mutex, and Sent() cuts off what belongs to the frames
// presented since its last call. Open() must come first in a test, since it sets the size, the raw
// mode and the screen's pointers and starts the thread. TearDown() undoes this in an order that
// keeps the descriptors open while the thread runs.
class TerminalFrames : public ::testing::Test {
protected:
  int master = -1, slave = -1;
  TerminalModes modes;
  Console console;
  std::string transcript;
  std::unique_ptr<GraphicsScreen> screen = std::make_unique<GraphicsScreen>();

  void Open(int columns, int rows) {
    ASSERT_TRUE(test::OpenPseudoTerminal(master, slave));
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
    // The modes are saved before raw mode changes them, so that TearDown() has the original state
    // to put back.
    SaveTerminal(modes, slave, slave);
    EnterRawMode(modes); // no output processing of the frames' bytes
    OpenConsole(console,
                ConsoleConfig{.sink = ScreenSink::Transcript, .charset = "UTF-8", .capture = &transcript});
    screen->fd = slave;
    screen->terminal = &modes;
    screen->console = &console;
    StartReading();
  }
  void TearDown() override {
    RestoreTerminal(modes);
    // The flag goes up before the join, and the descriptors are closed after it, so the thread
    // never polls a closed one. When Open() failed early no thread was started, hence the
    // joinable() check.
    stop = true;
    if (reader.joinable())
      reader.join();
    close(slave);
    close(master);
  }
  // The terminal's side reads all the time, so a large frame never blocks.
  void StartReading() {
    reader = std::thread([this] {
      char buf[65536];
      pollfd p{master, POLLIN, 0};
      while (!stop) {
        // The 20 ms timeout brings the loop back to the stop flag even when nothing arrives.
        if (poll(&p, 1, 20) <= 0)
          continue;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
          break;
        std::lock_guard<std::mutex> lock(mutex);
        received.append(buf, static_cast<size_t>(n));
      }
    });
  }
  // What was sent since the last call. The pseudo-terminal hands bytes on
  // in order but in its own time, so a mark written after them tells when
  // they have all arrived (up to 60 s).
  std::string Sent() {
    static constexpr std::string_view kMark = "\x01sent\x01";
    EXPECT_EQ(write(slave, kMark.data(), kMark.size()), static_cast<ssize_t>(kMark.size()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        const size_t at = received.find(kMark);
        if (at != std::string::npos) {
          std::string out = received.substr(0, at);
          // The mark goes too, but bytes behind it stay for the next call. A frame must therefore
          // never contain the mark itself.
          received.erase(0, at + kMark.size());
          return out;
        }
      }
      if (std::chrono::steady_clock::now() > end)
        return "(the mark never came)";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::thread reader;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::string received;
  void Fill(uint8_t colour) {
    for (int y = 0; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x)
        PutScreenPixel(*screen, x, y, colour);
  }
  static int Count(const std::string &s, const std::string &what) {
    int n = 0;
    // Stepping by one byte is enough: the UTF-8 lead byte of a searched character cannot occur
    // inside another.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
      ++n;
    return n;
  }
};

const std::string kEmptyBraille = "\xE2\xA0\x80", kFullBraille = "\xE2\xA3\xBF", kHalfBlock = "\xE2\x96\x80";

TEST_F(TerminalFrames, BrailleSendsOnlyWhatChanged) {
  // Room for 160x50 braille cells of 2x4 pixels, but not for the 320x100 cells that half blocks
  // take.
  Open(170, 55);
  SetGraphicsMode(*screen);
  Fill(15);
  PresentGraphics(*screen, true);
  const std::string first = Sent();
  EXPECT_NE(first.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  EXPECT_EQ(Count(first, kEmptyBraille), 160 * 50);
  PresentGraphics(*screen, true);
  EXPECT_EQ(Sent(), "") << "nothing changed, nothing sent";
  // These 2x4 pixels fill one braille cell: column 4/2 = 2, row 8/4 = 2, which the cursor command,
  // counting from 1, calls 3;3.
  for (int y = 8; y < 12; ++y)
    for (int x = 4; x < 6; ++x)
      PutScreenPixel(*screen, x, y, 1);
  PresentGraphics(*screen, true);
  const std::string update = Sent();
  EXPECT_EQ(Count(update, kFullBraille), 1);
  EXPECT_EQ(Count(update, kEmptyBraille), 0);
  EXPECT_NE(update.find("\x1b[3;3H"), std::string::npos) << update;
  LeaveGraphicsMode(*screen);
  EXPECT_NE(Sent().find("\x1b[?1049l"), std::string::npos);
}

TEST_F(TerminalFrames, HalfBlocksOnALargeTerminal) {
  Open(330, 105);
  SetGraphicsMode(*screen);
  Fill(1);
  PresentGraphics(*screen, true);
  const std::string frame = Sent();
  EXPECT_EQ(Count(frame, kHalfBlock), 320 * 100);
  // The upper half block shows its top pixel in the foreground (38;5) and its bottom pixel in the
  // background (48;5), so a one-colour screen sets both alike.
  EXPECT_NE(frame.find("\x1b[38;5;19;48;5;19m"), std::string::npos) << "blue ink above and below";
}

TEST_F(TerminalFrames, ASmallTerminalShowsWhatFitsAndSaysSo) {
  Open(100, 30);
  SetGraphicsMode(*screen);
  Fill(15);
  PresentGraphics(*screen, true);
  const std::string frame = Sent();
  // One of the 30 rows is left to the note, so 29 rows of 100 cells carry the picture.
  EXPECT_EQ(Count(frame, kEmptyBraille), 100 * 29);
  EXPECT_NE(frame.find(" Видна часть: нужно окно 160x50, сейчас 100x30."), std::string::npos);
}

} // namespace
} // namespace zolvo
