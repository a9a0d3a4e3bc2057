// The library's entry points over the engine: a spec read by the field
// table, its lines turned into the font's characters as the command line
// turns them, and RenderSeal; or a designed seal made as the program makes
// it. Every failure an Error, nothing thrown out.
#include "zolvo/zolvo.h"

#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <span>

#include "cli/modern_text.h"
#include "dataset/corpus.h"
#include "dataset/page_text.h"
#include "design/type.h"
#include "engine/code_page.h"
#include "formats/decode_image.h"
#include "formats/formats.h"
#include "library/bundled_font.h"
#include "render/designed_seal.h"
#include "render/realism_spec.h"
#include "render/render_spec.h"
#include "spec/fields.h"
#include "spec/spec_json.h"

namespace zolvo {

// Carries a parsed spec through to a rendered seal held in memory. ParseSpec fills a SpecData;
// Render hands it to ReadShared, which settles the realism inputs, the seed and the image format,
// and then to RenderClassic or, when the spec has a design, to RenderDesigned. File names in a
// spec are keys looked up among the bytes the caller passes, and helpers report trouble as an
// Error of field path and reason. Exceptions are turned into results in ParseSpec, SpecText and
// Render, so the inner functions may throw freely. Each thread keeps its opened design font and
// edge cache from one call to the next.
struct SpecData {
  SealSpec spec;
};

namespace {

// "path: reason" split where the part before the colon is a field path.
Error ErrorOf(const std::string &message) {
  // Group 1 is the whole path and group 5 the reason; the groups between serve only the indexes
  // and dotted parts. "line[2]: too long" gives the path "line[2]" and the reason "too long". A
  // message whose part before the colon has a capital or a space does not match and is kept whole
  // under an empty path.
  static const std::regex field(R"(^([a-z_]+(\[[0-9]+\])?(\.[a-z_]+(\[[0-9]+\])?)*): (.*)$)");
  std::smatch m;
  if (std::regex_match(message, m, field))
    return {m[1].str(), m[5].str()};
  return {"", message};
}

Error FieldError(std::string path, std::string reason) { return {std::move(path), std::move(reason)}; }

// A file the spec names, from the files given.
const std::vector<uint8_t> *FileOf(const Files &files, const std::string &name) {
  // The result points into the caller's map, so it holds only while files is unchanged. A null
  // means the name is absent; a file given with no bytes still yields a pointer, to an empty
  // vector.
  const auto it = files.files.find(name);
  return it == files.files.end() ? nullptr : &it->second;
}

Error NoFile(const char *field, const std::string &name) {
  return FieldError(field, "no bytes given for \"" + name + "\"; pass the file's bytes under that name");
}

// None has no words of its own and drops to the general sentence after the switch. With no default
// case, a compiler that checks enum switches can point out a problem added later without a text.
const char *PictureReason(PictureProblem problem) {
  switch (problem) {
  case PictureProblem::PngTooLarge:
    return "the PNG picture is over the limit of its size";
  case PictureProblem::BrokenPng:
    return "the PNG picture cannot be read";
  case PictureProblem::NotAPicture:
    return "neither a PNG nor a BMP picture";
  case PictureProblem::TopDown:
    return "a BMP stored top down that cannot be turned";
  case PictureProblem::BitsPerPixel:
    return "a BMP of other than 8 bits a pixel";
  case PictureProblem::Compressed:
    return "a compressed BMP";
  case PictureProblem::Truncated:
    return "the BMP ends before its last row";
  case PictureProblem::None:
    break;
  }
  return "the picture cannot be used";
}

// The seal's pixels as RGBA: the canvas in its look, or the realistic image
// decoded.
bool PixelsOf(const Artefacts &made, const SealSpec &spec, bool coverage, Seal &seal, std::string &error) {
  // A realistic impression brings its own width and height and returns before the coverage is
  // sized, so seal.coverage stays empty for it even when coverage was asked for.
  if (WantsRealism(spec)) {
    const RgbImage &rgb = made.photo;
    if (rgb.pixels.empty()) {
      error = "the realistic impression has no pixels";
      return false;
    }
    seal.width = rgb.width, seal.height = rgb.height;
    seal.rgba = RgbaOfRgb(rgb);
    return true;
  }
  const ImageLook &look = made.look;
  const uint8_t ink[4] = {look.ink.red, look.ink.green, look.ink.blue, look.inkAlpha};
  // Transparent paper keeps its colour and loses only its alpha, so a reader that ignores alpha
  // still sees the paper's colour.
  const uint8_t paper[4] = {look.paper.red, look.paper.green, look.paper.blue,
                            look.transparentPaper ? uint8_t{0} : look.paperAlpha};
  seal.width = seal.height = kCanvasSize;
  seal.rgba.resize(static_cast<size_t>(kCanvasSize) * kCanvasSize * 4);
  if (coverage)
    seal.coverage.resize(static_cast<size_t>(kCanvasSize) * kCanvasSize);
  uint8_t *p = seal.rgba.data();
  // Without coverage the vector is empty and this pointer may be null; the same flag guards the
  // write in the loop, so it is then never followed.
  uint8_t *covered = seal.coverage.data();
  // Canvas rows count from 1 and columns from 0. Both output pointers just step forward, so the
  // loops must stay row by row: pixel (x, y) lands at index (y - 1) * kCanvasSize + x, four bytes
  // each in rgba and one in coverage.
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x, p += 4) {
      // The canvas packs its pixels as bits: the pointer finds the byte and the mask picks the
      // pixel's bit in it. Any non-zero result counts as ink.
      const bool inked = *CanvasBytePointer(*made.canvas, x, y) & PixelMask(x);
      const uint8_t *c = inked ? ink : paper;
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = c[3];
      if (coverage)
        *covered++ = inked ? 255 : 0;
    }
  return true;
}

// What a classic and a designed seal both take from the spec, the files
// and the options.
struct Shared {
  bool realistic = false;
  // Filled only when realistic is set; otherwise these stay at their defaults.
  RealismSettings settings;
  RgbImage paper; // none: generated, or no realism
  bool printed = false;
  PageText pageText;
  uint32_t seed = 0;
  // Points at an entry of the ImageFormats() table rather than at a copy, so the table has to
  // outlive the rendering.
  const ImageFormatEntry *format = nullptr; // none asked for
};

std::optional<Error> ReadShared(const SealSpec &spec, const Files &files, const RenderOptions &options,
                                Shared &out) {
  out.realistic = WantsRealism(spec);
  if (out.realistic) {
    std::string error;
    // The error text may begin with the field at fault, so it goes through ErrorOf rather than
    // under a fixed path.
    if (!RealismSettingsOf(spec, out.settings, error))
      return ErrorOf(error);
    // "generated" is a keyword, not a file name: nothing is looked up and out.paper stays empty,
    // which both renderers read as no paper given.
    if (spec.paper && *spec.paper != "generated") {
      const std::vector<uint8_t> *bytes = FileOf(files, *spec.paper);
      if (!bytes)
        return NoFile("paper", *spec.paper);
      if (!DecodeRgbImage(*bytes, out.paper, error))
        return FieldError("paper", error);
    }
  }
  // The page's printed text: its lines from the files, their font too or
  // the bundled sans, as the program's.
  if (out.realistic && spec.printText) {
    // Printed text is read only for a realistic impression; without realism print_text is passed
    // over, and a missing file under that name is no error.
    const std::vector<uint8_t> *bytes = FileOf(files, *spec.printText);
    if (!bytes)
      return NoFile("print_text", *spec.printText);
    std::vector<std::string> lines;
    std::string error;
    if (!ParseCorpus(*bytes, lines, error))
      return FieldError("print_text", error);
    // A line that does not decode becomes an empty one instead of being dropped, so the lines
    // after it keep their positions.
    for (const std::string &line : lines)
      out.pageText.lines.push_back(DecodeUtf8(line).value_or(U""));
    if (spec.printFont) {
      const std::vector<uint8_t> *face = FileOf(files, *spec.printFont);
      if (!face)
        return NoFile("print_font", *spec.printFont);
      out.pageText.font = *face;
    } else {
      const std::span<const uint8_t> bundled = BundledDesignFont();
      out.pageText.font.assign(bundled.begin(), bundled.end());
    }
    // An empty fault means the font can be used. The check runs here, before any drawing, so that
    // a bad font is reported under its own field.
    if (const std::string fault = PageFontFault(out.pageText.font); !fault.empty())
      return FieldError("print_font", fault);
    // 0 stands for no size given in the spec.
    out.pageText.size = spec.printSize ? static_cast<int>(*spec.printSize) : 0;
    out.printed = true;
  }
  // The caller's option wins over the spec's seed, and a random one is drawn only when neither is
  // given: option 7 with spec seed 9 renders with 7. Whichever is used is returned in Seal::seed,
  // so a random result can be made again.
  if (options.seed) {
    out.seed = *options.seed;
  } else if (spec.seed) {
    out.seed = *spec.seed;
  } else {
    std::random_device fresh;
    out.seed = fresh();
  }
  // Adding 1 to the C string skips the suffix's first character, so an entry whose first suffix is
  // ".png" is asked for as "png". Only the first suffix counts, and the match is exact, case
  // included.
  for (const ImageFormatEntry &entry : ImageFormats())
    if (options.format == entry.suffixes[0] + 1)
      out.format = &entry;
  // An empty name asks for no encoded image and leaves format null; the pixels are still returned.
  if (!options.format.empty() && !out.format)
    return FieldError("", "no image format \"" + options.format + "\"");
  return std::nullopt;
}

SealResult RenderClassic(const SealSpec &spec, const Files &files, const RenderOptions &options,
                         const Shared &shared) {
  SealResult result;
  Seal seal;
  seal.seed = shared.seed;
  const ImageFormatEntry *format = shared.format;
  // The lines: from the text file the spec names, then its own.
  SealLines lines;
  if (spec.inputFile) {
    const std::vector<uint8_t> *text = FileOf(files, *spec.inputFile);
    if (!text)
      return {std::nullopt, NoFile("input", *spec.inputFile)};
    // The text file's lines go into the groups first, so the spec's own lines are appended after
    // them below.
    const TextOutcome read =
        ReadTextGroups(SplitTextLines(*text, spec.encoding), spec.encoding, *spec.inputFile, lines);
    if (!read.ok)
      return {std::nullopt, FieldError("input", read.error)};
  }
  const std::vector<std::string> *given[3] = {&spec.clockwise, &spec.counterClockwise, &spec.centre};
  const char *names[3] = {"line", "ccw_line", "centre_line"};
  for (int group = kClockwise; group <= kCentre; ++group) {
    // The limit covers both sources together: 3 lines from the text file and 3 from the spec make
    // 6 and are refused, while 3 and 2 pass. The group constants index given and names as well as
    // lines, so all must keep the same order.
    if (lines[group].size() + given[group]->size() > 5)
      return {std::nullopt, FieldError(names[group], "more than 5 lines in the group")};
    size_t n = 0;
    for (const std::string &bytes : *given[group]) {
      SourcedLine line;
      line.bytes = bytes;
      // n counts only the spec's own lines, so the first of them is "line[0]" even when the text
      // file put others ahead of it. The form is one ErrorOf can split off again as a path.
      line.where = std::string(names[group]) + "[" + std::to_string(n++) + "]";
      lines[group].push_back(std::move(line));
    }
  }
  const bool anyText =
      !lines[kClockwise].empty() || !lines[kCounterClockwise].empty() || !lines[kCentre].empty();

  // The font: the bundled one, or the file the spec names.
  SealFont font;
  if (spec.fontFile) {
    const std::vector<uint8_t> *bytes = FileOf(files, *spec.fontFile);
    if (!bytes)
      return {std::nullopt, NoFile("font", *spec.fontFile)};
    font.file = *spec.fontFile;
    const FontOpening opening = OpenSealFont(*bytes, spec.fontIndex, font);
    if (opening.status != FontOpenStatus::Opened)
      return {std::nullopt, FieldError("font", opening.reason.empty() ? "not a font" : opening.reason)};
  } else {
    OpenClassicFont(BundledFont(), font);
  }
  FontText text;
  // An outline font takes the lines as decoded characters, and glyphs it lacks are dealt with
  // afterwards. A glyph font needs them converted to its own characters, so transliterate and
  // allowMissing already apply in the conversion.
  const TextOutcome converted =
      font.outline ? DecodeSealLines(lines, "UTF-8", text)
                   : ConvertSealLines(lines, spec.transliterate, spec.allowMissing, "UTF-8", text);
  if (!converted.ok)
    return {std::nullopt, ErrorOf(converted.error)};
  seal.warnings = text.notes;
  if (font.outline) {
    // Without allow_missing a single missing glyph ends the rendering, and the error lists them;
    // with it, each becomes a warning on the finished seal.
    const std::vector<PlacedCharacter> missing = CharactersWithoutGlyph(
        lines, text, spec.glyphStar, [&](char32_t c) { return FontHasGlyph(font, c); });
    if (!missing.empty() && !spec.allowMissing)
      return {std::nullopt, FieldError("font", "no glyph for " + CharacterList(missing) +
                                                   "; allow_missing draws them blank")};
    for (const PlacedCharacter &p : missing)
      seal.warnings.push_back(PlaceThenCharacter(p) + ": no glyph, drawn blank");
  }

  SpecResources resources;
  // A seal without text passes no font unless the spec names one. resources holds bare pointers to
  // font and to the members of shared, so these must live until RenderSeal returns.
  resources.font = anyText || spec.fontFile ? &font : nullptr;
  resources.lines = text.groups;
  // Text in the centre excludes both a picture and a centre choice, wherever that text came from.
  // When both are set, the picture is the field reported.
  if (!text.groups[kCentre].empty()) {
    if (spec.pictureFile || spec.centreChoice != CentreChoice::Unset)
      return {std::nullopt, FieldError(spec.pictureFile ? "picture" : "centre",
                                       "the centre holds text lines, so it cannot also hold this")};
  } else if (spec.pictureFile) {
    const std::vector<uint8_t> *bytes = FileOf(files, *spec.pictureFile);
    if (!bytes)
      return {std::nullopt, NoFile("picture", *spec.pictureFile)};
    resources.picture = *bytes;
  }
  if (format && format->designed)
    return {std::nullopt,
            FieldError("", std::string("a ") + format->name +
                               " image is made of a designed seal's outlines, which this seal has none of")};
  if (shared.realistic && format && !format->photos)
    return {std::nullopt, FieldError("realism", std::string("a realistic impression cannot be a ") +
                                                    format->name + " image; make a PNG or JPEG")};
  resources.format = format;
  if (!shared.paper.pixels.empty())
    resources.paper = &shared.paper;
  if (shared.printed)
    resources.pageText = &shared.pageText;
  resources.freshSeed = seal.seed;
  // The seed is written into a copy because spec is const and belongs to the caller. From here the
  // seed in use stands in the spec, even where an option overrode it or it was drawn at random.
  SealSpec seeded = spec;
  seeded.seed = seal.seed;
  resources.labelImageName = options.imageName;
  RenderRequest request = RequestOfSpec(seeded, resources);
  request.groundTruth = options.truth;
  request.groundTruthImageName = options.imageName;
  if (options.truth) {
    // The spec stored with the ground truth leaves out where the truth and labels were to be
    // written, but keeps the seed, which is needed to make the same seal again.
    SealSpec made = seeded;
    made.jsonOut.reset();
    made.labelsFile.reset();
    request.groundTruthSpec = SpecJson(made).dump();
  }
  request.label = options.label;
  Artefacts made = RenderSeal(request, resources);
  switch (made.failure) {
  case RenderFailure::None:
    break;
  case RenderFailure::Picture:
    // The decoder's own message is added only when there is one, as "reason: detail".
    return {std::nullopt, FieldError("picture", made.picture.pngError.empty()
                                                    ? PictureReason(made.picture.problem)
                                                    : std::string(PictureReason(made.picture.problem)) +
                                                          ": " + made.picture.pngError)};
  case RenderFailure::NegativeWidth:
    return {std::nullopt, FieldError("picture", "the picture's header gives a negative width")};
  case RenderFailure::Encoding:
    return {std::nullopt, FieldError("", "the image could not be encoded (out of memory)")};
  case RenderFailure::Realism:
    return {std::nullopt, FieldError("realism", made.realismError)};
  }
  std::string error;
  if (!PixelsOf(made, spec, options.coverage, seal, error))
    return {std::nullopt, FieldError("", error)};
  // Without a requested format the image stays empty, and the caller has only the pixels.
  if (format)
    seal.image = std::move(made.image);
  seal.truth = std::move(made.groundTruth);
  seal.label = std::move(made.label);
  result.seal = std::move(seal);
  return result;
}

// The faces a designed seal is drawn with, kept by each thread for its next
// seals: the bundled outline font opened once, and the edges sampled.
struct DesignShelfOfThread {
  // Null when the bundled font could not be opened; RenderDesigned checks for this before using
  // it.
  std::unique_ptr<TypeFace> bundled;
  bool tried = false;
  EdgeCache edges;
};

DesignShelfOfThread &ThreadDesignShelf() {
  // Being thread_local, the face and the edge cache need no lock, and no two threads share a face.
  // The reference returned is good for as long as the calling thread runs.
  thread_local DesignShelfOfThread shelf;
  if (!shelf.tried) {
    // Set before the opening is attempted, so a font that fails to open is not tried again for
    // every seal this thread makes.
    shelf.tried = true;
    const std::span<const uint8_t> bytes = BundledDesignFont();
    auto face = std::make_unique<TypeFace>();
    if (OpenTypeFace(std::vector<uint8_t>(bytes.begin(), bytes.end()), 0, *face).empty())
      shelf.bundled = std::move(face);
  }
  return shelf;
}

// A designed seal, as `zolvo --spec` makes it.
SealResult RenderDesigned(const SealSpec &spec, const Files &files, const RenderOptions &options,
                          const Shared &shared) {
  const ImageFormatEntry *format = shared.format;
  // When both realism and effects are set, the error names realism.
  if (format && format->vector && (shared.realistic || !spec.effects.empty()))
    return {std::nullopt,
            FieldError(shared.realistic ? "realism" : "effects",
                       std::string("the effects and a realistic impression change pixels, which a ") +
                           format->name + " image has none of; make a PNG or JPEG")};
  if (format && format->format == ImageFormat::Bmp && shared.realistic)
    return {std::nullopt,
            FieldError("realism", "a realistic impression is a photograph of the seal on paper, "
                                  "which a BMP image does not hold; make a PNG or JPEG")};
  if (spec.inputFile)
    return {std::nullopt, FieldError("input", "a designed seal takes its text from line, ccw_line and "
                                              "centre_line, not from a text file")};
  DesignShelfOfThread &shelf = ThreadDesignShelf();
  // Checked even when the spec names its own font, because the bundled face is always added to the
  // list behind it.
  if (!shelf.bundled)
    return {std::nullopt, FieldError("", "the bundled outline font cannot be opened")};
  std::vector<TypeFace *> faces;
  // faces keeps a bare pointer to this local, so it has to stay in scope until the drawing and the
  // encoding below are done.
  TypeFace own;
  if (spec.fontFile) {
    const std::vector<uint8_t> *bytes = FileOf(files, *spec.fontFile);
    if (!bytes)
      return {std::nullopt, NoFile("font", *spec.fontFile)};
    // The classic glyph font by its size, as the program opens it.
    const std::string reason = IsClassicFontSize(bytes->size()) ? OpenClassicFace(*bytes, own)
                                                                : OpenTypeFace(*bytes, spec.fontIndex, own);
    if (!reason.empty())
      return {std::nullopt, FieldError("font", "not a font a designed seal can use: " + reason)};
    // The spec's own face goes in ahead of the bundled one; the order of this list is the order of
    // preference.
    faces.push_back(&own);
  }
  faces.push_back(shelf.bundled.get());
  DesignInputs in;
  const std::pair<const std::vector<std::string> *, std::vector<std::u32string> *> groups[] = {
      {&spec.clockwise, &in.clockwise},
      {&spec.counterClockwise, &in.counterClockwise},
      {&spec.centre, &in.centre}};
  const char *names[] = {"line", "ccw_line", "centre_line"};
  for (size_t g = 0; g < 3; ++g)
    for (size_t i = 0; i < groups[g].first->size(); ++i) {
      // Receives the place of the first bad byte sequence, for a message such as "ccw_line[1]: not
      // UTF-8 at column 4".
      int column = 0;
      const std::optional<std::u32string> text = DecodeUtf8((*groups[g].first)[i], &column);
      if (!text)
        return {std::nullopt, FieldError(std::string(names[g]) + "[" + std::to_string(i) + "]",
                                         "not UTF-8 at column " + std::to_string(column))};
      groups[g].second->push_back(*text);
    }
  in.faces = faces;
  in.edges = &shelf.edges;
  if (spec.pictureFile) {
    // Points at the caller's bytes without copying them, so files must stay unchanged while the
    // seal is made.
    in.picture = FileOf(files, *spec.pictureFile);
    if (!in.picture)
      return {std::nullopt, NoFile("picture", *spec.pictureFile)};
  }
  // Seeded as the program seeds it: only what draws on the seed records it.
  SealSpec seeded = spec;
  if (shared.realistic || !spec.effects.empty())
    seeded.seed = shared.seed;
  seeded.output = options.imageName;
  DesignPhotoRequest photo;
  // A JPEG takes the photo path even without realism; in that case photo.settings holds only the
  // defaults.
  photo.wanted = shared.realistic || (format && format->format == ImageFormat::Jpeg);
  photo.settings = shared.settings;
  if (!shared.paper.pixels.empty())
    photo.paper = &shared.paper;
  if (shared.printed)
    photo.page.text = &shared.pageText;
  photo.page.seals = spec.seals ? static_cast<int>(*spec.seals) : 1;
  photo.page.overlap = spec.overlap;
  DesignedSeal made;
  const DesignFailure failure = MakeDesigned(seeded, *spec.design, in, true, photo, made);
  // Code 0 is success. Picture trouble is put under its field here, while other messages may carry
  // a path of their own for ErrorOf to find.
  if (failure.code != 0)
    return {std::nullopt,
            failure.picture ? FieldError("picture", failure.message) : ErrorOf(failure.message)};
  Seal seal;
  // The seed is reported even when neither realism nor effects used it and the seeded spec was
  // left as it came.
  seal.seed = shared.seed;
  seal.width = DesignedWidth(made);
  seal.height = DesignedHeight(made);
  seal.rgba = DesignedRgba(seeded, made);
  // The test is on the photo actually made, not on the realism flag, so a JPEG that went through
  // the photo path returns no coverage either.
  if (options.coverage && !made.photo)
    seal.coverage = made.worn.pixels;
  if (format) {
    std::string reason;
    // An empty result is the sign of failure. The reason may be empty too, and is then given as
    // lack of memory.
    seal.image = EncodeDesigned(seeded, made, format->format, reason);
    if (seal.image.empty())
      return {std::nullopt,
              FieldError("", reason.empty() ? std::string("the image could not be encoded (out of memory)")
                                            : "the image could not be encoded: " + reason)};
  }
  if (options.truth)
    seal.truth = DesignedTruth(seeded, *spec.design, made);
  if (options.label)
    seal.label = DesignedLabelLine(seeded, *spec.design, made, options.imageName);
  return {std::move(seal), {}};
}

SealResult RenderOrFail(const SealSpec &spec, const Files &files, const RenderOptions &options) {
  Shared shared;
  // What both kinds of seal share is checked first, so an unknown format or a missing paper file
  // is reported before any fault in the text or font.
  if (std::optional<Error> error = ReadShared(spec, files, options, shared))
    return {std::nullopt, std::move(*error)};
  return spec.design ? RenderDesigned(spec, files, options, shared)
                     : RenderClassic(spec, files, options, shared);
}

} // namespace

