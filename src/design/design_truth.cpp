#include "design/design_truth.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "truth/ground_truth.h"

namespace zolvo {

namespace {

using Json = nlohmann::ordered_json;

const char *const kShapes[] = {"circle", "ellipse", "rectangle", "triangle"};

std::string Text8(const std::u32string &text) {
  std::string s;
  for (char32_t c : text)
    s += Utf8(c);
  return s;
}

Json Points(const std::vector<DesignPoint> &polygon, bool whole) {
  Json out = Json::array();
  for (const DesignPoint &p : polygon) {
    if (whole)
      out.push_back({std::lround(p.x), std::lround(p.y)});
    else
      out.push_back({std::round(p.x * 100) / 100, std::round(p.y * 100) / 100});
  }
  return out;
}

std::vector<DesignPoint> PolygonOf(const DesignSpec &spec, const DesignResult &result, size_t i, int points) {
  return points > 0 ? RegionPolygon(spec, result, i, points) : result.regions[i].polygon;
}

} // namespace

std::string DesignTruthJson(const DesignSpec &spec, const DesignResult &result, const std::string &imageFile,
                            int polygonPoints, long inkPixels) {
  Json doc = Json::object();
  doc["format"] = "zolvo-design-ground-truth/1";
  Json image = Json::object();
  if (!imageFile.empty())
    image["file"] = imageFile;
  image["width"] = result.width;
  image["height"] = result.height;
  image["centre"] = {std::round(result.centre.x * 100) / 100, std::round(result.centre.y * 100) / 100};
  image["pixels_per_mm"] = spec.pixelsPerMm;
  doc["image"] = image;
  doc["shape"] = {{"kind", kShapes[static_cast<int>(spec.shape.kind)]},
                  {"width_mm", spec.shape.width},
                  {"height_mm", spec.shape.height}};
  Json lines = Json::array();
  for (size_t i = 0; i < result.regions.size(); ++i) {
    const DesignRegion &r = result.regions[i];
    Json line = Json::object();
    line["text"] = Text8(r.text);
    line["transcription"] = Text8(r.shown);
    line["place"] = r.kind;
    line["number"] = r.number;
    line["polygon"] = Points(PolygonOf(spec, result, i, polygonPoints), false);
    Json glyphs = Json::array();
    for (size_t q = 0; q < r.quads.size(); ++q) {
      Json quad = Json::array();
      for (const DesignPoint &p : r.quads[q])
        quad.push_back({std::round(p.x * 100) / 100, std::round(p.y * 100) / 100});
      glyphs.push_back({{"character", Utf8(r.characters[q])}, {"quad", quad}});
    }
    line["glyphs"] = glyphs;
    lines.push_back(line);
  }
  doc["lines"] = lines;
  doc["ink_pixels"] = inkPixels;
  return doc.dump(2) + "\n";
}

std::string DesignLabelLine(const DesignSpec &spec, const DesignResult &result, const std::string &imagePath,
                            int polygonPoints) {
  Json regions = Json::array();
  for (size_t i = 0; i < result.regions.size(); ++i)
    regions.push_back({{"transcription", Text8(result.regions[i].shown)},
                       {"points", Points(PolygonOf(spec, result, i, polygonPoints), true)}});
  return imagePath + "\t" + regions.dump(-1, ' ', false) + "\n";
}

} // namespace zolvo
