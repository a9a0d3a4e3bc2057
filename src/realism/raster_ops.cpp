#include "realism/raster_ops.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"

namespace zolvo {
namespace {

inline float Smooth(float t) { return t * t * (3 - 2 * t); }

// One pass of the three-tap kernel [w, 1 - 2w, w] along the rows, edges
// repeated.
void ThreeTapRows(std::vector<float> &plane, int width, int height, int channels, float w) {
  const float centre = 1 - 2 * w;
  const size_t rowFloats = static_cast<size_t>(width) * channels;
  std::vector<float> line(rowFloats + 2 * static_cast<size_t>(channels));
  for (int y = 0; y < height; ++y) {
    float *row = plane.data() + y * rowFloats;
    // The row with one repeated pixel at each end.
    std::copy(row, row + channels, line.begin());
    std::copy(row, row + rowFloats, line.begin() + channels);
    std::copy(row + rowFloats - channels, row + rowFloats, line.begin() + channels + rowFloats);
    const float *l = line.data() + channels;
    for (size_t i = 0; i < rowFloats; ++i)
      row[i] = w * (l[i - channels] + l[i + channels]) + centre * l[i];
  }
}

// The same down the columns, a row at a time.
void ThreeTapColumns(std::vector<float> &plane, int width, int height, int channels, float w) {
  const float centre = 1 - 2 * w;
  const size_t rowFloats = static_cast<size_t>(width) * channels;
  std::vector<float> previous(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(rowFloats));
  std::vector<float> current(rowFloats);
  for (int y = 0; y < height; ++y) {
    float *row = plane.data() + y * rowFloats;
    std::copy(row, row + rowFloats, current.begin());
    const float *next = y + 1 < height ? row + rowFloats : current.data();
    for (size_t i = 0; i < rowFloats; ++i)
      row[i] = w * (previous[i] + next[i]) + centre * current[i];
    previous.swap(current);
  }
}

// One pass of a box of 2r + 1 samples along the rows, edges repeated.
void BoxRows(std::vector<float> &plane, int width, int height, int channels, int r) {
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  const size_t rowFloats = static_cast<size_t>(width) * channels;
  std::vector<float> line(rowFloats);
  for (int y = 0; y < height; ++y) {
    float *row = plane.data() + y * rowFloats;
    std::copy(row, row + rowFloats, line.begin());
    for (int c = 0; c < channels; ++c) {
      auto at = [&](int i) { return line[static_cast<size_t>(std::clamp(i, 0, width - 1)) * channels + c]; };
      // The window's sum, recomputed every 64 samples so that rounding
      // cannot wander.
      float sum = 0;
      for (int i = 0; i < width; ++i) {
        if (i % 64 == 0) {
          sum = 0;
          for (int j = i - r; j <= i + r; ++j)
            sum += at(j);
        } else {
          sum += at(i + r) - at(i - r - 1);
        }
        row[static_cast<size_t>(i) * channels + c] = sum * scale;
      }
    }
  }
}

// The same down the columns, with a running sum for each column.
void BoxColumns(std::vector<float> &plane, int width, int height, int channels, int r) {
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  const size_t rowFloats = static_cast<size_t>(width) * channels;
  const std::vector<float> source = plane;
  auto row = [&](int y) {
    return source.data() + static_cast<size_t>(std::clamp(y, 0, height - 1)) * rowFloats;
  };
  std::vector<float> sum(rowFloats);
  for (int y = 0; y < height; ++y) {
    if (y % 64 == 0) {
      std::fill(sum.begin(), sum.end(), 0.0f);
      for (int j = y - r; j <= y + r; ++j) {
        const float *add = row(j);
        for (size_t i = 0; i < rowFloats; ++i)
          sum[i] += add[i];
      }
    } else {
      const float *add = row(y + r), *drop = row(y - r - 1);
      for (size_t i = 0; i < rowFloats; ++i)
        sum[i] += add[i] - drop[i];
    }
    float *out = plane.data() + y * rowFloats;
    for (size_t i = 0; i < rowFloats; ++i)
      out[i] = sum[i] * scale;
  }
}

} // namespace

ValueNoise MakeValueNoise(int width, int height, double cell, uint64_t key) {
  ValueNoise noise;
  noise.cell = cell < 1 ? 1 : cell;
  noise.columns = static_cast<int>(std::floor(width / noise.cell)) + 3;
  noise.rows = static_cast<int>(std::floor(height / noise.cell)) + 3;
  noise.lattice.resize(static_cast<size_t>(noise.columns) * noise.rows);
  // A hash for each lattice row, one mixing for each point of it.
  for (int j = 0; j < noise.rows; ++j) {
    const uint64_t rowKey = HashBits(key, static_cast<uint64_t>(j));
    for (int i = 0; i < noise.columns; ++i)
      noise.lattice[static_cast<size_t>(j) * noise.columns + i] = static_cast<float>(
          UnitFromBits(MixBits(rowKey + 0x9E3779B97F4A7C15u * (static_cast<uint64_t>(i) + 1))));
  }
  noise.width = std::max(width, 0);
  noise.across.resize(static_cast<size_t>(noise.rows) * noise.width);
  // Where each column falls between lattice points, then the lattice rows
  // blended across one after another.
  std::vector<int> cells(static_cast<size_t>(noise.width));
  std::vector<float> blend(cells.size());
  for (int x = 0; x < noise.width; ++x) {
    const double fx = (x + 0.5) / noise.cell;
    const int i = std::clamp(static_cast<int>(fx), 0, noise.columns - 2);
    cells[static_cast<size_t>(x)] = i;
    blend[static_cast<size_t>(x)] = Smooth(Clamp01(static_cast<float>(fx - i)));
  }
  for (int j = 0; j < noise.rows; ++j) {
    const float *row = noise.lattice.data() + static_cast<size_t>(j) * noise.columns;
    float *out = noise.across.data() + static_cast<size_t>(j) * noise.width;
    for (size_t x = 0; x < cells.size(); ++x) {
      const int i = cells[x];
      out[x] = row[i] + (row[i + 1] - row[i]) * blend[x];
    }
  }
  return noise;
}

void NoiseRow(const ValueNoise &noise, int y, int width, float *out) {
  const double fy = (y + 0.5) / noise.cell;
  const int j = std::clamp(static_cast<int>(std::floor(fy)), 0, noise.rows - 2);
  const float ty = Smooth(Clamp01(static_cast<float>(fy - j)));
  const float *top = noise.across.data() + static_cast<size_t>(j) * noise.width;
  const float *bottom = top + noise.width;
  const int n = std::min(width, noise.width);
  for (int x = 0; x < n; ++x)
    out[x] = top[x] + (bottom[x] - top[x]) * ty;
}

void NoiseSpan(const ValueNoise &noise, int y, int from, int to, float *out) {
  const double fy = (y + 0.5) / noise.cell;
  const int j = std::clamp(static_cast<int>(std::floor(fy)), 0, noise.rows - 2);
  const float ty = Smooth(Clamp01(static_cast<float>(fy - j)));
  const float *top = noise.across.data() + static_cast<size_t>(j) * noise.width;
  const float *bottom = top + noise.width;
  const int end = std::min(to, noise.width);
  for (int x = std::max(from, 0); x < end; ++x)
    out[x] = top[x] + (bottom[x] - top[x]) * ty;
}

void BlurPlane(std::vector<float> &plane, int width, int height, int channels, double sigma) {
  if (!(sigma > 0) || width <= 0 || height <= 0)
    return;
  double variance = sigma * sigma;
  // Wide blurs: three boxes as wide as the variance allows (a box of
  // 2r + 1 samples adds r (r + 1) / 3), the rest in three-tap passes.
  int r = 0;
  while (3.0 * (r + 1) * (r + 2) / 3.0 <= variance && r < 64)
    ++r;
  if (r > 0) {
    for (int pass = 0; pass < 3; ++pass) {
      BoxRows(plane, width, height, channels, r);
      BoxColumns(plane, width, height, channels, r);
    }
    variance -= 3.0 * r * (r + 1) / 3.0;
  }
  if (variance <= 1e-6)
    return;
  // A three-tap pass adds 2w, w at most 1/4.
  const int passes = static_cast<int>(std::ceil(variance / 0.5));
  const float w = static_cast<float>(variance / (2.0 * passes));
  for (int pass = 0; pass < passes; ++pass) {
    ThreeTapRows(plane, width, height, channels, w);
    ThreeTapColumns(plane, width, height, channels, w);
  }
}

} // namespace zolvo
