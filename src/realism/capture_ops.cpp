#include "realism/capture_ops.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace zolvo {
namespace {

// 1 / n as a multiplier of 16 fractional bits: (sum * inverse + 2^15) >> 16
// is sum / n rounded, and a sum of n equal bytes gives that byte again.
uint32_t Inverse(int n) { return static_cast<uint32_t>((65536 + n / 2) / n); }

uint8_t Divided(uint32_t sum, uint32_t inverse) {
  return static_cast<uint8_t>((sum * inverse + 32768) >> 16);
}

// One pass of [w, 256 - 2w, w] / 256 along the rows, edges repeated; w at
// most 64, so that the sums stay within 16 bits.
void ThreeTapRows(uint8_t *plane, int width, int height, int channels, uint16_t w) {
  const auto centre = static_cast<uint16_t>(256 - 2 * w);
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
          static_cast<uint8_t>(static_cast<uint16_t>(w * (l[i - c] + l[i + c]) + centre * l[i] + 128) >> 8);
  }
}

// The same down the columns, a row at a time.
void ThreeTapColumns(uint8_t *plane, int width, int height, int channels, uint16_t w) {
  const auto centre = static_cast<uint16_t>(256 - 2 * w);
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  std::vector<uint8_t> previous(plane, plane + rowBytes), current(rowBytes);
  for (int y = 0; y < height; ++y) {
    uint8_t *row = plane + static_cast<size_t>(y) * rowBytes;
    std::copy(row, row + rowBytes, current.begin());
    const uint8_t *next = y + 1 < height ? row + rowBytes : current.data();
    const uint8_t *up = previous.data(), *here = current.data();
    for (size_t i = 0; i < rowBytes; ++i)
      row[i] =
          static_cast<uint8_t>(static_cast<uint16_t>(w * (up[i] + next[i]) + centre * here[i] + 128) >> 8);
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

// One axis of a resampling: for each target sample the first source sample
// it reads and the weights of it and the ones after, summing to exactly
// `one`; every target sample the same number of taps (the last ones
// of weight 0 where it reads fewer).
struct Taps {
  size_t count = 1;
  std::vector<uint32_t> firsts;  // source samples
  std::vector<uint16_t> weights; // count for each target sample
};

// The area a target sample covers: the source samples under it, each
// weighted by how much of it lies inside.
Taps AreaTaps(int from, int to, uint16_t one) {
  Taps taps;
  const double ratio = static_cast<double>(from) / to;
  std::vector<std::vector<uint16_t>> each(static_cast<size_t>(to));
  taps.firsts.resize(each.size());
  for (int i = 0; i < to; ++i) {
    const double start = i * ratio, end = (i + 1) * ratio;
    const int first = static_cast<int>(std::floor(start));
    std::vector<uint16_t> &weights = each[static_cast<size_t>(i)];
    uint32_t total = 0;
    size_t largest = 0;
    for (int s = first; s < end && s < from; ++s) {
      const double covered = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
      weights.push_back(static_cast<uint16_t>(std::lround(covered / ratio * one)));
      total += weights.back();
      if (weights.back() > weights[largest])
        largest = weights.size() - 1;
    }
    weights[largest] = static_cast<uint16_t>(weights[largest] + one - total);
    taps.firsts[static_cast<size_t>(i)] = static_cast<uint32_t>(first);
    taps.count = std::max(taps.count, weights.size());
  }
  taps.weights.assign(each.size() * taps.count, 0);
  for (size_t i = 0; i < each.size(); ++i)
    std::copy(each[i].begin(), each[i].end(),
              taps.weights.begin() + static_cast<std::ptrdiff_t>(i * taps.count));
  return taps;
}

// One row of an area shrink across: each target sample's channels the
// sums of its taps (weights in 128ths), rounded to a byte, for the target
// samples from x0 to x1.
// The row has room after its end for the taps of weight 0.
template <size_t kChannels, size_t kTaps>
void AreaAcross(const uint8_t *in, uint8_t *out, const Taps &taps, size_t x0, size_t x1, size_t channels) {
  const size_t c = kChannels > 0 ? kChannels : channels, n = kTaps > 0 ? kTaps : taps.count;
  const uint32_t *firsts = taps.firsts.data();
  const uint16_t *weights = taps.weights.data();
  for (size_t x = x0; x < x1; ++x) {
    const uint8_t *from = in + firsts[x] * c;
    const uint16_t *w = weights + x * n;
    for (size_t k = 0; k < c; ++k) {
      uint32_t sum = 64;
      for (size_t t = 0; t < n; ++t)
        sum += static_cast<uint32_t>(w[t]) * from[t * c + k];
      out[x * c + k] = static_cast<uint8_t>(sum >> 7);
    }
  }
}

void AreaAcrossAny(const uint8_t *in, uint8_t *out, const Taps &taps, size_t x0, size_t x1, size_t channels) {
  if (channels == 3 && taps.count == 2)
    AreaAcross<3, 2>(in, out, taps, x0, x1, channels);
  else if (channels == 3 && taps.count == 3)
    AreaAcross<3, 3>(in, out, taps, x0, x1, channels);
  else
    AreaAcross<0, 0>(in, out, taps, x0, x1, channels);
}

// One row interpolated across: each target pixel between two source
// pixels, rounded to a byte (a * (256 - t) + b * t + 128 stays within 16
// bits), for the target pixels from x0 to x1. kChannels 0: the channels
// given.
template <size_t kChannels>
void LerpAcross(const uint8_t *in, uint8_t *line, const uint32_t *left, const uint16_t *weight, size_t x0,
                size_t x1, size_t width, size_t channels) {
  const size_t c = kChannels > 0 ? kChannels : channels;
  for (size_t x = x0; x < x1; ++x) {
    const size_t l = left[x];
    const uint8_t *a = in + l * c, *b = l + 1 < width ? a + c : a;
    const uint32_t t = weight[x], u = 256 - t;
    for (size_t j = 0; j < c; ++j)
      line[x * c + j] = static_cast<uint8_t>((a[j] * u + b[j] * t + 128) >> 8);
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define ZOLVO_LERP_BLOCKS 1

// The same for three channels and at most three taps, two target pixels at
// a time: the bytes the taps read picked by shuffles from the sixteen
// source bytes at the first pixel's first tap, wherever those sixteen hold
// all that the two read and every weight is below 128, then multiplied by
// their weights and summed in pairs (SSSE3's multiply-add of bytes). The
// same bytes as AreaAcross.
struct AreaBlocks {
  std::vector<uint32_t> start; // each block's first source byte; kNoBlock: done pixel by pixel
  std::vector<uint8_t> pick;   // 32 a block: the sixteen bytes' places each target byte's taps read
  std::vector<int8_t> w;       // 32 a block: their weights, in 128ths
  static constexpr uint32_t kNoBlock = ~0u;
};

AreaBlocks MakeAreaBlocks(const Taps &taps) {
  AreaBlocks blocks;
  const size_t n = taps.count <= 3 ? taps.firsts.size() / 2 : 0;
  blocks.start.assign(n, AreaBlocks::kNoBlock);
  blocks.pick.assign(n * 32, 0);
  blocks.w.assign(n * 32, 0);
  for (size_t k = 0; k < n; ++k) {
    const size_t first = taps.firsts[k * 2] * 3;
    bool fits = true;
    for (size_t p = 0; p < 2 && fits; ++p) {
      const size_t x = k * 2 + p;
      for (size_t t = 0; t < taps.count && fits; ++t) {
        const size_t at = (taps.firsts[x] + t) * 3 - first;
        const uint16_t weight = taps.weights[x * taps.count + t];
        fits = at + 2 < 16 && weight < 128;
        // Taps 0 and 1 side by side in the first sixteen, tap 2 in the
        // second, each target byte a pair.
        const size_t lane = (t == 2 ? 16 : 0) + (t == 1 ? 1 : 0);
        for (size_t j = 0; j < 3 && fits; ++j) {
          blocks.pick[k * 32 + lane + (p * 3 + j) * 2] = static_cast<uint8_t>(at + j);
          blocks.w[k * 32 + lane + (p * 3 + j) * 2] = static_cast<int8_t>(weight);
        }
      }
    }
    if (fits)
      blocks.start[k] = static_cast<uint32_t>(first);
  }
  return blocks;
}

// The same for three channels four target pixels at a time: their twelve
// bytes picked by shuffles from the sixteen source bytes at the first
// one's left pixel, wherever those sixteen hold all that the four read.
// The same bytes as LerpAcross, a block at a time.
struct LerpBlocks {
  std::vector<uint32_t> start; // each block's first source byte; kNoBlock: done pixel by pixel
  std::vector<uint8_t> a, b;   // 16 a block: which of the sixteen bytes each target byte reads
  std::vector<uint16_t> u, t;  // 16 a block: the weights of a and b
  static constexpr uint32_t kNoBlock = ~0u;
};

LerpBlocks MakeLerpBlocks(const std::vector<uint32_t> &left, const std::vector<uint16_t> &weight,
                          size_t width) {
  LerpBlocks blocks;
  const size_t n = left.size() / 4;
  blocks.start.assign(n, LerpBlocks::kNoBlock);
  blocks.a.assign(n * 16, 0);
  blocks.b.assign(n * 16, 0);
  blocks.u.assign(n * 16, 0);
  blocks.t.assign(n * 16, 0);
  for (size_t k = 0; k < n; ++k) {
    const size_t first = left[k * 4] * 3;
    bool fits = true;
    for (size_t p = 0; p < 4; ++p) {
      const size_t x = k * 4 + p, l = left[x];
      const size_t a = l * 3 - first, b = (l + 1 < width ? l + 1 : l) * 3 - first;
      fits = fits && b + 2 < 16;
      for (size_t j = 0; j < 3 && fits; ++j) {
        blocks.a[k * 16 + p * 3 + j] = static_cast<uint8_t>(a + j);
        blocks.b[k * 16 + p * 3 + j] = static_cast<uint8_t>(b + j);
        blocks.t[k * 16 + p * 3 + j] = weight[x];
        blocks.u[k * 16 + p * 3 + j] = static_cast<uint16_t>(256 - weight[x]);
      }
    }
    if (fits)
      blocks.start[k] = static_cast<uint32_t>(first);
  }
  return blocks;
}

// `in` readable for 16 bytes from every block's start, `line` writable for
// 4 bytes past the last block.
__attribute__((target("ssse3"))) void LerpAcrossBlocks(const uint8_t *in, uint8_t *line,
                                                       const LerpBlocks &blocks,
                                                       const std::vector<uint32_t> &leftOf,
                                                       const std::vector<uint16_t> &weightOf, size_t width) {
  const uint32_t *left = leftOf.data();
  const uint16_t *weight = weightOf.data();
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  for (size_t k = 0; k < blocks.start.size(); ++k) {
    if (blocks.start[k] == LerpBlocks::kNoBlock) {
      LerpAcross<3>(in, line, left, weight, k * 4, k * 4 + 4, width, 3);
      continue;
    }
    const auto at = [&](const auto &v) { return reinterpret_cast<const __m128i *>(v.data() + k * 16); };
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + blocks.start[k]));
    const __m128i a = _mm_shuffle_epi8(source, _mm_loadu_si128(at(blocks.a)));
    const __m128i b = _mm_shuffle_epi8(source, _mm_loadu_si128(at(blocks.b)));
    const __m128i u0 = _mm_loadu_si128(at(blocks.u)), u1 = _mm_loadu_si128(at(blocks.u) + 1);
    const __m128i t0 = _mm_loadu_si128(at(blocks.t)), t1 = _mm_loadu_si128(at(blocks.t) + 1);
    const __m128i low =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), u0),
                                                   _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), t0)),
                                     half),
                       8);
    const __m128i high =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), u1),
                                                   _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), t1)),
                                     half),
                       8);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(line + k * 12), _mm_packus_epi16(low, high));
  }
  LerpAcross<3>(in, line, left, weight, blocks.start.size() * 4, leftOf.size(), width, 3);
}

