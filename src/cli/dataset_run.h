// A data set from the command line: --count seals, each its own seed and
// (with templates in its lines) its own texts, their images under
// DIR/images, their crops under DIR/crops, then the label files of each
// --format, last, so that no label names an image not yet there. The seals
// themselves are made by the caller's maker: the classic drawing or a
// designed seal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/environment.h"
#include "cli/modern_options.h"
#include "dataset/labels.h"
#include "dataset/page_text.h"
#include "formats/raster_image.h"

namespace zolvo {

// One seal of a data set as made: its PNG, its pixels and its text regions
// on them.
struct DatasetSeal {
  std::vector<uint8_t> image;
  int width = 0, height = 0;
  RgbImage photo;
  std::vector<TextRegion> regions;
};

// Makes one seal, on any thread, saying what it says through `said`: 0, or
// an exit code after a message.
using DatasetJob = std::function<int(const ModernEnvironment &said, DatasetSeal &made)>;
// Readies one seal, in the seals' order on the run's own thread (drawing
// its texts may read files and say things): `seal` is the options with the
// seal's seed, its image's name and (when newTexts) its own texts. 0 with
// the job that makes it, or an exit code after a message.
using DatasetMaker = std::function<int(const ModernOptions &seal, bool newTexts, DatasetJob &job)>;

// The data set options.dataset names, its seals made by --jobs workers
// (one for each core by default) and told in their order, so that the
// files and labels are those of one job; the exit code.
int RunDataset(const ModernOptions &options, const ModernEnvironment &env, uint32_t freshSeed,
               const DatasetMaker &make);

// Whether a data set's images are JPEG (.jpg) rather than PNG: as
// --dataset-image says, else JPEG for realistic seals (photographs, which
// JPEG encodes in a tenth of the time and a sixth of the bytes of even the
// fastest PNG) and PNG for flat ones (two colours, which PNG keeps exactly
// and small).
bool DatasetImagesAreJpeg(const SealSpec &spec);
// A data set's JPEG images and crops are photographs saved as cameras save
// them, the colour at half the resolution each way (4:2:0, a third less
// time and a fifth fewer bytes than whole), unless --jpeg-quality asks for
// this much or more.
inline constexpr int kDatasetFullChromaQuality = 95;

// The paper a realistic impression is laid on (--paper FILE): a PNG or
// JPEG, read whole. 0, or an exit code after a message.
int ReadPaperImage(const ModernOptions &options, const ModernEnvironment &env, RgbImage &paper);

// The page's printed text (--print-text FILE, in --print-font FILE or the
// bundled font of dataDir, at --print-size). 0, or an exit code after a
// message; nothing is read without --print-text.
int ReadPageText(const ModernOptions &options, const ModernEnvironment &env, PageText &text);

} // namespace zolvo
