#include "realism/capture_ops.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"

namespace zolvo {
namespace {

// 1 / n as a multiplier of 16 fractional bits: (sum * inverse + 2^15) >> 16
// is sum / n rounded, and a sum of n equal bytes gives that byte again.
uint32_t Inverse(int n) { return static_cast<uint32_t>((65536 + n / 2) / n); }

uint8_t Divided(uint32_t sum, uint32_t inverse) {
  return static_cast<uint8_t>((sum * inverse + 32768) >> 16);
}

// One pass of [w, 256 - 2w, w] / 256 along the rows, edges repeated.
void ThreeTapRows(uint8_t *plane, int width, int height, int channels, uint32_t w) {
  const uint32_t centre = 256 - 2 * w;
  const size_t rowBytes = static_cast<size_t>(width) * channels, c = static_cast<size_t>(channels);
  std::vector<uint8_t> line(rowBytes + 2 * c);
  for (int y = 0; y < height; ++y) {
    uint8_t *row = plane + static_cast<size_t>(y) * rowBytes;
    std::copy(row, row + c, line.begin());
    std::copy(row, row + rowBytes, line.begin() + static_cast<std::ptrdiff_t>(c));
    std::copy(row + rowBytes - c, row + rowBytes, line.begin() + static_cast<std::ptrdiff_t>(c + rowBytes));
    const uint8_t *l = line.data() + c;
    for (size_t i = 0; i < rowBytes; ++i)
      row[i] =
          static_cast<uint8_t>((w * (static_cast<uint32_t>(l[i - c]) + l[i + c]) + centre * l[i] + 128) >> 8);
  }
}

// The same down the columns, a row at a time.
void ThreeTapColumns(uint8_t *plane, int width, int height, int channels, uint32_t w) {
  const uint32_t centre = 256 - 2 * w;
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  std::vector<uint8_t> previous(plane, plane + rowBytes), current(rowBytes);
  for (int y = 0; y < height; ++y) {
    uint8_t *row = plane + static_cast<size_t>(y) * rowBytes;
    std::copy(row, row + rowBytes, current.begin());
    const uint8_t *next = y + 1 < height ? row + rowBytes : current.data();
    const uint8_t *up = previous.data(), *here = current.data();
    for (size_t i = 0; i < rowBytes; ++i)
      row[i] =
          static_cast<uint8_t>((w * (static_cast<uint32_t>(up[i]) + next[i]) + centre * here[i] + 128) >> 8);
    previous.swap(current);
  }
}

// One pass of a box of 2r + 1 samples along the rows, edges repeated.
void BoxRows(uint8_t *plane, int width, int height, int channels, int r) {
  const uint32_t inverse = Inverse(2 * r + 1);
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  std::vector<uint8_t> line(rowBytes);
  for (int y = 0; y < height; ++y) {
    uint8_t *row = plane + static_cast<size_t>(y) * rowBytes;
    std::copy(row, row + rowBytes, line.begin());
    for (int c = 0; c < channels; ++c) {
      auto at = [&](int i) -> uint32_t {
        return line[static_cast<size_t>(std::clamp(i, 0, width - 1)) * channels + c];
      };
      uint32_t sum = 0;
      for (int j = -r; j <= r; ++j)
        sum += at(j);
      for (int i = 0; i < width; ++i) {
        row[static_cast<size_t>(i) * channels + c] = Divided(sum, inverse);
        sum += at(i + r + 1) - at(i - r);
      }
    }
  }
}

// The same down the columns, with a running sum for each column.
void BoxColumns(uint8_t *plane, int width, int height, int channels, int r) {
  const uint32_t inverse = Inverse(2 * r + 1);
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  const std::vector<uint8_t> source(plane, plane + rowBytes * height);
  auto row = [&](int y) {
    return source.data() + static_cast<size_t>(std::clamp(y, 0, height - 1)) * rowBytes;
  };
  std::vector<uint32_t> sum(rowBytes);
  for (int j = -r; j <= r; ++j) {
    const uint8_t *add = row(j);
    for (size_t i = 0; i < rowBytes; ++i)
      sum[i] += add[i];
  }
  for (int y = 0; y < height; ++y) {
    uint8_t *out = plane + static_cast<size_t>(y) * rowBytes;
    for (size_t i = 0; i < rowBytes; ++i)
      out[i] = Divided(sum[i], inverse);
    const uint8_t *add = row(y + r + 1), *drop = row(y - r);
    for (size_t i = 0; i < rowBytes; ++i)
      sum[i] += static_cast<uint32_t>(add[i]) - drop[i];
  }
}

// One axis of an area shrink: for each target sample the source samples it
// covers and their weights, 14 fractional bits summing to exactly 1.
struct AreaTap {
  int first = 0;
  std::vector<uint32_t> weights;
};

std::vector<AreaTap> AreaTaps(int from, int to) {
  std::vector<AreaTap> taps(static_cast<size_t>(to));
  const double ratio = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double start = i * ratio, end = (i + 1) * ratio;
    AreaTap &tap = taps[static_cast<size_t>(i)];
    tap.first = static_cast<int>(std::floor(start));
    uint32_t total = 0;
    size_t largest = 0;
    for (int s = tap.first; s < end && s < from; ++s) {
      const double covered = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
      tap.weights.push_back(static_cast<uint32_t>(std::lround(covered / ratio * 16384)));
      total += tap.weights.back();
      if (tap.weights.back() > tap.weights[largest])
        largest = tap.weights.size() - 1;
    }
    tap.weights[largest] += 16384 - total;
  }
  return taps;
}

// One row of an area shrink across: each target sample's channels the sums
// of its taps, rounded to sixteenths of a level.
template <size_t kChannels, size_t kTaps>
void AreaRow(const uint8_t *in, uint16_t *out, const std::vector<uint32_t> &firsts,
             const std::vector<uint32_t> &weights) {
  for (size_t x = 0; x < firsts.size(); ++x) {
    const uint8_t *from = in + firsts[x];
    const uint32_t *w = weights.data() + x * kTaps;
    for (size_t k = 0; k < kChannels; ++k) {
      uint32_t sum = 512;
      for (size_t t = 0; t < kTaps; ++t)
        sum += w[t] * from[t * kChannels + k];
      out[x * kChannels + k] = static_cast<uint16_t>(sum >> 10);
    }
  }
}

void AreaRowAny(const uint8_t *in, uint16_t *out, const std::vector<uint32_t> &firsts,
                const std::vector<uint32_t> &weights, size_t channels, size_t taps) {
  for (size_t x = 0; x < firsts.size(); ++x) {
    const uint8_t *from = in + firsts[x];
    const uint32_t *w = weights.data() + x * taps;
    for (size_t k = 0; k < channels; ++k) {
      uint32_t sum = 512;
      for (size_t t = 0; t < taps; ++t)
        sum += w[t] * from[t * channels + k];
      out[x * channels + k] = static_cast<uint16_t>(sum >> 10);
    }
  }
}

// One row interpolated across: each target pixel between two source
// pixels, in 128ths of a level. kChannels 0: the channels given.
template <size_t kChannels>
void LerpRow(const uint8_t *in, uint16_t *line, const std::vector<uint32_t> &left,
             const std::vector<uint32_t> &step, const std::vector<uint32_t> &weight, size_t channels) {
  const size_t c = kChannels > 0 ? kChannels : channels;
  for (size_t x = 0; x < left.size(); ++x) {
    const uint8_t *a = in + left[x], *b = a + step[x];
    const uint32_t t = weight[x], u = 128 - t;
    for (size_t j = 0; j < c; ++j)
      line[x * c + j] = static_cast<uint16_t>(a[j] * u + b[j] * t);
  }
}

} // namespace

