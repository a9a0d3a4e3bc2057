// Data-set labels read back by small readers that follow each format's own
// description (PaddleOCR's detection and recognition lines, Total-Text's
// annotations, CTW1500's 14-point lines, COCO instances, the ICDAR 2023
// seal JSON); polygons resampled; --append's merge keeps one record an
// image; refused names; the split; corpus files and templates, good and
// bad; recognition crops the right way round.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/corpus.h"
#include "dataset/crop.h"
#include "dataset/labels.h"
#include "dataset/realistic_seal.h"
#include "engine/compose.h"
#include "engine/effects.h"
#include "lettering/glyph_cells.h"
#include "support.h"

namespace zolvo {
namespace {

using nlohmann::json;

// Two images: one with a curved line (10 points) and a straight one, one
// with an illegible line.
std::vector<LabeledImage> Images() {
  // The quotes in this text make the JSON writers escape them. The flag after the polygon says
  // whether the line is legible and the last one whether it is curved; the tests below read both.
  TextRegion arc{"ACME TRADING \"LTD\"", {}, true, 0.97, true};
  // The top edge runs left to right: x is 100, 150, 200, 250, 300 and y is 132, 108, 100, 108,
  // 132, smallest in the middle because y grows downwards.
  for (int i = 0; i < 5; ++i)
    arc.polygon.push_back({100 + 50.0 * i, 100 + 8.0 * (i - 2) * (i - 2)});
  // The bottom edge goes back right to left, 40 lower, so the ten points form one closed outline,
  // clockwise as seen. Counting i upwards here would make the outline cross itself.
  for (int i = 4; i >= 0; --i)
    arc.polygon.push_back({100 + 50.0 * i, 140 + 8.0 * (i - 2) * (i - 2)});
  // A rectangle of 120 x 30 with text outside ASCII: its area, 3600, is checked exactly in the
  // COCO test.
  const TextRegion straight{"Москва", {{300, 300}, {420, 300}, {420, 330}, {300, 330}}, true, 1, false};
  // Illegible and curved at once, so a writer that looked at the curve first would give the wrong
  // orientation mark.
  const TextRegion worn{"LOST", {{10, 10}, {60, 10}, {60, 30}, {10, 30}}, false, 0.2, true};
  // The order matters to the tests below: they take region 0 of image 0 as the arc, and COCO
  // annotation 1 as the straight line.
  return {{"images/000001.png", 768, 768, {arc, straight}}, {"images/000002.png", 768, 768, {worn}}};
}

// Gives the lines without their ends. A final line end adds no empty entry, so the count can be
// compared directly with the number of regions.
std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Takes each line apart at its first TAB and parses the rest as JSON, so escaping is checked by
// reading the text back, not by comparing the written form.
TEST(DatasetLabels, PaddleOcrDetectionLines) {
  for (const LabeledImage &image : Images()) {
    const std::string line = PaddleDetLine(image);
    ASSERT_EQ(line.back(), '\n');
    // image path, TAB, a JSON list of {"transcription", "points"}.
    const size_t tab = line.find('\t');
    // This has to stop the test: with npos, tab + 1 wraps to 0 and the whole line, path included,
    // would go to the JSON parser.
    ASSERT_NE(tab, std::string::npos);
    EXPECT_EQ(line.substr(0, tab), image.path);
    const json regions = json::parse(line.substr(tab + 1));
    // Equal counts are asserted before the loop because it uses one index for both lists; the
    // points below are handled the same way.
    ASSERT_EQ(regions.size(), image.regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
      const TextRegion &r = image.regions[i];
      // An illegible region keeps its polygon but loses its text: "LOST" must come out as "###".
      EXPECT_EQ(regions[i]["transcription"], r.legible ? r.text : "###");
      ASSERT_EQ(regions[i]["points"].size(), r.polygon.size());
      for (size_t k = 0; k < r.polygon.size(); ++k) {
        EXPECT_EQ(regions[i]["points"][k][0], std::lround(r.polygon[k].x));
        EXPECT_EQ(regions[i]["points"][k][1], std::lround(r.polygon[k].y));
      }
    }
  }
  // A recognition line is plain text, not JSON: path, TAB, the text as it stands and a line end.
  EXPECT_EQ(PaddleRecLine("crops/000001_1.png", "ACME"), "crops/000001_1.png\tACME\n");
}

TEST(DatasetLabels, TotalTextAnnotations) {
  // Captures the x list, the y list, the orientation letter and the text. The last group takes
  // either a character that is neither a quote nor a backslash, or a backslash with the character
  // after it, so an escaped quote does not end the text early.
  const std::regex row(
      R"(x: \[\[([0-9 ]+)\]\], y: \[\[([0-9 ]+)\]\], ornt: \[u'([chm#])'\], transcriptions: \[u'((?:[^'\\]|\\.)*)'\])");
  for (const LabeledImage &image : Images()) {
    const std::vector<std::string> lines = SplitLines(TotalTextAnnotation(image));
    ASSERT_EQ(lines.size(), image.regions.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      std::smatch m;
      // regex_match needs the whole line to fit, so anything before or after the pattern fails. It
      // must hold before the groups are read.
      ASSERT_TRUE(std::regex_match(lines[i], m, row)) << lines[i];
      const TextRegion &r = image.regions[i];
      std::istringstream xs(m[1].str()), ys(m[2].str());
      for (const ImagePoint &p : r.polygon) {
        // Starting from 0 makes a short list show up: once the stream has run out the value stays
        // 0, and no point in the fixture has a coordinate of 0.
        long x = 0, y = 0;
        xs >> x;
        ys >> y;
        EXPECT_EQ(x, std::lround(p.x));
        EXPECT_EQ(y, std::lround(p.y));
      }
      // Legibility is asked first: the worn line is curved too, yet must give "#", not "c". The
      // arc gives "c" and the straight line "h".
      EXPECT_EQ(m[3].str(), !r.legible ? "#" : r.curved ? "c" : "h");
      EXPECT_EQ(m[4].str(), r.legible ? r.text : "#");
    }
  }
}

// Every polygon comes out with 14 points whatever it had before: the arc's 10 and the rectangles'
// 4 are both resampled to 7 along each edge.
TEST(DatasetLabels, Ctw1500FourteenPoints) {
  for (const LabeledImage &image : Images()) {
    const std::vector<std::string> lines = SplitLines(Ctw1500Annotation(image));
    ASSERT_EQ(lines.size(), image.regions.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // The mark is the comma after the last number and four hashes. An illegible line ends in
      // ",#######"; find takes the first match, so the remaining three hashes are its text.
      const size_t mark = lines[i].find(",####");
      ASSERT_NE(mark, std::string::npos);
      std::vector<long> numbers;
      std::istringstream in(lines[i].substr(0, mark));
      for (std::string n; std::getline(in, n, ',');)
        numbers.push_back(std::stol(n));
      // 14 points of x and y each. The indexes 0 and 12 below rely on this count.
      ASSERT_EQ(numbers.size(), 28u);
      const TextRegion &r = image.regions[i];
      // Skips the five characters of the mark; what follows up to the end of the line is the text.
      EXPECT_EQ(lines[i].substr(mark + 5), r.legible ? r.text : "###");
      // The first and last points of the top edge are the polygon's.
      EXPECT_EQ(numbers[0], std::lround(r.polygon.front().x));
      // Number 12 is the x of the seventh point, where the top edge ends. In the polygon that is
      // the last point of the first half: index 4 of the arc's 10 (x 300), index 1 of a
      // rectangle's 4 (x 420 for the straight line).
      EXPECT_EQ(numbers[12], std::lround(r.polygon[r.polygon.size() / 2 - 1].x));
    }
  }
  // Points 0 to 6 lie on the top edge and 7 to 13 on the bottom edge going back, so 6 and 7 are
  // both at the right end (x 300) and 13 is at the left end (x 100).
  const std::vector<ImagePoint> p = ResamplePolygon(Images()[0].regions[0].polygon, 7);
  ASSERT_EQ(p.size(), 14u);
  EXPECT_DOUBLE_EQ(p[6].x, 300);
  EXPECT_DOUBLE_EQ(p[7].x, 300);
  EXPECT_DOUBLE_EQ(p[13].x, 100);
}

TEST(DatasetLabels, CocoInstances) {
  const std::vector<LabeledImage> images = Images();
  const json doc = json::parse(CocoDocument(images));
  ASSERT_EQ(doc["images"].size(), 2u);
  ASSERT_EQ(doc["categories"][0]["id"], 1);
  // Image ids as the document gives them, so that each annotation can be shown to point at an
  // image that is there.
  std::map<long, std::string> files;
  for (const json &image : doc["images"]) {
    files[image["id"].get<long>()] = image["file_name"];
    EXPECT_EQ(image["width"], 768);
  }
  // Two lines on the first image and one on the second.
  ASSERT_EQ(doc["annotations"].size(), 3u);
  std::set<long> ids;
  for (const json &a : doc["annotations"]) {
    // insert reports false for an id seen before, so ids must be unique over the whole document,
    // not just within an image.
    EXPECT_TRUE(ids.insert(a["id"].get<long>()).second);
    EXPECT_TRUE(files.count(a["image_id"].get<long>()));
    EXPECT_EQ(a["category_id"], 1);
    // One flat list x0, y0, x1, y1 and so on, hence the even length and the steps of two below.
    const json &seg = a["segmentation"][0];
    ASSERT_EQ(seg.size() % 2, 0u);
    // The box is corner and size, not two corners, so its far sides are x + w and y + h.
    const double x = a["bbox"][0], y = a["bbox"][1], w = a["bbox"][2], h = a["bbox"][3];
    for (size_t k = 0; k < seg.size(); k += 2) {
      EXPECT_GE(seg[k].get<double>(), x);
      EXPECT_LE(seg[k].get<double>(), x + w);
      EXPECT_GE(seg[k + 1].get<double>(), y);
      EXPECT_LE(seg[k + 1].get<double>(), y + h);
    }
    EXPECT_GT(a["area"].get<double>(), 0);
    // An illegible line is still listed, but as a crowd region.
    EXPECT_EQ(a["iscrowd"], a["legible"].get<bool>() ? 0 : 1);
  }
  EXPECT_EQ(doc["annotations"][1]["text"], "Москва");
  // The polygon's own area, 3600 for the straight line, must be written without rounding error.
  EXPECT_EQ(doc["annotations"][1]["area"], 120 * 30);
}

// The reader follows the task page's description: one object, a key gt_ID
// an image, each a list of {"points": [[x, y], ...], "transcription"}, the
// points clockwise as the image is seen (y down).
TEST(DatasetLabels, Icdar2023Json) {
  const std::vector<LabeledImage> images = Images();
  const json doc = json::parse(Icdar2023Document(images));
  ASSERT_TRUE(doc.is_object());
  ASSERT_EQ(doc.size(), images.size());
  for (const LabeledImage &image : images) {
    // The key comes from the file name without folder and extension: images/000001.png gives
    // gt_000001.
    const std::string key = "gt_" + ImageStem(image.path);
    ASSERT_TRUE(doc.contains(key)) << key;
    const json &lines = doc[key];
    ASSERT_TRUE(lines.is_array());
    ASSERT_EQ(lines.size(), image.regions.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const json &line = lines[i];
      // Exactly the two keys read below; an additional one would fail.
      ASSERT_EQ(line.size(), 2u) << line;
      ASSERT_TRUE(line["transcription"].is_string());
      EXPECT_EQ(line["transcription"], image.regions[i].legible ? image.regions[i].text : "###");
      const json &points = line["points"];
      ASSERT_GE(points.size(), 4u);
      ASSERT_EQ(points.size(), image.regions[i].polygon.size());
      // Twice the signed area by the shoelace sum. With y down a clockwise outline gives a
      // positive value: the straight line's four terms are -36000, 12600, 39600 and -9000,
      // together 7200, twice 120 x 30.
      double area = 0;
      for (size_t k = 0; k < points.size(); ++k) {
        ASSERT_EQ(points[k].size(), 2u);
        // The remainder joins the last point to the first; without that edge the sum would not be
        // the area.
        const json &a = points[k], &b = points[(k + 1) % points.size()];
        area += a[0].get<double>() * b[1].get<double>() - b[0].get<double>() * a[1].get<double>();
      }
      EXPECT_GT(area, 0) << "not clockwise: " << points;
    }
  }
  // The arc keeps its ten points here; unlike the CTW1500 form, nothing is resampled.
  EXPECT_EQ(doc["gt_000001"][0]["points"].size(), 10u);
}

// The documents are written in pieces as their images come (an entry an
// image, a frame round them): put together, each is one compact JSON text
// as a JSON library writes it, whatever images hold no line.
TEST(DatasetLabels, DocumentsPiecedTogetherAreOneJsonText) {
  // The sets put images without lines first, last, between others and alone, and include no image
  // at all: the places where a separating comma could be missing or one too many.
  const std::vector<LabeledImage> two = Images();
  const LabeledImage blank{"images/000003.png", 768, 768, {}}, blank2{"images/000004.png", 96, 96, {}};
  const std::vector<std::vector<LabeledImage>> sets = {
      {}, {blank}, two, {blank, two[0], blank2, two[1]}, {two[1], blank}};
  for (const std::vector<LabeledImage> &images : sets) {
    SCOPED_TRACE(images.size());
    // ordered_json keeps the keys in the order read, so the dump can equal the document byte for
    // byte; plain json would sort them.
    for (const std::string &doc : {CocoDocument(images), Icdar2023Document(images)})
      EXPECT_EQ(nlohmann::ordered_json::parse(doc).dump() + "\n", doc);
    // An image without lines adds no annotation, but it still has its own key in the ICDAR
    // document, so the two counts differ.
    size_t annotations = 0;
    for (const LabeledImage &image : images)
      annotations += image.regions.size();
    EXPECT_EQ(json::parse(CocoDocument(images))["annotations"].size(), annotations);
    EXPECT_EQ(json::parse(Icdar2023Document(images)).size(), images.size());
  }
}

// The first argument is what is already on disk, the second what a new run adds. An image found in
// both is kept once, and merging the same run again changes nothing.
TEST(DatasetLabels, AppendKeepsOneRecordAnImage) {
  const std::vector<LabeledImage> images = Images();
  const std::string first = PaddleDetLine(images[0]);
  const std::string both = PaddleDetLine(images[0]) + PaddleDetLine(images[1]);
  const std::string merged = MergeLabelLines(first, both);
  EXPECT_EQ(merged, both);
  EXPECT_EQ(MergeLabelLines(merged, both), both);
  EXPECT_EQ(MergeLabelLines("", first), first);
  // The old record wins: "a" keeps x, not y. The old text lacks its last line end, and one is
  // supplied so that the record for "b" starts on its own line.
  EXPECT_EQ(MergeLabelLines("a\tx", "a\ty\nb\tz\n"), "a\tx\nb\tz\n");

  std::string coco, error;
  ASSERT_TRUE(MergeCocoDocuments(CocoDocument({images[0]}), CocoDocument(images), coco, error)) << error;
  const json doc = json::parse(coco);
  EXPECT_EQ(doc["images"].size(), 2u);
  // Three, not five: the first image's two annotations come in with both documents and must not be
  // doubled.
  EXPECT_EQ(doc["annotations"].size(), 3u);
  std::string again;
  ASSERT_TRUE(MergeCocoDocuments(coco, CocoDocument(images), again, error));
  EXPECT_EQ(again, coco);
  // Valid JSON of the wrong shape is refused with a reason, as is text that is no JSON in the
  // ICDAR case below.
  EXPECT_FALSE(MergeCocoDocuments("[1, 2]", CocoDocument(images), again, error));
  EXPECT_NE(error.find("not a COCO document"), std::string::npos);

  std::string icdar;
  // Here the old document holds the second image, so the new one comes earlier in the run than the
  // one already there.
  ASSERT_TRUE(MergeIcdarDocuments(Icdar2023Document({images[1]}), Icdar2023Document(images), icdar, error));
  EXPECT_EQ(json::parse(icdar).size(), 2u);
  EXPECT_FALSE(MergeIcdarDocuments("not json", Icdar2023Document(images), icdar, error));
}

// An empty result means the name is usable. A TAB would be taken for the end of the path and a
// line end for the end of the record; a space does neither and is allowed.
TEST(DatasetLabels, NamesThatWouldBreakALabelLine) {
  EXPECT_EQ(LabelNameFault("images/000001.png"), "");
  EXPECT_EQ(LabelNameFault("images/a b.png"), "");
  EXPECT_NE(LabelNameFault("images/a\tb.png").find("TAB"), std::string::npos);
  EXPECT_NE(LabelNameFault("images/a\nb.png").find("line end"), std::string::npos);
  EXPECT_NE(LabelNameFault("images/a\rb.png").find("line end"), std::string::npos);
  EXPECT_EQ(ImageStem("images/000001.png"), "000001");
  EXPECT_EQ(ImageStem("x"), "x");
  EXPECT_EQ(DatasetFormatNamed("coco"), DatasetFormat::Coco);
  // An unknown name gives a result that tests false, not some default format.
  EXPECT_FALSE(DatasetFormatNamed("yolo"));
}

// The same arguments must give the same answer, whatever calls came between, so each image's side
// depends only on the numbers passed in.
TEST(DatasetLabels, SplitIsReproducibleAndNearItsRatio) {
  int training = 0;
  for (uint64_t i = 0; i < 10000; ++i) {
    const bool t = InTrainingSplit(7, i, 0.9);
    EXPECT_EQ(t, InTrainingSplit(7, i, 0.9));
    training += t;
  }
  // For 10000 independent draws at 0.9 the standard deviation is 30, so 150 allows five of them.
  EXPECT_NEAR(training, 9000, 150);
  // The ends of the range are exact: ratio 0 puts nothing in training and ratio 1 everything.
  EXPECT_FALSE(InTrainingSplit(7, 3, 0));
  EXPECT_TRUE(InTrainingSplit(7, 3, 1));
}

// Copies by iterators, so a NUL inside the string is kept.
std::vector<uint8_t> Bytes(const std::string &s) { return {s.begin(), s.end()}; }

TEST(DatasetCorpus, FilesGoodAndBad) {
  std::vector<std::string> lines;
  std::string error;
  // The literal is split after the byte order mark because a hex escape takes in every hex digit
  // that follows, and the A and C of ACME are such digits. The mark, the CR and the lines that are
  // empty or hold only spaces must not reach the result.
  ASSERT_TRUE(ParseCorpus(Bytes("\xEF\xBB\xBF"
                                "ACME LTD\r\n\n  \nЗаря\n"),
                          lines, error))
      << error;
  EXPECT_EQ(lines, (std::vector<std::string>{"ACME LTD", "Заря"}));
  struct Bad {
    const char *name;
    std::string bytes;
    const char *words;
  };
  // Each case names the words the error must hold. Lines are counted from 1 and blank ones would
  // count too, as in the file. The NUL case gives its length because a plain literal would end at
  // the NUL.
  const Bad bad[] = {
      {"empty", "", "holds no text"},
      {"only blank lines", "\n \r\n\n", "holds no text"},
      {"Latin-1", "ok\nCaf\xE9\n", "line 2 is not UTF-8"},
      {"a lone continuation byte", "\x80", "line 1 is not UTF-8"},
      {"an overlong form", "a\nb\n\xC0\xAF", "line 3 is not UTF-8"},
      {"a NUL", std::string("a\0b", 3), "line 1 is not UTF-8"},
  };
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(ParseCorpus(Bytes(b.bytes), lines, error));
    EXPECT_NE(error.find(b.words), std::string::npos) << error;
  }
}

TEST(DatasetCorpus, Templates) {
  std::vector<TemplatePart> parts;
  std::string error;
  // Doubled braces stand for single ones, so {{{date}}} is an opening brace, the date and a
  // closing brace.
  ASSERT_TRUE(ParseTemplate("{corpus} * {city} * OGRN {digits:13} {{{date}}}", parts, error)) << error;
  EXPECT_TRUE(UsesCorpus(parts));
  const std::vector<std::string> corpus{"ACME", "ZETA"};
  const std::string a = ExpandTemplate(parts, corpus, 1, 0);
  // Text depends only on the arguments: the same last number repeats it, and the next one gives
  // another text.
  EXPECT_EQ(a, ExpandTemplate(parts, corpus, 1, 0));
  EXPECT_NE(a, ExpandTemplate(parts, corpus, 1, 1));
  // The 13 digits never start with 0, and the years run from 1995 to 2029. The pattern must fit
  // the whole text, so a placeholder left unexpanded fails.
  const std::regex shape(
      R"((ACME|ZETA) \* [A-Z]+ \* OGRN [1-9][0-9]{12} \{[0-3][0-9]\.[01][0-9]\.(199[5-9]|20[0-2][0-9])\})");
  for (uint64_t i = 0; i < 50; ++i) {
    const std::string text = ExpandTemplate(parts, corpus, 3, i);
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
  }
  ASSERT_TRUE(ParseTemplate("plain", parts, error));
  EXPECT_FALSE(UsesCorpus(parts));
  // A template without {corpus} expands even when the corpus is empty.
  EXPECT_EQ(ExpandTemplate(parts, {}, 1, 1), "plain");
  struct Bad {
    const char *text, *words;
  };
  // 0 and 41 lie just outside the allowed count of digits, and x is no number at all; all three
  // get the same words. A single closing brace is refused too, since a literal one has to be
  // doubled.
  const Bad bad[] = {
      {"{company}", "unknown placeholder {company}; known: {corpus}, {city}, {digits:N}, {date}"},
      {"{digits:0}", "from 1 to 40"},
      {"{digits:41}", "from 1 to 40"},
      {"{digits:x}", "from 1 to 40"},
      {"{city", "has no }"},
      {"a } b", "a } without its {"},
  };
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.text);
    EXPECT_FALSE(ParseTemplate(b.text, parts, error));
    EXPECT_NE(error.find(b.words), std::string::npos) << error;
  }
}