const char *LibraryVersion() { return ZOLVO_VERSION; }

// Joins the two parts in the form ErrorOf splits: path "font" and reason "not a font" give "font:
// not a font". With no path the reason stands alone, without a leading colon.
std::string Error::Message() const { return path.empty() ? reason : path + ": " + reason; }

SpecResult ParseSpec(std::string_view json) {
  try {
    auto data = std::make_shared<SpecData>();
    SpecState state;
    // state writes straight into data, so data must outlive it; on failure the half-filled spec is
    // dropped with data.
    state.spec = &data->spec;
    std::string error;
    const auto *bytes = reinterpret_cast<const uint8_t *>(json.data());
    if (!ReadSpecDocument(std::span<const uint8_t>(bytes, json.size()), "spec", state, error)) {
      // "spec: field: reason" or "spec:LINE:COLUMN: reason".
      if (error.rfind("spec: ", 0) == 0)
        return {std::nullopt, ErrorOf(error.substr(6))};
      return {std::nullopt, {"", error.rfind("spec:", 0) == 0 ? "line " + error.substr(5) : error}};
    }
    return {Spec{std::move(data)}, {}};
  } catch (const std::exception &e) {
    return {std::nullopt, {"", e.what()}};
  } catch (...) {
    return {std::nullopt, {"", "an unknown failure"}};
  }
}