void BlurBytes(std::vector<uint8_t> &plane, int width, int height, int channels, double sigma) {
  if (!(sigma > 0) || width <= 0 || height <= 0)
    return;
  double variance = sigma * sigma;
  // Wide blurs: three boxes as wide as the variance allows (a box of
  // 2r + 1 samples adds r (r + 1) / 3), the rest in three-tap passes.
  int r = 0;
  while ((r + 1) * (r + 2) <= variance && r < 64)
    ++r;
  if (r > 0) {
    for (int pass = 0; pass < 3; ++pass) {
      BoxRows(plane.data(), width, height, channels, r);
      BoxColumns(plane.data(), width, height, channels, r);
    }
    variance -= r * (r + 1);
  }
  // A three-tap pass adds 2w, w at most 1/4.
  const int passes = static_cast<int>(std::ceil(variance / 0.5 - 1e-9));
  if (passes <= 0)
    return;
  const auto w = static_cast<uint32_t>(std::lround(variance / (2.0 * passes) * 256));
  if (w == 0)
    return;
  for (int pass = 0; pass < passes; ++pass) {
    ThreeTapRows(plane.data(), width, height, channels, w);
    ThreeTapColumns(plane.data(), width, height, channels, w);
  }
}

void MotionBlurBytes(std::vector<uint8_t> &plane, int width, int height, int channels, double length,
                     double dx, double dy) {
  const int taps = static_cast<int>(std::round(length));
  if (taps < 2 || width <= 0 || height <= 0)
    return;
  std::vector<int> offX(static_cast<size_t>(taps)), offY(static_cast<size_t>(taps));
  for (int t = 0; t < taps; ++t) {
    const double d = t - (taps - 1) / 2.0;
    offX[static_cast<size_t>(t)] = static_cast<int>(std::round(d * dx));
    offY[static_cast<size_t>(t)] = static_cast<int>(std::round(d * dy));
  }
  const std::vector<uint8_t> source = plane;
  const uint32_t inverse = Inverse(taps);
  const size_t rowBytes = static_cast<size_t>(width) * channels, c = static_cast<size_t>(channels);
  std::vector<uint32_t> sum(rowBytes);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0u);
    for (size_t t = 0; t < offX.size(); ++t) {
      const uint8_t *from =
          source.data() + static_cast<size_t>(std::clamp(y + offY[t], 0, height - 1)) * rowBytes;
      const int ox = offX[t];
      // The columns whose sample lies inside the row, then the edges.
      const int lo = std::clamp(-ox, 0, width), hi = std::clamp(width - ox, lo, width);
      for (size_t i = static_cast<size_t>(lo) * c; i < static_cast<size_t>(hi) * c; ++i)
        sum[i] += from[static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(ox) * channels];
      const auto edge = [&](int x) {
        const size_t at = static_cast<size_t>(std::clamp(x + ox, 0, width - 1)) * c;
        for (size_t k = 0; k < c; ++k)
          sum[static_cast<size_t>(x) * c + k] += from[at + k];
      };
      for (int x = 0; x < lo; ++x)
        edge(x);
      for (int x = hi; x < width; ++x)
        edge(x);
    }
    uint8_t *out = plane.data() + static_cast<size_t>(y) * rowBytes;
    for (size_t i = 0; i < rowBytes; ++i)
      out[i] = Divided(sum[i], inverse);
  }
}

