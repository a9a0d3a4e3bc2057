// Panning the preview: one step of the window over a seal, redrawn into the
// graphics screen and sent to a pseudo-terminal of braille size (160 x 50)
// or half-block size (320 x 100), whose far side reads all the time. The CPU
// column is the drawing thread's own time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "canvas/primitives.h"
#include "finishing/preview.h"
#include "platform/graphics.h"

namespace zolvo {
namespace {

// Rings, a field of dots and a band of letter-sized blots on two circles:
// ink spread over the canvas much as a seal has it.
std::unique_ptr<Canvas> SealLikeCanvas() {
  auto canvas = std::make_unique<Canvas>();
  for (int r : {263, 264, 265, 374, 375, 376, 377})
    DrawRing(*canvas, 384, 384, r);
  for (int y = 200; y <= 568; y += 9)
    for (int x = 200; x <= 568; x += 9)
      if ((x * 7 + y * 13) % 5 < 3 && std::hypot(x - 384, y - 384) < 250)
        DrawDisk(*canvas, x, y, 2);
  for (int radius : {300, 345})
    for (int a = 0; a < 360; a += 7) {
      const double t = a * 3.14159265358979 / 180;
      DrawDisk(*canvas, static_cast<int>(384 + radius * std::sin(t)),
               static_cast<int>(384 + radius * std::cos(t)), 8);
    }
  return canvas;
}

struct Terminal {
  int master = -1, slave = -1;
  std::atomic<bool> stop{false};
  std::thread reader;

  bool Open(int columns, int rows) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      return false;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0)
      return false;
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
    reader = std::thread([this] {
      char buf[65536];
      pollfd p{master, POLLIN, 0};
      while (!stop)
        if (poll(&p, 1, 20) > 0 && read(master, buf, sizeof buf) <= 0)
          break;
    });
    return true;
  }
  ~Terminal() {
    stop = true;
    if (reader.joinable())
      reader.join();
    if (slave >= 0)
      close(slave);
    if (master >= 0)
      close(master);
  }
};

// One step a pass, down and back up over the canvas: rows (argument 1, the
// row step) or byte-columns (argument 1 = 0: one byte-column, 8 pixels).
void BM_PanStep(benchmark::State &st) {
  const bool half = st.range(0) == 1;
  const int rowStep = static_cast<int>(st.range(1));
  auto canvas = SealLikeCanvas();
  Terminal terminal;
  if (!terminal.Open(half ? 320 : 160, half ? 100 : 50)) {
    st.SkipWithError("no pseudo-terminal");
    return;
  }
  auto screen = std::make_unique<GraphicsScreen>();
  screen->fd = terminal.slave;
  SetGraphicsMode(*screen);
  PreviewOrigin origin;
  RenderViewport(*screen, *canvas, origin);
  PresentGraphics(*screen, true);
  int direction = 1;
  for (auto _ : st) {
    if (rowStep > 0) {
      if (origin.row + direction * rowStep < 1 || origin.row + direction * rowStep > 569)
        direction = -direction;
      origin.row = static_cast<int16_t>(origin.row + direction * rowStep);
    } else {
      if (origin.column + direction < 1 || origin.column + direction > kMaxColumnOrigin)
        direction = -direction;
      origin.column = static_cast<int16_t>(origin.column + direction);
    }
    RenderViewport(*screen, *canvas, origin);
    PresentGraphics(*screen, true);
  }
  LeaveGraphicsMode(*screen);
}
BENCHMARK(BM_PanStep)
    ->ArgNames({"halfBlocks", "rows"})
    ->ArgsProduct({{0, 1}, {1, 8, 0}})
    ->Unit(benchmark::kMicrosecond);

// The redraw into the graphics screen alone, without a terminal.
void BM_RenderViewport(benchmark::State &st) {
  auto canvas = SealLikeCanvas();
  auto screen = std::make_unique<GraphicsScreen>();
  PreviewOrigin origin;
  for (auto _ : st) {
    origin.row = static_cast<int16_t>(origin.row == 569 ? 1 : origin.row + 1);
    RenderViewport(*screen, *canvas, origin);
    benchmark::DoNotOptimize(screen->pixels);
  }
}
BENCHMARK(BM_RenderViewport)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zolvo
