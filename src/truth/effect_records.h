// The classic effects as the ground truth records them: one entry an
// effect run, the lines it walked with their ends in the image's own
// coordinates.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "truth/effect_record.h"

namespace zolvo {

// `point` gives the two coordinates of a canvas pixel's centre in the
// image the record describes.
nlohmann::ordered_json EffectRecords(const std::vector<EffectRecord> &effects,
                                     const std::function<nlohmann::ordered_json(int x, int y)> &point);

} // namespace zolvo
