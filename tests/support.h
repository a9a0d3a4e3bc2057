// Small helpers the test programs share: a scratch directory, running a
// shell command, reading a file whole.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "canvas/canvas.h"

namespace zolvo::test {

// A fresh directory under /tmp, removed with everything in it.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char name[] = "/tmp/zolvo-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() {
    chmod(path.c_str(), 0700);
    std::filesystem::remove_all(path);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  // Writes bytes to name inside the directory; returns the full path.
  std::string Write(const std::string &name, const std::string &bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
    return (path / name).string();
  }
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path &p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

struct ShellResult {
  std::string out;
  int code = -1;
};

// Runs a shell command and collects its standard output.
inline ShellResult Shell(const std::string &command) {
  ShellResult r;
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
    r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size())
    lines.push_back(text.substr(start));
  return lines;
}

// Characters (not bytes) in a UTF-8 string.
inline size_t Columns(const std::string &utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    n += (c & 0xC0) != 0x80;
  return n;
}

using Points = std::set<std::pair<int, int>>;

// Every ink pixel of a canvas as (x, y).
inline Points InkOf(const Canvas &c) {
  Points p;
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x)
      if (GetPixel(c, x, y))
        p.insert({x, y});
  return p;
}

// The ink of a canvas: how many pixels, their bounds, the farthest from the
// centre (384, 384).
struct Ink {
  long count = 0;
  int xMin = 9999, xMax = -1, yMin = 9999, yMax = -1;
  double farthest = 0;
};

inline Ink Measure(const Canvas &canvas) {
  Ink ink;
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x)
      if (GetPixel(canvas, x, y)) {
        ++ink.count;
        ink.xMin = std::min(ink.xMin, x);
        ink.xMax = std::max(ink.xMax, x);
        ink.yMin = std::min(ink.yMin, y);
        ink.yMax = std::max(ink.yMax, y);
        ink.farthest = std::max(ink.farthest, std::hypot(x - 384.0, y - 384.0));
      }
  return ink;
}

// Opens a pseudo-terminal: master is the terminal's side, slave the
// program's. False when the system has none to give.
inline bool OpenPseudoTerminal(int &master, int &slave) {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    return false;
  slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  return slave >= 0;
}

// What the program has sent to the terminal, once nothing more comes for
// 50 ms (small amounts only: read after each step, so the buffer never fills).
inline std::string DrainPseudoTerminal(int master) {
  std::string out;
  char buf[4096];
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, 50) > 0) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0)
      break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

} // namespace zolvo::test
