#include "realism/realism.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/portable_math.h"
#include "engine/random.h"
#include "realism/raster_ops.h"
#include "realism/realism_internal.h"

namespace zolvo {
namespace {

using namespace realism_internal;
using P = RealismParam;

} // namespace

// ---- Paper --------------------------------------------------------------

PageImage PageFromRgb(const RgbImage &image) { return {image.width, image.height, image.pixels}; }

RgbImage RgbFromPage(PageImage page) { return {page.width, page.height, std::move(page.rgb)}; }

PageImage GeneratedPaper(int width, int height, Rgb paper, const RealismValues &values, uint64_t seed) {
  // The page's bytes written once each, a row at a time (not cleared
  // first).
  PageImage page{width, height, {}};
  const size_t n = static_cast<size_t>(std::max(width, 0)), rows = static_cast<size_t>(std::max(height, 0));
  page.rgb.reserve(n * rows * 3);
  std::vector<uint8_t> line(n * 3 + 1);
  const float tone = Float(values[P::PaperTone]);
  const float texture = Float(values[P::PaperTexture]);
  const float fibres = Float(values[P::PaperFibres]);
  CounterRandom random{Key(seed, kPaperTone), 0};
  // Greyed and yellowed: less blue than red.
  const float grey = Float(NextBetween(random, 4, 22)) * tone;
  const float yellow = Float(NextBetween(random, 0, 26)) * tone;
  const float base[3] = {paper.red - grey - 0.25f * yellow, paper.green - grey - 0.45f * yellow,
                         paper.blue - grey - yellow};
  const double side = std::max(1, std::min(width, height));
  const uint64_t speckKey = Key(seed, kPaperSpeck);
  ValueNoise broad, fine;
  if (texture > 0) {
    broad = MakeValueNoise(width, height, 0.18 * side, Key(seed, kPaperBroad));
    fine = MakeValueNoise(width, height, 3.0, Key(seed, kPaperFine));
  }
  // The texture moves the paper at most 7.5 levels either way. The paper's
  // colour for each shift in eighths of a level is a table of four bytes
  // (the fourth unused), so that a pixel is one store.
  constexpr int kShifts = 8 * 16;
  std::vector<std::array<uint8_t, 4>> shades(kShifts + 1);
  for (int k = 0; k <= kShifts; ++k)
    for (size_t c = 0; c < 3; ++c)
      shades[static_cast<size_t>(k)][c] = ToByte(base[c] + static_cast<float>(k - kShifts / 2) / 8);
  if (!(texture > 0)) {
    for (size_t x = 0; x < n; ++x)
      std::memcpy(line.data() + x * 3, shades[kShifts / 2].data(), 3);
    for (size_t y = 0; y < rows; ++y)
      page.rgb.insert(page.rgb.end(), line.begin(), line.end() - 1);
  } else {
    // Each row in loops of their own that the compiler keeps in vector
    // registers: the two noises, the specks (a byte of draw a pixel, eight
    // from each 64 bits), the shift; then the table.
    std::vector<float> rb(n), rf(n);
    std::vector<uint8_t> specks((n + 7) / 8 * 8), shift(n);
    for (int y = 0; y < height; ++y) {
      NoiseRow(broad, y, width, rb.data());
      NoiseRow(fine, y, width, rf.data());
      const uint64_t rowKey = HashBits(speckKey, static_cast<uint64_t>(y));
      for (size_t x = 0; x < n; x += 8) {
        const uint64_t bits = MixBits(rowKey + 0x9E3779B97F4A7C15u * (x / 8 + 1));
        for (size_t k = 0; k < 8; ++k)
          specks[x + k] = static_cast<uint8_t>(bits >> (8 * k));
      }
      for (size_t x = 0; x < n; ++x) {
        const float speck = static_cast<float>(specks[x]) * (1.0f / 256) - 0.5f;
        const float d = texture * (7 * (rb[x] - 0.5f) + 5 * (rf[x] - 0.5f) + 3 * speck);
        // Below 0 (or not a number) 0, from 128 on 128, else truncated.
        const float k = std::min(static_cast<float>(kShifts), std::max(0.0f, d * 8 + (kShifts / 2 + 0.5f)));
        shift[x] = static_cast<uint8_t>(static_cast<int>(k));
      }
      // Four bytes a pixel, each store's fourth overwritten by the next
      // pixel's (the last one's by nothing: the line has a byte to spare).
      uint8_t *row = line.data();
      for (size_t x = 0; x < n; ++x)
        std::memcpy(row + x * 3, shades[shift[x]].data(), 4);
      page.rgb.insert(page.rgb.end(), line.begin(), line.end() - 1);
    }
  }
  if (fibres > 0) {
    // Short curved fibres, a little darker or lighter than the paper.
    CounterRandom f{Key(seed, kFibres), 0};
    const long count = std::lround(fibres * static_cast<double>(width) * height / 2500.0);
    for (long i = 0; i < count; ++i) {
      double x = NextBetween(f, 0, width), y = NextBetween(f, 0, height);
      const double angle = NextBetween(f, 0, 2 * kPi);
      const double bend = NextBetween(f, -0.08, 0.08);
      const int steps = static_cast<int>(NextBetween(f, 12, 70));
      const float shade = Float(NextBetween(f, -1, 0.5)) * 14 * fibres;
      // Half-pixel steps, each turned by the bend from the last.
      double dx = 0.5 * PortableCos(angle), dy = 0.5 * PortableSin(angle);
      const double cb = PortableCos(bend), sb = PortableSin(bend);
      for (int s = 0; s < steps; ++s) {
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        if (px >= 0 && py >= 0 && px < width && py < height) {
          uint8_t *p = page.rgb.data() + (static_cast<size_t>(py) * width + px) * 3;
          for (int c = 0; c < 3; ++c)
            p[c] = ToByte(p[c] + shade);
        }
        x += dx;
        y += dy;
        const double turned = dx * cb - dy * sb;
        dy = dx * sb + dy * cb;
        dx = turned;
      }
    }
  }
  return page;
}

void LayPrint(PageImage &page, const GreyImage &print, Rgb ink) {
  const float keep[3] = {1.0f - ink.red / 255.0f, 1.0f - ink.green / 255.0f, 1.0f - ink.blue / 255.0f};
  const size_t n = std::min(print.pixels.size(), page.rgb.size() / 3);
  const uint8_t *amount = print.pixels.data();
  uint8_t *rgb = page.rgb.data();
  const auto lay = [&](size_t i) {
    if (const uint8_t v = amount[i])
      for (size_t c = 0; c < 3; ++c)
        rgb[3 * i + c] = ToByte(rgb[3 * i + c] * (1.0f - static_cast<float>(v) / 255.0f * keep[c]));
  };
  // Most of a page has no print: eight pixels of it at a time passed over
  // while they have none.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, amount + i, 8);
    if (eight != 0)
      for (size_t k = i; k < i + 8; ++k)
        lay(k);
  }
  for (; i < n; ++i)
    lay(i);
}

} // namespace zolvo
