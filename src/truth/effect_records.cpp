/*
 * Writes the effect runs as a JSON array in the order given, leaving the choice of coordinates to
 * the caller's point function.
 */
#include "truth/effect_records.h"

namespace zolvo {

using nlohmann::ordered_json;

ordered_json EffectRecords(const std::vector<EffectRecord> &effects,
                           const std::function<ordered_json(int x, int y)> &point) {
  ordered_json out = ordered_json::array();
  for (const EffectRecord &e : effects) {
    ordered_json j;
    const bool smear = e.run.kind == EffectKind::Smear;
    j["kind"] = smear ? "smear" : "knock_out";
    j["pattern"] = e.run.pattern;
    j["lines"] = e.run.lineCount;
    // Only a smear records a tolerance.
    if (smear)
      j["tolerance"] = e.run.tolerance;
    j["seed"] = e.seed;
    ordered_json walked = ordered_json::array();
    for (const EffectLine &w : e.walked) {
      // Both ends go through point and are flattened into one array: x1, y1, x2, y2.
      const ordered_json a = point(w.x1, w.y1), b = point(w.x2, w.y2);
      walked.push_back({a[0], a[1], b[0], b[1]});
    }
    j["walked"] = walked;
    out.push_back(j);
  }
  return out;
}

} // namespace zolvo