// A page whose red grows to the right and green downwards: a crop shows
// where each of its pixels came from.
TEST(DatasetCrop, StripsFollowTheirPolygon) {
  // 256 is the largest side for which every x and y fits a byte, so red and green give the source
  // position exactly.
  RgbImage page{256, 256, std::vector<uint8_t>(256 * 256 * 3)};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      page.pixels[(static_cast<size_t>(y) * 256 + x) * 3] = static_cast<uint8_t>(x);
      page.pixels[(static_cast<size_t>(y) * 256 + x) * 3 + 1] = static_cast<uint8_t>(y);
    }
  // A straight region 100 x 20 from (50, 60).
  const RgbImage strip = UnwrapLine(page, {{50, 60}, {150, 60}, {150, 80}, {50, 80}}, 32);
  ASSERT_EQ(strip.height, 32);
  // The strip keeps the region's proportions: 100 x 20 scaled to a height of 32 is 160 wide.
  EXPECT_EQ(strip.width, 160);
  // Channel 0 of the result is the source x and channel 1 the source y.
  auto at = [&](const RgbImage &s, int x, int y, int c) {
    return s.pixels[(static_cast<size_t>(y) * s.width + x) * 3 + static_cast<size_t>(c)];
  };
  EXPECT_NEAR(at(strip, 0, 0, 0), 50, 1);
  EXPECT_NEAR(at(strip, strip.width - 1, 0, 0), 150, 1);
  EXPECT_NEAR(at(strip, 0, 0, 1), 60, 1);
  EXPECT_NEAR(at(strip, 0, strip.height - 1, 1), 80, 1);
  // Read the other way (as a line on the bottom of a seal whose letters
  // stand on their heads): right to left, bottom up.
  const RgbImage turned = UnwrapLine(page, {{150, 80}, {50, 80}, {50, 60}, {150, 60}}, 32);
  // The first half of the points is always the strip's top edge, so the strip starts at the
  // polygon's first point, (150, 80), and the crop comes out turned by 180 degrees.
  EXPECT_NEAR(at(turned, 0, 0, 0), 150, 1);
  EXPECT_NEAR(at(turned, 0, 0, 1), 80, 1);
  // An arc: its top edge runs along the outer circle.
  std::vector<ImagePoint> arc;
  // Angles run from pi to two pi. With y down that is from the left (28, 128) over the top (128,
  // 28) to the right (228, 128).
  for (int k = 0; k <= 8; ++k) {
    const double a = 3.14159265358979 * (1 + k / 8.0);
    arc.push_back({128 + 100 * std::cos(a), 128 + 100 * std::sin(a)});
  }
  // The inner circle goes back from right to left, as the bottom edge of a line must.
  for (int k = 8; k >= 0; --k) {
    const double a = 3.14159265358979 * (1 + k / 8.0);
    arc.push_back({128 + 80 * std::cos(a), 128 + 80 * std::sin(a)});
  }
  const RgbImage bent = UnwrapLine(page, arc, 20);
  // The height is 20 on the page and in the strip, so the width is the arc's length at the middle
  // radius, 90 x pi, about 283. The tolerance covers the straight pieces between nine points,
  // which come to about 281.
  EXPECT_NEAR(bent.width, 3.14159 * 90, 3);
  EXPECT_NEAR(at(bent, bent.width / 2, 0, 1), 28, 2);  // the top of the outer circle
  EXPECT_NEAR(at(bent, bent.width / 2, 19, 1), 48, 2); // the inner one
  // Two points enclose nothing; the answer is an empty image, not a failure.
  EXPECT_TRUE(UnwrapLine(page, {{1, 1}, {2, 2}}, 10).pixels.empty());
}

