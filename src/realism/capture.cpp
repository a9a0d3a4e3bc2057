#include "realism/realism.h"

#include <algorithm>
#include <cmath>

#include "canvas/portable_math.h"
#include "engine/random.h"
#include "formats/encode_jpeg.h"
#include "realism/capture_ops.h"
#include "realism/realism_internal.h"

namespace zolvo {
namespace {

using namespace realism_internal;
using P = RealismParam;

} // namespace

// ---- Capture ------------------------------------------------------------

bool CapturePage(RgbImage &page, const RealismValues &values, uint64_t seed, std::string &error) {
  const int w = page.width, h = page.height;
  if (w <= 0 || h <= 0)
    return true;
  // A camera's or scanner's order: the shake and the defocus before the
  // sensor samples the page, the tone curve, the noise and the JPEG at the
  // sensor's resolution, then scaled back to the page. The shake stays on
  // the page's pixels; the defocus, once sampled, in the sensor's.
  const double motion = values[P::MotionBlur];
  if (motion >= 2) {
    const double a = DegreesToRadians(values[P::MotionAngle]);
    MotionBlurBytes(page.pixels, w, h, 3, motion, PortableCos(a), PortableSin(a));
  }
  const double resample = values[P::Resample];
  const int sw = resample < 1 ? std::max(1, static_cast<int>(std::round(w * resample))) : w;
  const int sh = resample < 1 ? std::max(1, static_cast<int>(std::round(h * resample))) : h;
  const bool shrunk = sw < w || sh < h;
  RgbImage sensor;
  if (shrunk)
    sensor = RgbImage{sw, sh, ShrinkAreaBytes(page.pixels, w, h, 3, sw, sh)};
  RgbImage &taken = shrunk ? sensor : page;
  BlurBytes(taken.pixels, sw, sh, 3, values[P::Blur] * (shrunk ? resample : 1.0));
  const double curve = values[P::ToneCurve];
  ToneTables tables{};
  if (curve > 0) {
    // Black point raised, contrast steepened, mid-tones darkened, a colour
    // cast: a table for each channel.
    CounterRandom random{Key(seed, kToneCast), 0};
    const double black = 0.07 * curve, white = 1 - 0.04 * curve, gamma = 1 + 0.45 * curve;
    for (size_t c = 0; c < 3; ++c) {
      const double cast = 1 + NextBetween(random, -0.035, 0.035) * curve;
      for (size_t i = 0; i < 256; ++i) {
        const double v = std::clamp((static_cast<double>(i) / 255 - black) / (white - black), 0.0, 1.0);
        tables[c][i] = ToByte(Float(std::clamp(PortablePow(v, gamma) * cast, 0.0, 1.0) * 255));
      }
    }
  }
  Noise noise = MakeNoise(sw, values[P::Noise], Key(seed, kNoiseRows));
  if (curve > 0 || !noise.draws.empty())
    for (int y = 0; y < sh; ++y) {
      uint8_t *row = taken.pixels.data() + static_cast<size_t>(y) * sw * 3;
      if (curve > 0)
        ToneRow(row, static_cast<size_t>(sw), tables);
      AddNoiseRow(noise, row, y);
    }
  const double recompression = values[P::JpegRecompression];
#ifdef ZOLVO_HAVE_JPEG
  if (recompression > 0 &&
      !RecompressJpeg(taken, 95 - static_cast<int>(std::round(80 * recompression)), error))
    return false;
#else
  // Without a JPEG library (the page) there is nothing to re-compress with.
  if (recompression > 0)
    error = "JPEG re-compression is not built in";
#endif
  if (shrunk)
    GrowBilinearBytes(sensor.pixels, sw, sh, 3, w, h, page.pixels);
  return true;
}

} // namespace zolvo