std::string SpecText(const Spec &spec) {
  try {
    return spec.data ? SpecText(spec.data->spec) : std::string();
  } catch (...) {
    // A failure gives the same empty string as a Spec that holds no data.
    return {};
  }
}

bool IsDesigned(const Spec &spec) { return spec.data && spec.data->spec.design.has_value(); }

SealResult Render(const Spec &spec, const Files &files, const RenderOptions &options) {
  // A Spec without data reaches here when the caller never filled it from a successful ParseSpec;
  // it would otherwise be dereferenced below.
  if (!spec.data)
    return {std::nullopt, {"", "an empty spec"}};
  try {
    // bad_alloc derives from std::exception, so its handler has to come first to give the plain
    // "out of memory" instead of the library's what() text.
    return RenderOrFail(spec.data->spec, files, options);
  } catch (const std::bad_alloc &) {
    return {std::nullopt, {"", "out of memory"}};
  } catch (const std::exception &e) {
    return {std::nullopt, {"", e.what()}};
  } catch (...) {
    return {std::nullopt, {"", "an unknown failure"}};
  }
}

std::vector<std::string> ImageFormatNames() {
  std::vector<std::string> names;
  // Cuts the suffix exactly as ReadShared does when matching, so each name returned here is
  // accepted as RenderOptions::format.
  for (const ImageFormatEntry &entry : ImageFormats())
    names.emplace_back(entry.suffixes[0] + 1);
  return names;
}

} // namespace zolvo