// A composed seal made realistic: the ground truth's points are placed as
// the pixels were, every line and glyph has its surviving share, the
// document validates against the schema; a heavy knock-out makes lines
// illegible, and their labels the don't-care mark.
TEST(DatasetRealistic, TheGroundTruthFollowsTheImpression) {
  const std::filesystem::path source(ZOLVO_SOURCE_DIR);
  auto font = std::make_unique<GlyphFont>();
  GlyphFontFromBytes(*font, test::ReadBytes(source / "data" / "script"));
  SealRequest request;
  // Widens byte by byte, which is right only for ASCII text such as the lines used here.
  auto wide = [](const std::string &s) { return std::u32string(s.begin(), s.end()); };
  request.clockwise = {wide("ZOLVO * DATA SET * TEST"), wide("SECOND LINE")};
  request.glyphs.font = font.get();
  auto drawn = std::make_unique<Canvas>();
  ClearCanvas(*drawn);
  SealLayout layout;
  // The layout is filled once and serves both passes below, since the effect changes pixels and
  // not where the glyphs were put.
  ComposeSeal(request, *drawn, {}, &layout);

  test::TempDir dir;
  for (const bool worn : {false, true}) {
    SCOPED_TRACE(worn ? "knocked out" : "as drawn");
    // Each pass works on a copy, so the drawn seal stays as the reference that the worn one is
    // compared with.
    auto canvas = std::make_unique<Canvas>(*drawn);
    if (worn) {
      RandomSource random;
      // A fixed seed makes the knock-out the same in every run, and with it the survival limits
      // checked below.
      SeedRandom(random, 3);
      ApplyEffect(*canvas, random, EffectRun{EffectKind::KnockOut, 65535, 0, 9});
    }
    RealisticRun run;
    // Takes both the seal as composed and the seal after the effect; in the first pass the two are
    // equal.
    MakeRealisticRun(run, *drawn, *canvas, layout, true, kClassicInk, kWhite,
                     RealismPreset(RealismLevel::Medium), "medium", 5, nullptr, kDefaultIllegibleBelow);
    ASSERT_TRUE(run.ok) << run.error;
    GroundTruth truth;
    // The truth holds only pointers to the layout and to the run's placement, so both must outlive
    // the call that writes the JSON.
    truth.layout = &layout;
    truth.placement = &run.truth;
    const json doc = json::parse(GroundTruthJson(truth));
    EXPECT_EQ(doc["image"]["width"], run.seal.image.width);
    EXPECT_EQ(doc["realism"]["level"], "medium");
    EXPECT_EQ(doc["realism"]["values"].size(), kRealismParams);
    ASSERT_EQ(doc["glyphs"].size(), layout.glyphs.size());
    for (size_t g = 0; g < layout.glyphs.size(); ++g) {
      // The expected centre is found in two steps, from the glyph's cell to the canvas and from
      // the canvas to the page, the second with the placement used for the pixels.
      const ImagePoint want = PlacePoint(run.seal.placement, MapCellPoint(layout.glyphs[g].cell, 20, 22.5));
      EXPECT_NEAR(doc["glyphs"][g]["center"][0].get<double>(), want.x, 0.001);
      EXPECT_NEAR(doc["glyphs"][g]["center"][1].get<double>(), want.y, 0.001);
      EXPECT_LE(doc["glyphs"][g]["ink_survival"].get<double>(), 1.0);
    }
    ASSERT_EQ(run.regions.size(), 2u);
    for (const json &line : doc["lines"]) {
      if (worn) {
        EXPECT_LT(line["ink_survival"].get<double>(), 0.5);
        EXPECT_FALSE(line["legible"]);
      } else {
        EXPECT_GT(line["ink_survival"].get<double>(), 0.5);
        EXPECT_TRUE(line["legible"]);
      }
    }
    // 13 is the path's 12 characters and the TAB; what follows is the JSON list. The sizes may be
    // 0 because this format does not carry them.
    const json det = json::parse(PaddleDetLine({"images/a.png", 0, 0, run.regions}).substr(13));
    EXPECT_EQ(det[0]["transcription"], worn ? "###" : "ZOLVO * DATA SET * TEST");
    dir.Write(worn ? "worn.json" : "drawn.json", GroundTruthJson(truth));
  }
  // Skipping ends the test here, but the checks above have already run, so only the schema check
  // is lost.
  if (test::Shell("python3 -c 'import jsonschema' 2>/dev/null").code != 0)
    GTEST_SKIP() << "python3-jsonschema is not installed";
  // validate raises at the first document that does not fit, so "valid" is printed only if both
  // files pass. Error output is joined to the result, which puts the reason in the failure
  // message.
  const test::ShellResult result = test::Shell(
      "python3 -c 'import json, sys, glob, jsonschema\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "v = jsonschema.validators.validator_for(schema)(schema)\n"
      "for f in sorted(glob.glob(sys.argv[2] + \"/*.json\")): v.validate(json.load(open(f)))\n"
      "print(\"valid\")' " +
      (source / "docs" / "ground-truth.schema.json").string() + " " + dir.path.string() + " 2>&1");
  EXPECT_EQ(result.out, "valid\n");
}

} // namespace
} // namespace zolvo

