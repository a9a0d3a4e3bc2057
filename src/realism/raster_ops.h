// The pixel work behind realistic ink: smooth noise and blurs over rows of
// floats. Every loop runs in a fixed order, so the results are the same
// bits everywhere.
#pragma once

#include <cstdint>
#include <vector>

namespace zolvo {

// Smooth random values in [0, 1): a lattice of draws every `cell` pixels,
// blended with a smooth step between lattice points.
struct ValueNoise {
  double cell = 1;
  int columns = 0, rows = 0, width = 0;
  std::vector<float> lattice;
  // Each lattice row blended across at every pixel column: a row of the
  // image is then a blend of two of these.
  std::vector<float> across;
};
ValueNoise MakeValueNoise(int width, int height, double cell, uint64_t key);
// One row of samples at y for x = 0..width - 1 (pixel centres); width is at
// most the width the noise was made for.
void NoiseRow(const ValueNoise &noise, int y, int width, float *out);
// The same for the columns from .. to - 1 alone (out[x] for each).
void NoiseSpan(const ValueNoise &noise, int y, int from, int to, float *out);

// The same noise made a row at a time, for rows asked for from the top
// down: only the two lattice rows that the current row lies between are
// kept, each blended across only over the columns asked for so far. Its
// samples are those of MakeValueNoise's.
struct NoiseRows {
  struct Lattice {
    int row = -1;
    std::vector<float> draws;  // the lattice row's
    std::vector<float> across; // blended across, good over from .. to - 1
    int from = 0, to = 0;
  };
  double cell = 1;
  int columns = 0, rows = 0, width = 0;
  uint64_t key = 0;
  std::vector<int> cells;   // the lattice column left of each pixel column
  std::vector<float> blend; // and the smooth step from it to the next
  Lattice top, bottom;
  bool wide = false; // blended in the wide vectors' loops
};
NoiseRows MakeNoiseRows(int width, int height, double cell, uint64_t key);
// One row of the noise: At(x) is NoiseSpan's sample at x.
struct NoiseLine {
  const float *top = nullptr, *bottom = nullptr;
  float ty = 0;
  float At(int x) const { return top[x] + (bottom[x] - top[x]) * ty; }
};
// Row y for the columns from .. to - 1 (and those asked for before in the
// same lattice rows), y never less than the row asked for before; good
// until the next call.
NoiseLine NoiseRowsLine(NoiseRows &noise, int y, int from, int to);

// The hot loops are built twice on x86: for SSE2, which every such
// processor has, and for AVX2, run where the processor has it. The same
// arithmetic in the same order on each element either way (no fused
// multiply-adds, no sums across lanes), so the same bits.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZOLVO_WIDE_VECTORS 1
#define ZOLVO_WIDE [[gnu::target("avx2")]]
#else
#define ZOLVO_WIDE_VECTORS 0
#endif
// Whether the loops for wide vectors run: where the processor has them,
// unless turned off (a test compares the two).
bool WideVectors();
void AllowWideVectors(bool allow);

// op(x) for x = from .. to - 1 in order, in the wide vectors' build where
// `wide` says. op is taken by value: a copy on the stack, which stores
// through the row pointers it holds cannot change.
template <class Op> void ColumnsNarrow(Op op, int from, int to) {
  for (int x = from; x < to; ++x)
    op(x);
}
#if ZOLVO_WIDE_VECTORS
template <class Op> ZOLVO_WIDE void ColumnsWide(Op op, int from, int to) {
  for (int x = from; x < to; ++x)
    op(x);
}
#endif
template <class Op> void ForColumns(bool wide, int from, int to, const Op &op) {
#if ZOLVO_WIDE_VECTORS
  if (wide) {
    ColumnsWide(op, from, to);
    return;
  }
#endif
  (void)wide;
  ColumnsNarrow(op, from, to);
}

// Columns from .. to - 1 of a row; empty when from >= to.
struct Span {
  int from = 0, to = 0;
  bool Empty() const { return from >= to; }
};

// The weights of a Gaussian-like blur of standard deviation sigma, the
// centre's first and then those 1, 2, ... pixels out on either side: three
// boxes as wide as the variance allows and three-tap passes for the rest,
// made into one kernel, its negligible tails cut. {1} for sigma 0.
std::vector<float> BlurTaps(double sigma);

// A blur of a plane whose rows are made one at a time from the top: each
// row pushed is blurred across at once and kept while the rows below may
// still need it; a row is blurred down once the rows it reaches have been
// pushed. Outside the plane is 0.
class RowBlur {
public:
  RowBlur(int width, int height, std::vector<float> taps);
  int Reach() const { return reach_; }
  int Pushed() const { return pushed_; }
  // The next row of the plane: values[x] for x in span, 0 elsewhere.
  void Push(const float *values, Span span);
  // Row y blurred, every row down to y + Reach() (or the last) pushed and
  // none below it: out[x] for x in the span given back, out untouched
  // elsewhere (where the blur is 0).
  Span Row(int y, float *out) const;

private:
  static constexpr int kMostReach = 32; // rows the blur reaches kept on the stack
  int width_, height_, reach_, pushed_ = 0;
  std::vector<float> taps_;
  std::vector<float> line_;  // a row with `reach` zeros each side
  std::vector<float> rows_;  // 2 reach + 1 rows blurred across, 0 outside their spans
  std::vector<float> zeros_; // a row outside the plane
  std::vector<Span> spans_;
  bool wide_;
};

// Both comparisons made whatever v is, so that a loop of them keeps to
// vector registers (the same values as v < 0 ? 0 : (v > 1 ? 1 : v)).
inline float Clamp01(float v) {
  const float below = v > 1 ? 1 : v;
  return below < 0 ? 0 : below;
}
// A smooth step from low to high, with 1 / (high - low) given: no division
// for each pixel.
inline float SmoothStepBy(float low, float inverse, float v) {
  const float t = Clamp01((v - low) * inverse);
  return t * t * (3 - 2 * t);
}

} // namespace zolvo