// `in` readable for 16 bytes from every block's start and `out` writable
// for 2 bytes past the last block.
__attribute__((target("ssse3"))) void AreaAcrossBlocks(const uint8_t *in, uint8_t *out,
                                                       const AreaBlocks &blocks, const Taps &taps) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(64);
  for (size_t k = 0; k < blocks.start.size(); ++k) {
    if (blocks.start[k] == AreaBlocks::kNoBlock) {
      AreaAcrossAny(in, out, taps, k * 2, k * 2 + 2, 3);
      continue;
    }
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + blocks.start[k]));
    const auto *pick = reinterpret_cast<const __m128i *>(blocks.pick.data() + k * 32);
    const auto *w = reinterpret_cast<const __m128i *>(blocks.w.data() + k * 32);
    // Each target byte's taps 0 and 1 multiplied and summed as a pair, then
    // tap 2's: within 16 bits, the weights summing to 128.
    const __m128i pair =
        _mm_maddubs_epi16(_mm_shuffle_epi8(source, _mm_loadu_si128(pick)), _mm_loadu_si128(w));
    const __m128i third =
        _mm_maddubs_epi16(_mm_shuffle_epi8(source, _mm_loadu_si128(pick + 1)), _mm_loadu_si128(w + 1));
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(pair, third), half);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k * 6),
                     _mm_packus_epi16(_mm_srli_epi16(sum, 7), zero));
  }
  AreaAcrossAny(in, out, taps, blocks.start.size() * 2, taps.firsts.size(), 3);
}

