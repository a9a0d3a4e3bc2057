#include "dataset/crop.h"

#include <algorithm>
#include <cmath>

#include "canvas/portable_math.h"

namespace zolvo {
namespace {

// A polyline with the length of each of its steps, measured once.
struct Walk {
  std::vector<ImagePoint> points;
  std::vector<double> steps; // steps[i]: from points[i] to points[i + 1]
  double total = 0;
};

Walk WalkOf(std::vector<ImagePoint> points) {
  Walk walk;
  walk.points = std::move(points);
  for (size_t i = 1; i < walk.points.size(); ++i) {
    const ImagePoint &a = walk.points[i - 1], &b = walk.points[i];
    walk.steps.push_back(PortableHypot(b.x - a.x, b.y - a.y));
    walk.total += walk.steps.back();
  }
  return walk;
}

// The point a share t (0..1) of the way along the polyline.
ImagePoint Along(const Walk &walk, double t) {
  const std::vector<ImagePoint> &line = walk.points;
  double want = walk.total * t;
  for (size_t i = 1; i < line.size(); ++i) {
    const double step = walk.steps[i - 1];
    if (want <= step || i + 1 == line.size()) {
      const double s = step > 0 ? std::clamp(want / step, 0.0, 1.0) : 0.0;
      return {line[i - 1].x + (line[i].x - line[i - 1].x) * s,
              line[i - 1].y + (line[i].y - line[i - 1].y) * s};
    }
    want -= step;
  }
  return line.back();
}

// std::floor and std::lround of the values a crop meets, without a call
// into the C library for each: the same results.
int Floor(double v) {
  const int i = static_cast<int>(v);
  return i - (static_cast<double>(i) > v);
}
uint8_t RoundByte(double v) { // v in 0..255
  const int i = static_cast<int>(v);
  return static_cast<uint8_t>(i + (v - i >= 0.5));
}

} // namespace

RgbImage UnwrapLine(const RgbImage &image, const std::vector<ImagePoint> &polygon, int height) {
  if (polygon.size() < 4 || polygon.size() % 2 != 0 || height < 1 || image.width < 1)
    return {};
  const size_t half = polygon.size() / 2;
  const Walk top = WalkOf({polygon.begin(), polygon.begin() + static_cast<std::ptrdiff_t>(half)});
  // The bottom edge runs back; turned, it runs with the top.
  std::vector<ImagePoint> back(polygon.begin() + static_cast<std::ptrdiff_t>(half), polygon.end());
  std::reverse(back.begin(), back.end());
  const Walk bottom = WalkOf(std::move(back));
  double across = 0;
  for (size_t i = 0; i < half; ++i)
    across += PortableHypot(top.points[i].x - bottom.points[i].x, top.points[i].y - bottom.points[i].y);
  across /= static_cast<double>(half);
  if (!(across > 0) || !(top.total + bottom.total > 0))
    return {};
  const int width =
      std::max(1, static_cast<int>(std::lround((top.total + bottom.total) / 2 * height / across)));
  if (width > 65536)
    return {};
  // Each column's ends on the two edges, then the strip a row at a time.
  std::vector<ImagePoint> tops(static_cast<size_t>(width)), bottoms(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    const double u = (x + 0.5) / width;
    tops[static_cast<size_t>(x)] = Along(top, u);
    bottoms[static_cast<size_t>(x)] = Along(bottom, u);
  }
  RgbImage strip{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  const int lastX = image.width - 1, lastY = image.height - 1;
  const uint8_t *pixels = image.pixels.data();
  uint8_t *out = strip.pixels.data();
  for (int y = 0; y < height; ++y) {
    const double v = (y + 0.5) / height;
    for (int x = 0; x < width; ++x, out += 3) {
      const ImagePoint a = tops[static_cast<size_t>(x)], b = bottoms[static_cast<size_t>(x)];
      // Bilinear between the four pixels round the point.
      const double px = a.x + (b.x - a.x) * v - 0.5, py = a.y + (b.y - a.y) * v - 0.5;
      const int x0 = Floor(px), y0 = Floor(py);
      const double tx = px - x0, ty = py - y0;
      const size_t left = static_cast<size_t>(std::clamp(x0, 0, lastX)) * 3,
                   right = static_cast<size_t>(std::clamp(x0 + 1, 0, lastX)) * 3;
      const size_t row0 = static_cast<size_t>(std::clamp(y0, 0, lastY)) * image.width * 3,
                   row1 = static_cast<size_t>(std::clamp(y0 + 1, 0, lastY)) * image.width * 3;
      const uint8_t *p00 = pixels + row0 + left, *p10 = pixels + row0 + right;
      const uint8_t *p01 = pixels + row1 + left, *p11 = pixels + row1 + right;
      for (int c = 0; c < 3; ++c) {
        const double a00 = p00[c], a10 = p10[c], a01 = p01[c], a11 = p11[c];
        const double t0 = a00 + (a10 - a00) * tx;
        const double t1 = a01 + (a11 - a01) * tx;
        out[c] = RoundByte(std::clamp(t0 + (t1 - t0) * ty, 0.0, 255.0));
      }
    }
  }
  return strip;
}

} // namespace zolvo
