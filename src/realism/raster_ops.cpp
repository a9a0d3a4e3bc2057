/*
 * Makes two things for raster work, smooth random noise and a separable blur, both a pixel row at
 * a time. Noise comes from a lattice of hashed draws blended across and then down: ValueNoise
 * holds every lattice row already blended across the page, while NoiseRows keeps just the two rows
 * round the current pixel row and extends them as columns are asked for. For the blur, BlurTaps
 * makes half of a symmetric kernel, RowBlur::Push blurs each arriving row across into a ring of
 * rows, and RowBlur::Row sums the ring down. Rows must therefore be pushed in order from the top,
 * and each result taken before the ring overwrites what it needs.
 */
#include "realism/raster_ops.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/random.h"

namespace zolvo {
namespace {

// The curve is flat at both ends (0 gives 0, 0.25 gives 0.15625, 1 gives 1), so neighbouring cells
// meet at a lattice point without a crease.
inline float Smooth(float t) { return t * t * (3 - 2 * t); }

// Lattice row j's draws: a hash for the row, one mixing for each point.
void LatticeRow(uint64_t key, int j, int columns, float *out) {
  // A draw depends on the key, j and i alone, so a row can be made at any time and in any order.
  // NoiseRows relies on this to make its rows late and still get the draws MakeValueNoise would.
  const uint64_t rowKey = HashBits(key, static_cast<uint64_t>(j));
  for (int i = 0; i < columns; ++i)
    out[i] = static_cast<float>(
        UnitFromBits(MixBits(rowKey + 0x9E3779B97F4A7C15u * (static_cast<uint64_t>(i) + 1))));
}

// Where each pixel column falls between lattice points.
void LatticeColumns(int width, double cell, int columns, std::vector<int> &cells, std::vector<float> &blend) {
  cells.resize(static_cast<size_t>(width));
  blend.resize(cells.size());
  for (int x = 0; x < width; ++x) {
    const double fx = (x + 0.5) / cell;
    // Held to columns - 2 because the blend also reads point i + 1. With a cell of 3, column 4 has
    // its centre at 4.5 / 3 = 1.5, so it lies between points 1 and 2 with a blend of 0.5.
    const int i = std::clamp(static_cast<int>(fx), 0, columns - 2);
    cells[static_cast<size_t>(x)] = i;
    blend[static_cast<size_t>(x)] = Smooth(Clamp01(static_cast<float>(fx - i)));
  }
}

// A lattice row blended across at every pixel column.
void Across(const float *row, const std::vector<int> &cells, const std::vector<float> &blend, float *out) {
  for (size_t x = 0; x < cells.size(); ++x) {
    const int i = cells[x];
    out[x] = row[i] + (row[i + 1] - row[i]) * blend[x];
  }
}

// The lattice row above pixel row y, and the smooth step down from it.
int LatticeRowOf(double cell, int rows, int y, float &ty) {
  const double fy = (y + 0.5) / cell;
  const int j = std::clamp(static_cast<int>(std::floor(fy)), 0, rows - 2);
  ty = Smooth(Clamp01(static_cast<float>(fy - j)));
  return j;
}

// All three rows are indexed by page column, so out[from] is the first value written and out must
// reach to column to - 1. An empty span writes nothing.
void Blend(const float *top, const float *bottom, float ty, int from, int to, float *out) {
  for (int x = from; x < to; ++x)
    out[x] = top[x] + (bottom[x] - top[x]) * ty;
}

// Row `out` over from .. to - 1: the row `line` (0 for reach columns past
// either end) blurred across with the taps. A short kernel in one pass,
// each column's sum in the order the passes of a long one make it.
template <int kReach>
[[gnu::always_inline]] inline void AcrossShort(const float *line, const float *taps, int from, int to,
                                               float *__restrict out) {
  float t[kReach + 1];
  for (int k = 0; k <= kReach; ++k)
    t[k] = taps[k];
  // The line is read from column from - kReach to to - 1 + kReach, which is why the caller needs
  // margins on both sides of it.
  for (int x = from; x < to; ++x) {
    float sum = t[0] * line[x];
    for (int k = 1; k <= kReach; ++k)
      sum += t[k] * (line[x - k] + line[x + k]);
    out[x] = sum;
  }
}

// Forced inline so that the plain and the wide wrapper each compile this one body with their own
// instruction set. A reach of 0 takes the default path, where the line is just multiplied by the
// centre tap.
[[gnu::always_inline]] inline void AcrossBody(const float *line, const float *taps, int reach, int from,
                                              int to, float *__restrict out) {
  switch (reach) {
  case 1:
    return AcrossShort<1>(line, taps, from, to, out);
  case 2:
    return AcrossShort<2>(line, taps, from, to, out);
  case 3:
    return AcrossShort<3>(line, taps, from, to, out);
  case 4:
    return AcrossShort<4>(line, taps, from, to, out);
  default:
    break;
  }
  const float centre = taps[0];
  for (int x = from; x < to; ++x)
    out[x] = centre * line[x];
  for (int k = 1; k <= reach; ++k) {
    const float t = taps[k];
    for (int x = from; x < to; ++x)
      out[x] += t * (line[x - k] + line[x + k]);
  }
}

// Row `out` over from .. to - 1: rows[reach] (the middle one) and the rows
// k above and below it, blurred down with the taps; a row of `rows` that
// is null holds no ink (a long kernel passes over it).
template <int kReach>
[[gnu::always_inline]] inline void DownShort(const float *const *rows, const float *zeros, const float *taps,
                                             int from, int to, float *__restrict out) {
  float t[kReach + 1];
  const float *r[2 * kReach + 1];
  for (int k = 0; k <= kReach; ++k)
    t[k] = taps[k];
  // Null rows are swapped for zeros before the loop over columns, which then needs no test for
  // each pixel; zeros must be at least `to` long.
  for (int k = 0; k <= 2 * kReach; ++k)
    r[k] = rows[k] ? rows[k] : zeros;
  for (int x = from; x < to; ++x) {
    float sum = t[0] * r[kReach][x];
    for (int k = 1; k <= kReach; ++k)
      sum += t[k] * (r[kReach - k][x] + r[kReach + k][x]);
    out[x] = sum;
  }
}

[[gnu::always_inline]] inline void DownBody(const float *const *rows, const float *zeros, const float *taps,
                                            int reach, int from, int to, float *__restrict out) {
  switch (reach) {
  case 1:
    return DownShort<1>(rows, zeros, taps, from, to, out);
  case 2:
    return DownShort<2>(rows, zeros, taps, from, to, out);
  case 3:
    return DownShort<3>(rows, zeros, taps, from, to, out);
  case 4:
    return DownShort<4>(rows, zeros, taps, from, to, out);
  default:
    break;
  }
  const float centre = taps[0];
  const float *middle = rows[reach] ? rows[reach] : zeros;
  for (int x = from; x < to; ++x)
    out[x] = centre * middle[x];
  for (int k = 1; k <= reach; ++k) {
    const float *up = rows[reach - k], *down = rows[reach + k];
    // A pair of rows without ink would add only zeros, so the whole pass over the columns is
    // saved.
    if (!up && !down)
      continue;
    up = up ? up : zeros;
    down = down ? down : zeros;
    const float t = taps[k];
    for (int x = from; x < to; ++x)
      out[x] += t * (up[x] + down[x]);
  }
}

void AcrossNarrow(const float *line, const float *taps, int reach, int from, int to, float *__restrict out) {
  AcrossBody(line, taps, reach, from, to, out);
}
void DownNarrow(const float *const *rows, const float *zeros, const float *taps, int reach, int from, int to,
                float *__restrict out) {
  DownBody(rows, zeros, taps, reach, from, to, out);
}
#if ZOLVO_WIDE_VECTORS
ZOLVO_WIDE void AcrossWide(const float *line, const float *taps, int reach, int from, int to,
                           float *__restrict out) {
  AcrossBody(line, taps, reach, from, to, out);
}
ZOLVO_WIDE void DownWide(const float *const *rows, const float *zeros, const float *taps, int reach, int from,
                         int to, float *__restrict out) {
  DownBody(rows, zeros, taps, reach, from, to, out);
}
#endif

// Relaxed order is enough for this flag, as it guards no other data.
std::atomic<bool> wideAllowed{true};

} // namespace

// The processor is asked once, at the first call, but the switch is read at each call. NoiseRows
// and RowBlur keep the answer they got when made, so a later AllowWideVectors does not change
// them.
bool WideVectors() {
#if ZOLVO_WIDE_VECTORS
  static const bool present = __builtin_cpu_supports("avx2");
  return present && wideAllowed.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

void AllowWideVectors(bool allow) { wideAllowed.store(allow, std::memory_order_relaxed); }

ValueNoise MakeValueNoise(int width, int height, double cell, uint64_t key) {
  ValueNoise noise;
  noise.cell = cell < 1 ? 1 : cell;
  // Enough points for the last column to have a neighbour on its right: with width 10 and cell 3
  // there are 3 + 3 = 6, and the last centre, 9.5 / 3 = 3.17, uses points 3 and 4.
  noise.columns = static_cast<int>(std::floor(width / noise.cell)) + 3;
  noise.rows = static_cast<int>(std::floor(height / noise.cell)) + 3;
  noise.lattice.resize(static_cast<size_t>(noise.columns) * noise.rows);
  for (int j = 0; j < noise.rows; ++j)
    LatticeRow(key, j, noise.columns, noise.lattice.data() + static_cast<size_t>(j) * noise.columns);
  noise.width = std::max(width, 0);
  // Blending across here, once for each lattice row, leaves a single blend down for each pixel
  // row, at the cost of a full page width of floats for every lattice row.
  noise.across.resize(static_cast<size_t>(noise.rows) * noise.width);
  std::vector<int> cells;
  std::vector<float> blend;
  LatticeColumns(noise.width, noise.cell, noise.columns, cells, blend);
  for (int j = 0; j < noise.rows; ++j)
    Across(noise.lattice.data() + static_cast<size_t>(j) * noise.columns, cells, blend,
           noise.across.data() + static_cast<size_t>(j) * noise.width);
  return noise;
}

void NoiseRow(const ValueNoise &noise, int y, int width, float *out) { NoiseSpan(noise, y, 0, width, out); }

// Writes out at page columns, not from its start, and only where the span lies within the noise's
// width. The row below top always exists, since LatticeRowOf returns at most rows - 2.
void NoiseSpan(const ValueNoise &noise, int y, int from, int to, float *out) {
  float ty;
  const int j = LatticeRowOf(noise.cell, noise.rows, y, ty);
  const float *top = noise.across.data() + static_cast<size_t>(j) * noise.width;
  Blend(top, top + noise.width, ty, std::max(from, 0), std::min(to, noise.width), out);
}

NoiseRows MakeNoiseRows(int width, int height, double cell, uint64_t key) {
  NoiseRows noise;
  noise.cell = cell < 1 ? 1 : cell;
  noise.columns = static_cast<int>(std::floor(width / noise.cell)) + 3;
  noise.rows = static_cast<int>(std::floor(height / noise.cell)) + 3;
  noise.width = std::max(width, 0);
  noise.key = key;
  noise.wide = WideVectors();
  LatticeColumns(noise.width, noise.cell, noise.columns, noise.cells, noise.blend);
  for (NoiseRows::Lattice *l : {&noise.top, &noise.bottom}) {
    l->draws.resize(static_cast<size_t>(noise.columns));
    l->across.resize(static_cast<size_t>(noise.width));
  }
  return noise;
}

// The line returned points into the noise's own buffers, which a later call may refill for another
// lattice row, so it must be used before the next call. Its values hold only for columns asked for
// since those lattice rows were started.
NoiseLine NoiseRowsLine(NoiseRows &noise, int y, int from, int to) {
  float ty;
  const int j = LatticeRowOf(noise.cell, noise.rows, y, ty);
  if (j != noise.top.row) {
    const auto start = [&](NoiseRows::Lattice &l, int row) {
      l.row = row;
      l.from = l.to = 0;
      LatticeRow(noise.key, row, noise.columns, l.draws.data());
    };
    // Moving down one lattice row, the old bottom becomes the top with its draws and blended
    // columns kept, and only row j + 1 is drawn. Any other move draws both rows afresh.
    if (j == noise.bottom.row) {
      std::swap(noise.top, noise.bottom);
    } else {
      start(noise.top, j);
    }
    start(noise.bottom, j + 1);
  }
  from = std::max(from, 0);
  to = std::min(to, noise.width);
  for (NoiseRows::Lattice *l : {&noise.top, &noise.bottom}) {
    const auto blend = [&, l](int a, int b) {
      ForColumns(noise.wide, a, b,
                 [cells = noise.cells.data(), steps = noise.blend.data(), draws = l->draws.data(),
                  across = l->across.data()](int x) {
                   const int i = cells[x];
                   across[x] = draws[i] + (draws[i + 1] - draws[i]) * steps[x];
                 });
    };
    if (from >= to) {
      continue;
    } else if (l->from >= l->to) {
      blend(from, to);
      l->from = from;
      l->to = to;
    } else {
      // The columns blended stay one unbroken span, so a gap is filled as well: with 10 .. 20 done
      // and 30 .. 40 asked for, 20 .. 40 is blended. Columns already done are not blended again.
      if (from < l->from)
        blend(from, l->from);
      if (to > l->to)
        blend(l->to, to);
      l->from = std::min(l->from, from);
      l->to = std::max(l->to, to);
    }
  }
  return {noise.top.across.data(), noise.bottom.across.data(), ty};
}

std::vector<float> BlurTaps(double sigma) {
  // Written as a negation so that a sigma that is not a number also gives the single tap, which
  // leaves the image as it is.
  if (!(sigma > 0))
    return {1.0f};
  // The whole kernel, an odd number of weights, made by convolving.
  std::vector<double> kernel{1.0};
  const auto convolve = [&](const std::vector<double> &with) {
    std::vector<double> out(kernel.size() + with.size() - 1);
    for (size_t i = 0; i < kernel.size(); ++i)
      for (size_t j = 0; j < with.size(); ++j)
        out[i + j] += kernel[i] * with[j];
    kernel.swap(out);
  };
  double variance = sigma * sigma;
  // Wide blurs: three boxes as wide as the variance allows (a box of
  // 2r + 1 samples adds r (r + 1) / 3), the rest in three-tap passes.
  int r = 0;
  // Three boxes add r (r + 1) together, so this finds the largest r that fits. For sigma 2 the
  // variance is 4: r = 1 adds 2, r = 2 would add 6, so r is 1 and 2 is left over.
  while ((r + 1) * (r + 2) <= variance)
    ++r;
  if (r > 0) {
    const std::vector<double> box(static_cast<size_t>(2 * r + 1), 1.0 / (2 * r + 1));
    for (int pass = 0; pass < 3; ++pass)
      convolve(box);
    variance -= r * (r + 1);
  }
  if (variance > 1e-6) {
    // A three-tap pass [w, 1 - 2w, w] adds 2w, w at most 1/4.
    const int passes = static_cast<int>(std::ceil(variance / 0.5));
    // Rounding the passes up keeps w at or below 1/4. The 2 left over for sigma 2 takes 4 passes
    // with w = 2 / 8 = 0.25, and the kernel then reaches 3 + 4 = 7 samples either way.
    const double w = variance / (2.0 * passes);
    for (int pass = 0; pass < passes; ++pass)
      convolve({w, 1 - 2 * w, w});
  }
  // Each kernel convolved in has an odd length, so the result has one too and its middle weight is
  // exact.
  const int centre = static_cast<int>(kernel.size() / 2);
  int reach = centre;
  while (reach > 1 && kernel[static_cast<size_t>(centre + reach)] < 1e-6)
    --reach;
  // Divided by the sum of the weights kept, both sides counted, so that cutting off the tails does
  // not darken a flat area.
  double sum = kernel[static_cast<size_t>(centre)];
  for (int k = 1; k <= reach; ++k)
    sum += 2 * kernel[static_cast<size_t>(centre + k)];
  std::vector<float> taps(static_cast<size_t>(reach) + 1);
  for (int k = 0; k <= reach; ++k)
    taps[static_cast<size_t>(k)] = static_cast<float>(kernel[static_cast<size_t>(centre + k)] / sum);
  return taps;
}

// The taps must hold at least the centre one. Members are initialised in the order they are
// declared, so reach_ has to come before taps_, which empties the argument, and before the buffers
// sized by it.
RowBlur::RowBlur(int width, int height, std::vector<float> taps)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), reach_(static_cast<int>(taps.size()) - 1),
      taps_(std::move(taps)), line_(static_cast<size_t>(width_) + 2 * static_cast<size_t>(reach_)),
      rows_(static_cast<size_t>(width_) * (2 * static_cast<size_t>(reach_) + 1)),
      zeros_(static_cast<size_t>(width_)), spans_(2 * static_cast<size_t>(reach_) + 1), wide_(WideVectors()) {
}

// Call once for every row from 0 down, with an empty span for a row without ink, since the count
// of calls alone decides the slot. Values are indexed by page column.
void RowBlur::Push(const float *values, Span span) {
  const size_t slot = static_cast<size_t>(pushed_) % spans_.size();
  ++pushed_;
  float *row = rows_.data() + slot * static_cast<size_t>(width_);
  Span &kept = spans_[slot];
  // Only the columns the slot's former row wrote are cleared. This keeps every ring row zero
  // outside its span, which Row relies on when it reads all rows over their joint span.
  std::fill(row + kept.from, row + kept.to, 0.0f);
  kept = {};
  span.from = std::max(span.from, 0);
  span.to = std::min(span.to, width_);
  if (span.Empty())
    return;
  float *line = line_.data() + reach_;
  std::copy(values + span.from, values + span.to, line + span.from);
  // Ink spreads by the reach on each side: with reach 2, ink in 10 .. 12 gives 8 .. 14, cut to the
  // page.
  const Span out{std::max(0, span.from - reach_), std::min(width_, span.to + reach_)};
#if ZOLVO_WIDE_VECTORS
  if (wide_)
    AcrossWide(line, taps_.data(), reach_, out.from, out.to, row);
  else
#endif
    AcrossNarrow(line, taps_.data(), reach_, out.from, out.to, row);
  // The line goes back to all zeros, margins included, so the next row's blur does not pick up
  // this row's ink.
  std::fill(line + span.from, line + span.to, 0.0f);
  kept = out;
}

// Row y + reach_, or the last row if that comes first, must already be pushed, and none after y +
// reach_. With reach 2 there are 5 slots, and Row(7) reads rows 5 to 9; pushing row 10 would
// overwrite row 5. Only the columns of the span returned are written to out, so the rest, or all
// of it when the span is empty, keeps its old content.
Span RowBlur::Row(int y, float *out) const {
  // The rows the blur reaches, null where there is no ink.
  const float *rows[2 * kMostReach + 1];
  std::vector<const float *> many;
  const float **reached = rows;
  // The array on the stack spares an allocation for each row unless the kernel is longer than it
  // allows.
  if (reach_ > kMostReach) {
    many.resize(spans_.size());
    reached = many.data();
  }
  // Starts inside out, so that the first inked row sets both ends and no inked row at all leaves
  // it empty.
  Span all{width_, 0};
  for (int k = -reach_; k <= reach_; ++k) {
    const int j = y + k;
    const size_t at = static_cast<size_t>(j) % spans_.size();
    // A negative j gives a slot that is in range but meaningless, so j is tested before the span
    // is looked at. Rows off the page count as blank and need no pushing.
    const bool inked = j >= 0 && j < height_ && !spans_[at].Empty();
    reached[k + reach_] = inked ? rows_.data() + at * static_cast<size_t>(width_) : nullptr;
    if (inked) {
      all.from = std::min(all.from, spans_[at].from);
      all.to = std::max(all.to, spans_[at].to);
    }
  }
  if (all.Empty())
    return {};
#if ZOLVO_WIDE_VECTORS
  if (wide_)
    DownWide(reached, zeros_.data(), taps_.data(), reach_, all.from, all.to, out);
  else
#endif
    DownNarrow(reached, zeros_.data(), taps_.data(), reach_, all.from, all.to, out);
  return all;
}

} // namespace zolvo