bool allowShuffles = true;

bool HasShuffles() { return allowShuffles && __builtin_cpu_supports("ssse3"); }
#endif

} // namespace

bool AllowShuffles(bool allow) {
#ifdef ZOLVO_LERP_BLOCKS
  const bool was = allowShuffles;
  allowShuffles = allow;
  return was;
#else
  (void)allow;
  return false;
#endif
}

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
  const auto w = static_cast<uint16_t>(std::lround(variance / (2.0 * passes) * 256));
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
                                     int toWidth, int toHeight) {
  const size_t c = static_cast<size_t>(channels);
  const size_t rowIn = static_cast<size_t>(width) * c, rowOut = static_cast<size_t>(toWidth) * c;
  if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0)
    return std::vector<uint8_t>(toWidth > 0 && toHeight > 0 ? rowOut * static_cast<size_t>(toHeight) : 0);
  const Taps across = AreaTaps(width, toWidth, 128), down = AreaTaps(height, toHeight, 256);
  // Down first, weights in 256ths, over whole rows of bytes (the sums of weights of 256 times
  // bytes stay within 16 bits) rounded to bytes, then across that row, which
  // has room after its end for the taps of weight 0 and a block's sixteen
  // bytes; the shrunk rows with room after the last for a block's store.
  std::vector<uint16_t> sum(rowIn);
  std::vector<uint8_t> line(rowIn + across.count * c + 16, 0);
  std::vector<uint8_t> out(rowOut * static_cast<size_t>(toHeight) + 8);
