#include "dataset/labels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "canvas/portable_math.h"
#include "engine/random.h"

namespace zolvo {
namespace {

using nlohmann::ordered_json;

long Whole(double v) { return std::lround(v); }

ordered_json WholePoints(const std::vector<ImagePoint> &polygon) {
  ordered_json points = ordered_json::array();
  for (const ImagePoint &p : polygon)
    points.push_back({Whole(p.x), Whole(p.y)});
  return points;
}

double Hundredths(double v) {
  const double r = std::round(v * 100) / 100;
  return r == 0 ? 0 : r;
}

// Points evenly spaced along a polyline, its ends among them.
std::vector<ImagePoint> Resample(const std::vector<ImagePoint> &line, int count) {
  std::vector<double> at{0};
  for (size_t i = 1; i < line.size(); ++i)
    at.push_back(at.back() + PortableHypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y));
  std::vector<ImagePoint> out;
  size_t segment = 1;
  for (int k = 0; k < count; ++k) {
    const double want = count == 1 ? 0 : at.back() * k / (count - 1);
    while (segment + 1 < line.size() && at[segment] < want)
      ++segment;
    if (line.size() == 1) {
      out.push_back(line[0]);
      continue;
    }
    const double span = at[segment] - at[segment - 1];
    const double t = span > 0 ? std::clamp((want - at[segment - 1]) / span, 0.0, 1.0) : 0.0;
    const ImagePoint a = line[segment - 1], b = line[segment];
    out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
  }
  return out;
}

std::string Text(const TextRegion &region) { return region.legible ? region.text : kIllegibleText; }

std::string Dump(const ordered_json &j) {
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace

std::optional<DatasetFormat> DatasetFormatNamed(std::string_view name) {
  for (size_t i = 0; i < kDatasetFormatNames.size(); ++i)
    if (name == kDatasetFormatNames[i])
      return static_cast<DatasetFormat>(i);
  return std::nullopt;
}

std::vector<ImagePoint> ResamplePolygon(const std::vector<ImagePoint> &polygon, int perEdge) {
  if (polygon.size() < 4 || polygon.size() % 2 != 0)
    return polygon;
  const size_t half = polygon.size() / 2;
  const std::vector<ImagePoint> top(polygon.begin(), polygon.begin() + static_cast<std::ptrdiff_t>(half));
  const std::vector<ImagePoint> bottom(polygon.begin() + static_cast<std::ptrdiff_t>(half), polygon.end());
  std::vector<ImagePoint> out = Resample(top, perEdge);
  const std::vector<ImagePoint> b = Resample(bottom, perEdge);
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

std::string PaddleDetLine(const LabeledImage &image) {
  ordered_json regions = ordered_json::array();
  for (const TextRegion &r : image.regions)
    regions.push_back({{"transcription", Text(r)}, {"points", WholePoints(r.polygon)}});
  return image.path + "\t" + Dump(regions) + "\n";
}

std::string PaddleRecLine(const std::string &cropPath, const std::string &text) {
  return cropPath + "\t" + text + "\n";
}

std::string TotalTextAnnotation(const LabeledImage &image) {
  std::string out;
  for (const TextRegion &r : image.regions) {
    std::string xs, ys;
    for (const ImagePoint &p : r.polygon) {
      xs += (xs.empty() ? "" : " ") + std::to_string(Whole(p.x));
      ys += (ys.empty() ? "" : " ") + std::to_string(Whole(p.y));
    }
    // The transcription in single quotes, a quote or backslash escaped.
    std::string text;
    for (char c : r.legible ? r.text : std::string("#")) {
      if (c == '\'' || c == '\\')
        text += '\\';
      text += c;
    }
    const char *orientation = !r.legible ? "#" : r.curved ? "c" : "h";
    out += "x: [[" + xs + "]], y: [[" + ys + "]], ornt: [u'" + orientation + "'], transcriptions: [u'" +
           text + "']\n";
  }
  return out;
}

std::string Ctw1500Annotation(const LabeledImage &image) {
  std::string out;
  for (const TextRegion &r : image.regions) {
    const std::vector<ImagePoint> points = ResamplePolygon(r.polygon, 7);
    std::string line;
    for (const ImagePoint &p : points)
      line += std::to_string(Whole(p.x)) + "," + std::to_string(Whole(p.y)) + ",";
    out += line + "####" + Text(r) + "\n";
  }
  return out;
}

namespace {
ordered_json CocoInfo() { return {{"description", "zolvo seals"}, {"version", "1.0"}}; }
ordered_json CocoCategories() {
  return ordered_json::array({{{"id", 1}, {"name", "text"}, {"supercategory", "text"}}});
}
} // namespace

CocoDocumentFrame CocoFrame() {
  // The document with its two arrays empty, cut where their entries go.
  ordered_json doc;
  doc["info"] = CocoInfo();
  doc["images"] = ordered_json::array();
  doc["annotations"] = ordered_json::array();
  doc["categories"] = CocoCategories();
  const std::string whole = Dump(doc) + "\n";
  const std::string images = "\"images\":[", annotations = "\"annotations\":[";
  const size_t a = whole.find(images) + images.size();
  const size_t b = whole.find(annotations, a) + annotations.size();
  return {whole.substr(0, a), whole.substr(a, b - a), whole.substr(b)};
}

std::string CocoImageEntry(const LabeledImage &image, long id) {
  return Dump({{"id", id}, {"file_name", image.path}, {"width", image.width}, {"height", image.height}});
}

std::string CocoAnnotationEntries(const LabeledImage &image, long id, long &annotation) {
  std::string out;
  for (const TextRegion &r : image.regions) {
    ordered_json segmentation = ordered_json::array();
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300, area = 0;
    for (size_t k = 0; k < r.polygon.size(); ++k) {
      const ImagePoint p = r.polygon[k], q = r.polygon[(k + 1) % r.polygon.size()];
      segmentation.push_back(Hundredths(p.x));
      segmentation.push_back(Hundredths(p.y));
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
      area += p.x * q.y - q.x * p.y;
    }
    if (r.polygon.empty())
      left = top = right = bottom = 0;
    if (!out.empty())
      out += ',';
    out += Dump(
        {{"id", ++annotation},
         {"image_id", id},
         {"category_id", 1},
         {"segmentation", ordered_json::array({segmentation})},
         {"bbox", {Hundredths(left), Hundredths(top), Hundredths(right - left), Hundredths(bottom - top)}},
         {"area", Hundredths(std::fabs(area) / 2)},
         {"iscrowd", r.legible ? 0 : 1},
         {"text", r.text},
         {"legible", r.legible},
         {"ink_survival", Hundredths(r.inkSurvival)}});
  }
  return out;
}

std::string CocoDocument(const std::vector<LabeledImage> &images) {
  const CocoDocumentFrame frame = CocoFrame();
  std::string entries, annotations;
  long annotation = 0;
  for (size_t i = 0; i < images.size(); ++i) {
    const long id = static_cast<long>(i) + 1;
    entries += (i ? "," : "") + CocoImageEntry(images[i], id);
    const std::string more = CocoAnnotationEntries(images[i], id, annotation);
    if (!more.empty())
      annotations += (annotations.empty() ? "" : ",") + more;
  }
  return frame.head + entries + frame.middle + annotations + frame.tail;
}

std::string ImageStem(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

IcdarDocumentFrame Icdar2023Frame() { return {"{", "}\n"}; }

std::string Icdar2023Entry(const LabeledImage &image) {
  ordered_json regions = ordered_json::array();
  for (const TextRegion &r : image.regions)
    regions.push_back({{"points", WholePoints(r.polygon)}, {"transcription", Text(r)}});
  // The key and its value as a one-key object shows them, less its braces.
  ordered_json one = ordered_json::object();
  one[Icdar2023Key(image.path)] = regions;
  const std::string whole = Dump(one);
  return whole.substr(1, whole.size() - 2);
}

std::string Icdar2023Document(const std::vector<LabeledImage> &images) {
  const IcdarDocumentFrame frame = Icdar2023Frame();
  std::string entries;
  for (size_t i = 0; i < images.size(); ++i)
    entries += (i ? "," : "") + Icdar2023Entry(images[i]);
  return frame.head + entries + frame.tail;
}

std::string Icdar2023Key(const std::string &path) { return "gt_" + ImageStem(path); }

std::string LabelNameFault(std::string_view name) {
  for (char c : name) {
    if (c == '\t')
      return "it holds a TAB, which separates a label line's fields";
    if (c == '\n' || c == '\r')
      return "it holds a line end, which ends a label line";
  }
  return "";
}

std::string MergeLabelLines(std::string_view existing, std::string_view added) {
  std::string out;
  std::set<std::string, std::less<>> keys;
  auto take = [&](std::string_view text, bool onlyNew) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos)
        end = text.size();
      const std::string_view line = text.substr(start, end - start);
      start = end + 1;
      if (line.empty())
        continue;
      const std::string key(line.substr(0, line.find('\t')));
      if (onlyNew && keys.count(key))
        continue;
      keys.insert(key);
      out.append(line);
      out += '\n';
    }
  };
  take(existing, false);
  take(added, true);
  return out;
}

bool MergeCocoDocuments(const std::string &existing, const std::string &added, std::string &merged,
                        std::string &error) {
  ordered_json old = ordered_json::parse(existing, nullptr, false);
  const ordered_json add = ordered_json::parse(added, nullptr, false);
  if (old.is_discarded() || !old.is_object() || !old.contains("images") || !old["images"].is_array() ||
      !old.contains("annotations") || !old["annotations"].is_array()) {
    error = "it is not a COCO document of images and annotations";
    return false;
  }
  std::set<std::string> names;
  long imageId = 0, annotationId = 0;
  for (const auto &image : old["images"]) {
    if (image.contains("file_name") && image["file_name"].is_string())
      names.insert(image["file_name"].get<std::string>());
    if (image.contains("id") && image["id"].is_number_integer())
      imageId = std::max(imageId, image["id"].get<long>());
  }
  for (const auto &a : old["annotations"])
    if (a.contains("id") && a["id"].is_number_integer())
      annotationId = std::max(annotationId, a["id"].get<long>());
  // The added annotations by their image, in their order, so that each
  // image finds its own without a walk over all of them.
  std::map<std::string, std::vector<const ordered_json *>> byImage;
  for (const auto &a : add["annotations"])
    byImage[a["image_id"].dump()].push_back(&a);
  for (const auto &image : add["images"]) {
    const std::string name = image["file_name"].get<std::string>();
    if (names.count(name))
      continue;
    names.insert(name);
    ordered_json copy = image;
    copy["id"] = ++imageId;
    old["images"].push_back(copy);
    if (const auto own = byImage.find(image["id"].dump()); own != byImage.end())
      for (const ordered_json *a : own->second) {
        ordered_json c = *a;
        c["id"] = ++annotationId;
        c["image_id"] = imageId;
        old["annotations"].push_back(std::move(c));
      }
  }
  merged = Dump(old) + "\n";
  return true;
}

bool MergeIcdarDocuments(const std::string &existing, const std::string &added, std::string &merged,
                         std::string &error) {
  ordered_json old = ordered_json::parse(existing, nullptr, false);
  const ordered_json add = ordered_json::parse(added, nullptr, false);
  if (old.is_discarded() || !old.is_object()) {
    error = "it is not a JSON object of images";
    return false;
  }
  for (const auto &[key, value] : add.items())
    if (!old.contains(key))
      old[key] = value;
  merged = Dump(old) + "\n";
  return true;
}

bool InTrainingSplit(uint64_t seed, uint64_t index, double ratio) {
  return UnitFromBits(HashBits(seed ^ 0x73706C6974u, index)) < ratio; // "split"
}

} // namespace zolvo