std::vector<uint8_t> ShrinkAreaBytes(const std::vector<uint8_t> &plane, int width, int height, int channels,
                                     int toWidth, int toHeight, const ToneTables *tone) {
  const std::vector<AreaTap> across = AreaTaps(width, toWidth), down = AreaTaps(height, toHeight);
  const size_t c = static_cast<size_t>(channels);
  const size_t rowIn = static_cast<size_t>(width) * c, rowOut = static_cast<size_t>(toWidth) * c;
  // Across first, into sixteenths of a level. Every target sample takes
  // the same number of taps (the last ones of weight 0 where it covers
  // fewer), read from the row with room after its end.
  size_t count = 1;
  for (const AreaTap &tap : across)
    count = std::max(count, tap.weights.size());
  std::vector<uint32_t> weights(across.size() * count), firsts(across.size());
  for (size_t x = 0; x < across.size(); ++x) {
    firsts[x] = static_cast<uint32_t>(across[x].first) * static_cast<uint32_t>(c);
    std::copy(across[x].weights.begin(), across[x].weights.end(),
              weights.begin() + static_cast<std::ptrdiff_t>(x * count));
  }
  std::vector<uint16_t> shrunk(rowOut);
  std::vector<uint8_t> line(rowIn + count * c);
  int held = -1;
  const auto acrossRow = [&](int y) -> const uint16_t * {
    if (held == y)
      return shrunk.data();
    held = y;
    // The taps of weight 0 past a row's end read the next row's first
    // bytes; only the last row is copied to have room after it.
    const size_t start = static_cast<size_t>(y) * rowIn;
    const uint8_t *in = plane.data() + start;
    if (start + rowIn + count * c > plane.size()) {
      std::copy_n(in, rowIn, line.begin());
      in = line.data();
    }
    if (channels == 3 && count == 2)
      AreaRow<3, 2>(in, shrunk.data(), firsts, weights);
    else if (channels == 3 && count == 3)
      AreaRow<3, 3>(in, shrunk.data(), firsts, weights);
    else
      AreaRowAny(in, shrunk.data(), firsts, weights, c, count);
    return shrunk.data();
  };
  // Then down: the rows a target row covers, each made across once (a row
  // two target rows share is the last of one and the first of the next).
  std::vector<uint8_t> out(rowOut * toHeight);
  std::vector<uint32_t> sum(rowOut);
  for (int y = 0; y < toHeight; ++y) {
    const AreaTap &tap = down[static_cast<size_t>(y)];
    std::fill(sum.begin(), sum.end(), 1u << 17);
    for (size_t t = 0; t < tap.weights.size(); ++t) {
      const uint32_t weight = tap.weights[t];
      const uint16_t *from = acrossRow(tap.first + static_cast<int>(t));
      for (size_t i = 0; i < rowOut; ++i)
        sum[i] += weight * from[i];
    }
    uint8_t *to = out.data() + static_cast<size_t>(y) * rowOut;
    for (size_t i = 0; i < rowOut; ++i)
      to[i] = static_cast<uint8_t>(sum[i] >> 18);
    if (tone && c == 3)
      for (size_t i = 0; i < rowOut; i += 3) {
        to[i] = (*tone)[0][to[i]];
        to[i + 1] = (*tone)[1][to[i + 1]];
        to[i + 2] = (*tone)[2][to[i + 2]];
      }
  }
  return out;
}