#ifdef ZOLVO_LERP_BLOCKS
  const bool shuffles = c == 3 && HasShuffles();
  const AreaBlocks blocks = shuffles ? MakeAreaBlocks(across) : AreaBlocks{};
#endif
  for (int y = 0; y < toHeight; ++y) {
    const size_t first = down.firsts[static_cast<size_t>(y)];
    const uint16_t *w = down.weights.data() + static_cast<size_t>(y) * down.count;
    const uint8_t *row = plane.data() + first * rowIn;
    const uint16_t w0 = w[0];
    // The rows up to the last of weight above 0 (those past the end have 0).
    size_t taps = 1;
    for (size_t t = 1; t < down.count && first + t < static_cast<size_t>(height); ++t)
      if (w[t] != 0)
        taps = t + 1;
    if (taps == 2) {
      // The common case in one pass: two rows.
      const uint16_t w1 = w[1];
      const uint8_t *next = row + rowIn;
      for (size_t i = 0; i < rowIn; ++i)
        line[i] = static_cast<uint8_t>(static_cast<uint16_t>(w0 * row[i] + w1 * next[i] + 128) >> 8);
    } else {
      for (size_t i = 0; i < rowIn; ++i)
        sum[i] = static_cast<uint16_t>(w0 * row[i] + 128);
      for (size_t t = 1; t < taps; ++t) {
        const uint16_t wt = w[t];
        const uint8_t *next = row + t * rowIn;
        for (size_t i = 0; i < rowIn; ++i)
          sum[i] = static_cast<uint16_t>(sum[i] + wt * next[i]);
      }
      for (size_t i = 0; i < rowIn; ++i)
        line[i] = static_cast<uint8_t>(sum[i] >> 8);
    }
    uint8_t *to = out.data() + static_cast<size_t>(y) * rowOut;
#ifdef ZOLVO_LERP_BLOCKS
    if (shuffles) {
      AreaAcrossBlocks(line.data(), to, blocks, across);
      continue;
    }
#endif
    AreaAcrossAny(line.data(), to, across, 0, across.firsts.size(), c);
  }
  out.resize(rowOut * static_cast<size_t>(toHeight));
  return out;
}

