#include "formats/trace.h"

#include <potracelib.h>

#include <memory>
#include <vector>

#include "formats/decimal.h"

namespace zolvo {
namespace {

constexpr int kWordBits = static_cast<int>(8 * sizeof(potrace_word));

void AppendNumber(std::string &out, double v) {
  out += ' ';
  out += FixedDecimal(v, 3);
}

void AppendPoint(std::string &out, const potrace_dpoint_t &p) {
  AppendNumber(out, p.x);
  AppendNumber(out, p.y);
}

} // namespace

std::string TraceCanvasInk(const Canvas &canvas) {
  // Potrace's scanline j is image row j here, so its coordinates are image
  // coordinates as they stand.
  const int wordsPerLine = (kCanvasSize + kWordBits - 1) / kWordBits;
  std::vector<potrace_word> words(static_cast<size_t>(wordsPerLine) * kCanvasSize, 0);
  bool any = false;
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int column = 0; column < kCanvasSize / 8; ++column) {
      const uint8_t byte = CanvasByte(canvas, column, y);
      if (byte == 0)
        continue;
      any = true;
      const int x = column * 8;
      potrace_word &word = words[static_cast<size_t>((y - 1) * wordsPerLine + x / kWordBits)];
      word |= static_cast<potrace_word>(byte) << (kWordBits - 8 - x % kWordBits);
    }
  if (!any)
    return "";
  potrace_bitmap_t bitmap{kCanvasSize, kCanvasSize, wordsPerLine, words.data()};
  std::unique_ptr<potrace_param_t, void (*)(potrace_param_t *)> param(potrace_param_default(),
                                                                      potrace_param_free);
  if (!param)
    return "";
  param->turdsize = 0; // keep single pixels
  param->alphamax = 0; // corners only: the outline follows the pixels, as the image shows them
  std::unique_ptr<potrace_state_t, void (*)(potrace_state_t *)> state(potrace_trace(param.get(), &bitmap),
                                                                      potrace_state_free);
  if (!state || state->status != POTRACE_STATUS_OK)
    return "";
  std::string out;
  for (const potrace_path_t *path = state->plist; path; path = path->next) {
    const potrace_curve_t &curve = path->curve;
    if (curve.n == 0)
      continue;
    out += out.empty() ? "M" : " M";
    AppendPoint(out, curve.c[curve.n - 1][2]);
    for (int i = 0; i < curve.n; ++i) {
      if (curve.tag[i] == POTRACE_CORNER) {
        out += " L";
        AppendPoint(out, curve.c[i][1]);
        AppendPoint(out, curve.c[i][2]);
      } else {
        out += " C";
        AppendPoint(out, curve.c[i][0]);
        AppendPoint(out, curve.c[i][1]);
        AppendPoint(out, curve.c[i][2]);
      }
    }
    out += " Z";
  }
  return out;
}

} // namespace zolvo