void GrowBilinearBytes(const std::vector<uint8_t> &plane, int width, int height, int channels, int toWidth,
                       int toHeight, std::vector<uint8_t> &out, Noise *noise) {
  const size_t c = static_cast<size_t>(channels);
  const size_t rowIn = static_cast<size_t>(width) * c, rowOut = static_cast<size_t>(toWidth) * c;
  out.resize(rowOut * toHeight);
  if (width <= 0 || height <= 0)
    return;
  const double sx = static_cast<double>(width) / toWidth, sy = static_cast<double>(height) / toHeight;
  // Where each target pixel reads across, and its weight in 128ths.
  std::vector<uint32_t> left(static_cast<size_t>(toWidth)), step(left.size()), weight(left.size());
  for (int x = 0; x < toWidth; ++x) {
    const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, width - 1.0);
    const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, width - 1);
    const size_t i = static_cast<size_t>(x);
    left[i] = static_cast<uint32_t>(static_cast<size_t>(x0) * c);
    step[i] = static_cast<uint32_t>(static_cast<size_t>(x1 - x0) * c);
    weight[i] = static_cast<uint32_t>(std::lround((fx - x0) * 128));
  }
  // Source rows interpolated across (in 128ths of a level), the last two kept.
  std::vector<uint16_t> lines[2] = {std::vector<uint16_t>(rowOut), std::vector<uint16_t>(rowOut)};
  int held[2] = {-1, -1};
  const auto across = [&](int sourceRow) -> const uint16_t * {
    for (int k = 0; k < 2; ++k)
      if (held[k] == sourceRow)
        return lines[k].data();
    const int k = held[0] == sourceRow - 1 ? 1 : 0;
    held[k] = sourceRow;
    const uint8_t *in = plane.data() + static_cast<size_t>(sourceRow) * rowIn;
    uint16_t *line = lines[k].data();
    if (c == 3)
      LerpRow<3>(in, line, left, step, weight, c);
    else
      LerpRow<0>(in, line, left, step, weight, c);
    return line;
  };
  const bool noisy = noise && c == 3 && noise->width == toWidth && !noise->draws.empty();
  for (int y = 0; y < toHeight; ++y) {
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, height - 1.0);
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, height - 1);
    const auto ty = static_cast<uint32_t>(std::lround((fy - y0) * 128));
    const uint16_t *top = across(y0);
    const uint16_t *bottom = across(y1);
    uint8_t *to = out.data() + static_cast<size_t>(y) * rowOut;
    for (size_t i = 0; i < rowOut; ++i)
      to[i] = static_cast<uint8_t>((top[i] * (128 - ty) + bottom[i] * ty + 8192) >> 14);
    if (noisy)
      AddNoiseRow(*noise, to, y);
  }
}