void GrowBilinearBytes(const std::vector<uint8_t> &plane, int width, int height, int channels, int toWidth,
                       int toHeight, std::vector<uint8_t> &out) {
  const size_t c = static_cast<size_t>(channels);
  const size_t rowIn = static_cast<size_t>(width) * c, rowOut = static_cast<size_t>(toWidth) * c;
  out.resize(rowOut * static_cast<size_t>(toHeight));
  if (width <= 0 || height <= 0)
    return;
  const double sx = static_cast<double>(width) / toWidth, sy = static_cast<double>(height) / toHeight;
  // Where each target pixel reads across, and its weight in 256ths.
  std::vector<uint32_t> left(static_cast<size_t>(toWidth));
  std::vector<uint16_t> weight(left.size());
  for (int x = 0; x < toWidth; ++x) {
    const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, width - 1.0);
    const int x0 = static_cast<int>(fx);
    left[static_cast<size_t>(x)] = static_cast<uint32_t>(x0);
    weight[static_cast<size_t>(x)] = static_cast<uint16_t>(std::lround((fx - x0) * 256));
  }
  // Source rows interpolated across, the last two kept (with room after
  // them for a block's last store); the last source rows copied first to
  // have room after them for a block's sixteen bytes.
  std::vector<uint8_t> lines[2] = {std::vector<uint8_t>(rowOut + 16), std::vector<uint8_t>(rowOut + 16)};
  std::vector<uint8_t> source;
#ifdef ZOLVO_LERP_BLOCKS
  const bool shuffles = c == 3 && HasShuffles();
  const LerpBlocks blocks =
      shuffles ? MakeLerpBlocks(left, weight, static_cast<size_t>(width)) : LerpBlocks{};
  if (shuffles)
    source.resize(rowIn + 16);
#endif
  int held[2] = {-1, -1};
  const auto acrossRow = [&](int sourceRow) -> const uint8_t * {
    for (int k = 0; k < 2; ++k)
      if (held[k] == sourceRow)
        return lines[k].data();
    const int k = held[0] == sourceRow - 1 ? 1 : 0;
    held[k] = sourceRow;
    const uint8_t *in = plane.data() + static_cast<size_t>(sourceRow) * rowIn;
    uint8_t *line = lines[k].data();
#ifdef ZOLVO_LERP_BLOCKS
    if (shuffles) {
      if (static_cast<size_t>(sourceRow + 1) * rowIn + 16 > plane.size()) {
        std::copy_n(in, rowIn, source.begin());
        in = source.data();
      }
      LerpAcrossBlocks(in, line, blocks, left, weight, static_cast<size_t>(width));
      return line;
    }
#endif
    if (c == 3)
      LerpAcross<3>(in, line, left.data(), weight.data(), 0, left.size(), static_cast<size_t>(width), c);
    else
      LerpAcross<0>(in, line, left.data(), weight.data(), 0, left.size(), static_cast<size_t>(width), c);
    return line;
  };
  for (int y = 0; y < toHeight; ++y) {
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, height - 1.0);
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, height - 1);
    const auto ty = static_cast<uint16_t>(std::lround((fy - y0) * 256));
    const uint16_t uy = static_cast<uint16_t>(256 - ty);
    const uint8_t *top = acrossRow(y0);
    uint8_t *to = out.data() + static_cast<size_t>(y) * rowOut;
    if (ty == 0) {
      std::copy_n(top, rowOut, to);
      continue;
    }
    const uint8_t *bottom = acrossRow(y1);
    // Within 16 bits: 255 * 256 + 128.
    for (size_t i = 0; i < rowOut; ++i)
      to[i] = static_cast<uint8_t>(static_cast<uint16_t>(top[i] * uy + bottom[i] * ty + 128) >> 8);
  }
}