namespace zolvo {
namespace {

// The page round the seal: one impression without printed text is the
// realistic seal as the realism room makes it, byte for byte; printed text
// darkens the page and leaves the seal where it was; several impressions
// each have their lines among the regions and in the ground truth, apart
// unless they may overlap; a font that is none is refused with its reason.
TEST(DatasetRealistic, ThePageHoldsPrintedTextAndMoreImpressions) {
  const std::filesystem::path source(ZOLVO_SOURCE_DIR);
  auto font = std::make_unique<GlyphFont>();
  GlyphFontFromBytes(*font, test::ReadBytes(source / "data" / "script"));
  SealRequest request;
  auto wide = [](const std::string &s) { return std::u32string(s.begin(), s.end()); };
  // One line each way round, so every impression has two regions; the counts below build on that.
  request.clockwise = {wide("ZOLVO * PAGE * TEST")};
  request.counterClockwise = {wide("LONDON")};
  request.glyphs.font = font.get();
  auto drawn = std::make_unique<Canvas>();
  ClearCanvas(*drawn);
  SealLayout layout;
  ComposeSeal(request, *drawn, {}, &layout);
  const RealismSettings medium = RealismPreset(RealismLevel::Medium);
  // Everything but the page contents is fixed, the seed included, so any difference between two
  // runs comes from the contents. ASSERT needs a function returning void and leaves only this
  // lambda.
  const auto make = [&](const PageContents &contents, RealisticRun &run) {
    MakeRealisticRun(run, *drawn, *drawn, layout, true, kClassicInk, kWhite, medium, "medium", 7, nullptr,
                     kDefaultIllegibleBelow, contents);
    ASSERT_TRUE(run.ok) << run.error;
  };
  RealisticRun plain;
  make({}, plain);
  const RealisticSeal alone =
      RenderRealistic(CoverageFromCanvas(*drawn), kClassicInk, kWhite, medium, 7, nullptr);
  ASSERT_TRUE(alone.ok);
  // Compares every pixel: with empty page contents the longer way through MakeRealisticRun must
  // add nothing to the plain rendering.
  EXPECT_TRUE(plain.seal.image == alone.image);
  ASSERT_EQ(plain.regions.size(), 2u);

  PageText text;
  text.lines = {U"The undersigned hereby certifies that the goods were delivered.",
                U"Сумма платежа: сто рублей."};
  text.font = test::ReadBytes(std::string(ZOLVO_DATA_DIR) + "/DejaVuSansCondensed-Bold.ttf");
  PageContents printed;
  // The contents point at the text and do not own it, so it must live until the run is made.
  printed.text = &text;
  RealisticRun withText;
  make(printed, withText);
  EXPECT_FALSE(withText.seal.image == plain.seal.image);
  // Printed text may change pixels but must not move the seal, or the labels would no longer
  // match.
  EXPECT_EQ(withText.seal.placement.m, plain.seal.placement.m);
  // Counts single channel values, not pixels, that fell by more than 40: from 200, 159 counts and
  // 160 does not. The sum is taken as int, so it cannot wrap at 255.
  long darker = 0;
  for (size_t i = 0; i < plain.seal.image.pixels.size(); ++i)
    darker += withText.seal.image.pixels[i] + 40 < plain.seal.image.pixels[i];
  EXPECT_GT(darker, 5000);

  for (const bool overlap : {false, true}) {
    SCOPED_TRACE(overlap ? "overlapping" : "apart");
    PageContents four;
    four.seals = 4;
    four.overlap = overlap;
    RealisticRun run;
    make(four, run);
    // Four impressions of two lines each; the three beyond the first are listed as other seals.
    ASSERT_EQ(run.regions.size(), 8u);
    ASSERT_EQ(run.truth.otherSeals.size(), 3u);
    GroundTruth truth;
    truth.layout = &layout;
    truth.placement = &run.truth;
    const json doc = json::parse(GroundTruthJson(truth));
    ASSERT_EQ(doc["realism"]["other_seals"].size(), 3u);
    // The middles of the impressions' first lines, and how far apart they
    // lie against the seal's size on the page.
    std::vector<ImagePoint> middles;
    // Steps by two because the regions come impression by impression: 0, 2, 4 and 6 are the first
    // lines.
    for (size_t r = 0; r < run.regions.size(); r += 2) {
      double x = 0, y = 0;
      for (const ImagePoint &p : run.regions[r].polygon) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, run.seal.image.width);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, run.seal.image.height);
        x += p.x, y += p.y;
      }
      // The mean of the corner points is enough as a middle, since only distances between like
      // lines are compared.
      middles.push_back({x / run.regions[r].polygon.size(), y / run.regions[r].polygon.size()});
    }
    // Starts above any possible distance, then takes the smallest over the six pairs.
    double nearest = 1e9;
    for (size_t a = 0; a < middles.size(); ++a)
      for (size_t b = a + 1; b < middles.size(); ++b)
        nearest = std::min(nearest, std::hypot(middles[a].x - middles[b].x, middles[a].y - middles[b].y));
    // Only the closest pair is judged: one near pair proves an overlap, while for seals kept apart
    // even the closest must be well separated.
    if (overlap)
      EXPECT_LT(nearest, 0.5 * kCanvasSize);
    else
      EXPECT_GT(nearest, 0.8 * kCanvasSize);
  }

  // Keeps the lines and replaces only the font, so the refusal can have no other cause.
  PageText bad = text;
  bad.font = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  printed.text = &bad;
  RealisticRun refused;
  // Called directly because the lambda above asserts success, and here the run must fail with its
  // reason.
  MakeRealisticRun(refused, *drawn, *drawn, layout, true, kClassicInk, kWhite, medium, "medium", 7, nullptr,
                   kDefaultIllegibleBelow, printed);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("not a font"), std::string::npos) << refused.error;
}

} // namespace
} // namespace zolvo
