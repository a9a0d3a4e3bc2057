// Data sets for training text detectors and recognisers: the label formats
// as pure functions from what an image holds (its text regions, placed) to
// the text of their label files. Paths in a label are relative to the label
// file that names them, as the formats' loaders expect.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lettering/placement.h"

namespace zolvo {

enum class DatasetFormat : uint8_t { PaddleOcrDet, PaddleOcrRec, TotalText, Ctw1500, Coco, Icdar2023 };
inline constexpr std::array<const char *, 6> kDatasetFormatNames{
    "paddleocr-det", "paddleocr-rec", "total-text", "ctw1500", "coco", "icdar2023"};
std::optional<DatasetFormat> DatasetFormatNamed(std::string_view name);

// A line of text as the image shows it: its polygon (the top edge as the
// letters stand, first to last, then the bottom edge back; an even number
// of points), whether it is legible, and the share of its ink left.
struct TextRegion {
  std::string text; // UTF-8
  std::vector<ImagePoint> polygon;
  bool legible = true;
  double inkSurvival = 1;
  bool curved = true; // round an arc (false: straight across)
};

struct LabeledImage {
  std::string path; // relative to the data set's directory, "images/000001.png"
  int width = 0, height = 0;
  std::vector<TextRegion> regions;
};

// The don't-care mark PaddleOCR, Total-Text and CTW1500 take for text that
// cannot be read.
inline constexpr const char *kIllegibleText = "###";

// The polygon with `perEdge` points on its top edge and as many on its
// bottom edge, spaced evenly along each (CTW1500 has 7 and 7).
std::vector<ImagePoint> ResamplePolygon(const std::vector<ImagePoint> &polygon, int perEdge);

// "images/000001.png\t[{"transcription": ..., "points": [[x, y], ...]}]\n";
// an illegible region's transcription is ###.
std::string PaddleDetLine(const LabeledImage &image);
// "crops/000001_1.png\ttext\n".
std::string PaddleRecLine(const std::string &cropPath, const std::string &text);
// Total-Text's text annotation of one image, a line a region:
// x: [[x1 x2 ...]], y: [[y1 y2 ...]], ornt: [u'c'], transcriptions: [u'text']
// (orientation c curved, h horizontal, # not legible).
std::string TotalTextAnnotation(const LabeledImage &image);
// CTW1500's text annotation of one image, a line a region: 14 points
// (7 top, 7 bottom) as x1,y1,...,x14,y14 then ####text (### when illegible).
std::string Ctw1500Annotation(const LabeledImage &image);
// One COCO document of instances: images, annotations with polygons, boxes,
// areas and text (illegible ones iscrowd 1), one category "text".
std::string CocoDocument(const std::vector<LabeledImage> &images);
// The same document in pieces, for one written as its images are made:
// head, the image entries joined by commas, middle, the annotation entries
// joined by commas, tail.
struct CocoDocumentFrame {
  std::string head, middle, tail;
};
CocoDocumentFrame CocoFrame();
// An image's entry (id from 1 in the document's order), and its
// annotations' entries joined by commas ("" for none), their ids from
// annotation on (counted up past them).
std::string CocoImageEntry(const LabeledImage &image, long id);
std::string CocoAnnotationEntries(const LabeledImage &image, long id, long &annotation);
// The ground truth of the ICDAR 2023 competition on reading seal titles, as
// its organisers describe it on the competition's task page: one JSON
// object whose keys are gt_ and the image's id (here its name without the
// suffix), each a list of the image's text lines as {"points": [[x, y],
// ...], "transcription": "..."}, the polygon's points in clockwise order
// as the image is seen. A line that cannot be read has the transcription
// ###, the don't-care mark of the competitions of that series.
std::string Icdar2023Document(const std::vector<LabeledImage> &images);
// The same in pieces: head, the images' entries ("gt_ID": [...]) joined by
// commas, tail.
struct IcdarDocumentFrame {
  std::string head, tail;
};
IcdarDocumentFrame Icdar2023Frame();
std::string Icdar2023Entry(const LabeledImage &image);
// "gt_000001" for "images/000001.png".
std::string Icdar2023Key(const std::string &path);

// The name of an image without its directory and suffix ("000001").
std::string ImageStem(const std::string &path);

// Whether a file name can stand in a label file: a TAB or a line end would
// break its lines. "" when it can, else the reason in words.
std::string LabelNameFault(std::string_view name);

// For --append: the lines of `existing` followed by those of `added` whose
// key (the text before the first TAB) is not there yet; every line ends in
// a line end.
std::string MergeLabelLines(std::string_view existing, std::string_view added);
// The same for the JSON documents: images (COCO: by file_name; ICDAR: by
// key) already there are kept, new ones added. False with the reason when
// `existing` is not such a document.
bool MergeCocoDocuments(const std::string &existing, const std::string &added, std::string &merged,
                        std::string &error);
bool MergeIcdarDocuments(const std::string &existing, const std::string &added, std::string &merged,
                         std::string &error);

// Whether record `index` of a data set made with `seed` goes to training
// (else validation), for a share `ratio` of training records.
bool InTrainingSplit(uint64_t seed, uint64_t index, double ratio);

} // namespace zolvo