void ToneRow(uint8_t *row, size_t pixels, const ToneTables &tables) {
  for (size_t i = 0; i < pixels * 3; i += 3) {
    row[i] = tables[0][row[i]];
    row[i + 1] = tables[1][row[i + 1]];
    row[i + 2] = tables[2][row[i + 2]];
  }
}

Noise MakeNoise(int width, double deviation, uint64_t key) {
  Noise noise;
  noise.width = width;
  noise.key = key;
  if (!(deviation > 0) || width <= 0)
    return noise;
  // 4096 draws of the noise (and 16 more, for the runs that start near the
  // end), in sixteenths of a level for each channel; each row takes runs of
  // 16 of them from starts of its own. Each draw: three 12-bit uniforms
  // summed give a roughly normal brightness (deviation 1 after scaling),
  // three bytes the colour.
  constexpr size_t kDraws = 4096 + kNoiseRun;
  noise.draws.resize(kDraws * 3);
  const uint64_t tableKey = HashBits(key, 0x7461626C65u); // "table"
  const double colour = deviation * 0.6 / 256;
  for (size_t d = 0; d < kDraws; ++d) {
    const uint64_t bits = HashBits(tableKey, d);
    const double sum = static_cast<double>((bits & 0xFFF) + ((bits >> 12) & 0xFFF) + ((bits >> 24) & 0xFFF));
    const double luma = (sum / 4096 - 1.5) * 2.0 * deviation;
    for (size_t k = 0; k < 3; ++k) {
      const double v = (luma + (static_cast<double>((bits >> (40 + 8 * k)) & 0xFF) - 127.5) * colour) * 16;
      noise.draws[d * 3 + k] = static_cast<int16_t>(std::clamp(std::round(v), -8000.0, 8000.0));
    }
  }
  return noise;
}

namespace {

template <size_t kBytes> void AddRun(uint8_t *row, const int16_t *draws, size_t bytes) {
  const size_t n = kBytes > 0 ? kBytes : bytes;
  // Within 16 bits: the draws lie within 8000 sixteenths.
  for (size_t i = 0; i < n; ++i) {
    const auto v = static_cast<int16_t>(row[i] * 16 + draws[i] + 8);
    row[i] = static_cast<uint8_t>(std::clamp<int16_t>(v, 0, 4095) >> 4);
  }
}

} // namespace

void AddNoiseRow(const Noise &noise, uint8_t *row, int y) {
  if (noise.draws.empty())
    return;
  const size_t width = static_cast<size_t>(noise.width);
  const uint64_t rowKey = HashBits(noise.key, static_cast<uint64_t>(y));
  const int16_t *draws = noise.draws.data();
  // Five runs' starts from each 64 bits.
  for (size_t x = 0, j = 0; x < width; ++j) {
    uint64_t bits = MixBits(rowKey + 0x9E3779B97F4A7C15u * (j + 1));
    for (int k = 0; k < 5 && x < width; ++k, x += kNoiseRun, bits >>= 12) {
      const int16_t *run = draws + (bits & 0xFFF) * 3;
      if (x + kNoiseRun <= width)
        AddRun<kNoiseRun * 3>(row + x * 3, run, 0);
      else
        AddRun<0>(row + x * 3, run, (width - x) * 3);
    }
  }
}

} // namespace zolvo
