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
  const double motion = values[P::MotionBlur];
  if (motion >= 2) {
    const double a = DegreesToRadians(values[P::MotionAngle]);
    MotionBlurBytes(page.pixels, w, h, 3, motion, PortableCos(a), PortableSin(a));
  }
  BlurBytes(page.pixels, w, h, 3, values[P::Blur]);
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
  // The tone curve is the scanner's: on the page as captured, before it
  // is scaled back.
  const double resample = values[P::Resample];
  const int sw = resample < 1 ? std::max(1, static_cast<int>(std::round(w * resample))) : w;
  const int sh = resample < 1 ? std::max(1, static_cast<int>(std::round(h * resample))) : h;
  if (sw < w || sh < h) {
    // Shrunk and toned, then grown back into the page with the sensor's
    // noise added row by row.
    const std::vector<uint8_t> small =
        ShrinkAreaBytes(page.pixels, w, h, 3, sw, sh, curve > 0 ? &tables : nullptr);
    Noise noise = MakeNoise(w, values[P::Noise], Key(seed, kNoiseRows));
    GrowBilinearBytes(small, sw, sh, 3, w, h, page.pixels, &noise);
  } else {
    if (curve > 0)
      ApplyToneTables(page.pixels, tables);
    AddNoiseBytes(page.pixels, w, h, values[P::Noise], Key(seed, kNoiseRows));
  }
  const double recompression = values[P::JpegRecompression];
#ifdef ZOLVO_HAVE_JPEG
  if (recompression > 0) {
    const int quality = 95 - static_cast<int>(std::round(80 * recompression));
    std::vector<uint8_t> jpeg;
    RgbImage decoded;
    if (!EncodeJpeg(page, quality, jpeg, error) || !DecodeJpeg(jpeg, decoded, error))
      return false;
    page = std::move(decoded);
  }
#else
  // Without a JPEG library (the page) there is nothing to re-compress with.
  if (recompression > 0)
    error = "JPEG re-compression is not built in";
#endif
  return true;
}

} // namespace zolvo
