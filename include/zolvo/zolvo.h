// zolvo as a library: a seal spec read from its JSON text, and the seal it
// describes rendered from it and the files it names, given as bytes. Every
// function returns its failure as a value; none throws or aborts. Nothing
// here reads or writes a file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#define ZOLVO_API __attribute__((visibility("default")))

namespace zolvo {

// The library's version, "1.0.0".
ZOLVO_API const char *LibraryVersion();

// Why something failed: the field of the spec it lies in ("line[2]",
// "effects[0].lines"; empty when it is no one field's) and the reason in
// words.
struct Error {
  std::string path;
  std::string reason;
  // "path: reason", or the reason alone.
  ZOLVO_API std::string Message() const;
};

struct SpecData;

// A seal spec as read; copies share it.
struct Spec {
  std::shared_ptr<const SpecData> data;
};

struct SpecResult {
  std::optional<Spec> spec; // none: see error
  Error error;
};

// Reads a spec document ({"version": 1, "line": [...], ...}).
ZOLVO_API SpecResult ParseSpec(std::string_view json);

// The spec as its JSON document, pretty-printed, every field written.
ZOLVO_API std::string SpecText(const Spec &spec);

// The files a spec names ("font", "picture", "paper"), by the name it gives
// them, as their bytes. The bundled glyph font and the designed seals'
// outline font (DejaVu Sans Condensed Bold, also the printed text's when
// the spec names none) are built in.
struct Files {
  std::map<std::string, std::vector<uint8_t>> files;
};

struct RenderOptions {
  std::optional<uint32_t> seed; // over the spec's; neither: a fresh one
  std::string format;           // the image file, a name of ImageFormatNames ("png"); "": none
  bool truth = true;            // the ground truth as JSON
  std::string imageName;        // the image as the ground truth and the label name it
  bool label = false;           // the PaddleOCR label line
  bool coverage = false;        // the ink's coverage, one byte a pixel (not of a realistic impression)
};

struct Seal {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows from the top
  std::vector<uint8_t> image; // the image file, when a format was asked for
  std::string truth;          // the ground truth, when asked for
  std::string label;          // the label line, when asked for
  uint32_t seed = 0;          // the effects' seed it was made with
  std::vector<std::string> warnings;
  // width * height, 255 ink, 0 paper (a designed seal's edges between), when
  // asked for
  std::vector<uint8_t> coverage;
};

struct SealResult {
  std::optional<Seal> seal; // none: see error
  Error error;
};

// Whether the spec describes a designed seal ("design"): its shape, borders,
// lines along arcs and centre items, in any image format (PDF and SVG too).
// Render draws either kind as `zolvo --spec` does.
ZOLVO_API bool IsDesigned(const Spec &spec);

// The seal of the spec.
ZOLVO_API SealResult Render(const Spec &spec, const Files &files, const RenderOptions &options);

// The image formats Render makes, by the names RenderOptions takes.
ZOLVO_API std::vector<std::string> ImageFormatNames();

} // namespace zolvo