void ApplyToneTables(std::vector<uint8_t> &rgb, const ToneTables &tables) {
  uint8_t *p = rgb.data();
  const size_t n = rgb.size() / 3 * 3;
  for (size_t i = 0; i < n; i += 3) {
    p[i] = tables[0][p[i]];
    p[i + 1] = tables[1][p[i + 1]];
    p[i + 2] = tables[2][p[i + 2]];
  }
}

Noise MakeNoise(int width, double deviation, uint64_t key) {
  Noise noise;
  noise.width = width;
  noise.key = key;
  if (!(deviation > 0) || width <= 0)
    return noise;
  // 4096 draws of the noise, in sixteenths of a level for each channel;
  // each pixel takes one of them. Each draw: three 12-bit uniforms summed
  // give a roughly normal brightness (deviation 1 after scaling), three
  // bytes the colour.
  constexpr size_t kDraws = 4096;
  noise.draws.resize(kDraws * 3);
  const uint64_t tableKey = HashBits(key, 0x7461626C65u); // "table"
  const double colour = deviation * 0.6 / 256;
  for (size_t d = 0; d < kDraws; ++d) {
    const uint64_t bits = HashBits(tableKey, d);
    const double sum = static_cast<double>((bits & 0xFFF) + ((bits >> 12) & 0xFFF) + ((bits >> 24) & 0xFFF));
    const double luma = (sum / 4096 - 1.5) * 2.0 * deviation;
    for (size_t k = 0; k < 3; ++k) {
      const double v = (luma + (static_cast<double>((bits >> (40 + 8 * k)) & 0xFF) - 127.5) * colour) * 16;
      noise.draws[d * 3 + k] = static_cast<int16_t>(std::clamp(std::round(v), -32000.0, 32000.0));
    }
  }
  noise.offsets.resize(static_cast<size_t>(width) * 3 + 15);
  return noise;
}

void AddNoiseRow(Noise &noise, uint8_t *row, int y) {
  if (noise.draws.empty())
    return;
  const size_t width = static_cast<size_t>(noise.width), rowBytes = width * 3;
  const uint64_t rowKey = HashBits(noise.key, static_cast<uint64_t>(y));
  int16_t *offsets = noise.offsets.data();
  const int16_t *draws = noise.draws.data();
  // Five pixels' draws from each 64 bits.
  for (size_t x = 0, j = 0; x < width; ++j) {
    uint64_t bits = MixBits(rowKey + 0x9E3779B97F4A7C15u * (j + 1));
    for (int k = 0; k < 5 && x < width; ++k, ++x, bits >>= 12) {
      const int16_t *d = draws + (bits & 0xFFF) * 3;
      offsets[x * 3] = d[0];
      offsets[x * 3 + 1] = d[1];
      offsets[x * 3 + 2] = d[2];
    }
  }
  for (size_t i = 0; i < rowBytes; ++i) {
    const int v = row[i] * 16 + offsets[i] + 8;
    row[i] = static_cast<uint8_t>(std::clamp(v, 0, 4095) >> 4);
  }
}

void AddNoiseBytes(std::vector<uint8_t> &rgb, int width, int height, double deviation, uint64_t key) {
  if (!(deviation > 0) || width <= 0 || height <= 0)
    return;
  Noise noise = MakeNoise(width, deviation, key);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y)
    AddNoiseRow(noise, rgb.data() + static_cast<size_t>(y) * rowBytes, y);
}

} // namespace zolvo
