// The seal spec as the page sees it: a spec document read by the field
// table (with the reader's own messages) and written back as the command
// line's --print-spec writes it; the table itself, from which the page
// takes its fields' limits, defaults and option spellings; the presets; and
// the seal a document describes, classic or designed, in every image format
// with its ground truth and pixels, as the command line makes it.
//
// The fonts the command line finds beside it (the classic glyph font and
// the designed seals' outline font) are embedded in the module's file
// system at /zolvo (web/CMakeLists.txt).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataset/corpus.h"
#include "dataset/page_text.h"
#include "design/encode_design.h"
#include "design/presets.h"
#include "engine/code_page.h"
#include "formats/decode_image.h"
#include "render/designed_seal.h"
#include "render/realism_spec.h"
#include "render/render_spec.h"
#include "spec/fields.h"
#include "spec/spec_json.h"

namespace zolvo {
namespace {

using emscripten::val;

// A spec document's text, named name in messages: {ok, text: the spec as
// seal.json holds it, truth: the spec as a ground truth records it,
// command: the command line that makes its seal} or {ok: false, error: one
// line}.
val ReadSpec(const std::string &text, const std::string &name) {
  SealSpec spec;
  SpecState state;
  state.spec = &spec;
  std::string error;
  const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
  val out = val::object();
  if (!ReadSpecDocument(std::span<const uint8_t>(bytes, text.size()), name, state, error)) {
    out.set("ok", false);
    out.set("error", error);
    return out;
  }
  out.set("ok", true);
  out.set("text", SpecText(spec));
  // As the command line's ground truth records it: without the places of
  // the descriptions, so that run again it writes over none.
  SealSpec made = spec;
  made.jsonOut.reset();
  made.labelsFile.reset();
  out.set("truth", SpecJson(made).dump());
  out.set("command", CommandLineOf(spec));
  return out;
}

std::string FieldTable() { return FieldTableText(); }

std::vector<uint8_t> EmbeddedFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The designed seals' outline font (also the printed text's own), read once.
const std::vector<uint8_t> &DesignFontBytes() {
  static const std::vector<uint8_t> bytes = EmbeddedFile("/zolvo/DejaVuSansCondensed-Bold.ttf");
  return bytes;
}

// The designed seals' outline font, opened once.
TypeFace *DesignFace() {
  static std::unique_ptr<TypeFace> face;
  if (!face) {
    face = std::make_unique<TypeFace>();
    if (!OpenTypeFace(DesignFontBytes(), 0, *face).empty())
      face.reset();
  }
  return face.get();
}

// The edges the designed seals' layouts sampled, kept for the next seals:
// a page draws the same shape again at each key.
EdgeCache &DesignEdges() {
  static EdgeCache edges;
  return edges;
}

// The classic glyph font, opened once.
const SealFont &ClassicFont() {
  static std::unique_ptr<SealFont> font;
  if (!font) {
    font = std::make_unique<SealFont>();
    OpenClassicFont(EmbeddedFile("/zolvo/script"), *font);
  }
  return *font;
}

// The bytes of a Uint8Array (or an array of numbers), copied into the
// module's memory in one call: a font of many megabytes comes with every
// drawing.
std::vector<uint8_t> BytesOf(const val &array) {
  if (array.isUndefined() || array.isNull())
    return {};
  std::vector<uint8_t> bytes(array["length"].as<size_t>());
  if (!bytes.empty())
    val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<void>("set", array);
  return bytes;
}

val Uint8ArrayOf(std::span<const uint8_t> bytes) {
  val view(emscripten::typed_memory_view(bytes.size(), bytes.data()));
  return val::global("Uint8Array").new_(view);
}

// A line in Unicode's composed form (NFC), as the command line composes it.
std::u32string ComposedLine(const std::string &utf8) {
  return DecodeUtf8(val(utf8).call<std::string>("normalize", std::string("NFC"))).value_or(std::u32string{});
}

val Failure(const std::string &error) {
  val out = val::object();
  out.set("ok", false);
  out.set("error", error);
  return out;
}

const char *const kKinds[] = {"png", "bmp", "svg", "jpeg", "pdf"};

const ImageFormatEntry *EntryOfKind(const std::string &kind) {
  const ImageFormat format = kind == "bmp"    ? ImageFormat::Bmp
                             : kind == "svg"  ? ImageFormat::Svg
                             : kind == "jpeg" ? ImageFormat::Jpeg
                             : kind == "pdf"  ? ImageFormat::Pdf
                                              : ImageFormat::Png;
  for (const ImageFormatEntry &entry : ImageFormats())
    if (entry.format == format)
      return &entry;
  return nullptr;
}

// The file name an image of that kind has beside its ground truth.
std::string ImageName(const std::string &kind) {
  return "seal." + std::string(kind == "jpeg" ? "jpg" : kind);
}

// RGBA rows of a classic seal or its realistic impression.
std::vector<uint8_t> ClassicRgba(const Artefacts &made) {
  std::vector<uint8_t> rgba;
  if (!made.photo.pixels.empty())
    return RgbaOfRgb(made.photo);
  const GreyImage coverage = CoverageFromCanvas(*made.canvas);
  const ImageLook &look = made.look;
  rgba.resize(coverage.pixels.size() * 4);
  for (size_t i = 0; i < coverage.pixels.size(); ++i) {
    const bool ink = coverage.pixels[i] != 0;
    const Rgb c = ink ? look.ink : look.paper;
    rgba[4 * i] = c.red, rgba[4 * i + 1] = c.green, rgba[4 * i + 2] = c.blue;
    rgba[4 * i + 3] = ink || !look.transparentPaper ? 255 : 0;
  }
  return rgba;
}

// A designed seal's size and, when wanted, its RGBA pixels.
void SetDesignedPixels(val &out, const SealSpec &spec, const DesignedSeal &made, bool wantPixels) {
  out.set("width", DesignedWidth(made));
  out.set("height", DesignedHeight(made));
  if (wantPixels)
    out.set("pixels", Uint8ArrayOf(DesignedRgba(spec, made)));
}

// The page's printed text a realistic impression lays under the seal, as
// the command line reads --print-text and --print-font: the text file's
// bytes, and the font's (none: the bundled sans). "" when read, else the
// reason naming the file.
std::string ReadPrintText(const SealSpec &spec, const std::vector<uint8_t> &text,
                          const std::vector<uint8_t> &font, PageText &out) {
  if (text.empty())
    return *spec.printText + ": the document names a printed text; pass its bytes as the printText option";
  std::vector<std::string> lines;
  std::string problem;
  if (!ParseCorpus(text, lines, problem))
    return *spec.printText + ": the printed text cannot be used: " + problem;
  out.lines.clear();
  for (const std::string &line : lines)
    out.lines.push_back(DecodeUtf8(line).value_or(U""));
  if (spec.printFont && font.empty())
    return *spec.printFont + ": the document names a font for the printed text; pass its bytes as the "
                             "printFont option";
  out.font = spec.printFont ? font : DesignFontBytes();
  if (const std::string fault = PageFontFault(out.font); !fault.empty())
    return (spec.printFont ? *spec.printFont : std::string("the bundled font")) +
           ": the printed text's font cannot be used: " + fault;
  out.size = spec.printSize ? static_cast<int>(*spec.printSize) : 0;
  return "";
}

// The seal a seal document describes, as `zolvo --spec` makes it: options
// {formats: ["png", "bmp", "svg", "jpeg", "pdf"] (["png"] unless given; []:
// no file, the pixels and the ground truth alone),
// pixels: false to leave them out, truth: false to leave it out, font,
// picture, paper, printText, printFont: the bytes of the files the document
// names (fontIndex as the document's), name: the document's name in
// messages}. Gives {ok: true,
// designed, width, height, png.. pdf: Uint8Array of each format asked for,
// truth: the ground truth's JSON as --json-out writes it beside seal.png
// (seal.jpg, ...: the first format asked for), pixels: RGBA rows} or {ok:
// false, error: one line naming the field}.
val Render(const std::string &text, const val &options) {
  const auto has = [&](const char *key) {
    return !options.isUndefined() && !options.isNull() && !options[key].isUndefined() &&
           !options[key].isNull();
  };
  const std::string name = has("name") ? options["name"].as<std::string>() : "seal.json";
  SealSpec spec;
  SpecState state;
  state.spec = &spec;
  std::string error;
  const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
  if (!ReadSpecDocument(std::span<const uint8_t>(bytes, text.size()), name, state, error))
    return Failure(error);
  std::vector<std::string> kinds;
  if (has("formats")) {
    const int n = options["formats"]["length"].as<int>();
    for (int i = 0; i < n; ++i) {
      const std::string kind = options["formats"][i].as<std::string>();
      if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds) || !EntryOfKind(kind))
        return Failure("formats: no image format \"" + kind + "\"; give png, bmp, svg, jpeg or pdf");
      kinds.push_back(kind);
    }
  } else {
    kinds.push_back("png");
  }
  const bool wantPixels = !has("pixels") || options["pixels"].as<bool>();
  const bool wantTruth = !has("truth") || options["truth"].as<bool>();
  const std::string first = kinds.empty() ? "png" : kinds[0];
  spec.output = ImageName(first);
  if (wantTruth)
    spec.jsonOut = "seal.truth.json";
  spec.labelsFile.reset();
  const std::vector<uint8_t> fontBytes = BytesOf(has("font") ? options["font"] : val::undefined());
  if (spec.fontFile && fontBytes.empty())
    return Failure(*spec.fontFile + ": the document names a font; pass its bytes as the font option");
  val out = val::object();
  out.set("ok", true);
  out.set("designed", spec.design.has_value());

  // A realistic impression's paper, read from the bytes given.
  RgbImage paper;
  const bool realistic = WantsRealism(spec);
  if (realistic && spec.paper && *spec.paper != "generated") {
    const std::vector<uint8_t> paperBytes = BytesOf(has("paper") ? options["paper"] : val::undefined());
    if (paperBytes.empty())
      return Failure(*spec.paper + ": the document names a paper; pass its bytes as the paper option");
    std::string reason;
    if (!DecodeRgbImage(paperBytes, paper, reason))
      return Failure(*spec.paper + ": the paper cannot be used: " + reason);
  }
  // And the text printed on its page.
  PageText pageText;
  const bool printed = realistic && spec.printText;
  if (printed) {
    const std::string fault =
        ReadPrintText(spec, BytesOf(has("printText") ? options["printText"] : val::undefined()),
                      BytesOf(has("printFont") ? options["printFont"] : val::undefined()), pageText);
    if (!fault.empty())
      return Failure(fault);
  }

  if (spec.design) {
    TypeFace *bundled = DesignFace();
    if (!bundled)
      return Failure("the bundled outline font is missing from the engine");
    TypeFace own;
    std::vector<TypeFace *> faces;
    if (spec.fontFile) {
      // The classic glyph font by its size, as the command line opens it.
      const std::string reason = IsClassicFontSize(fontBytes.size())
                                     ? OpenClassicFace(fontBytes, own)
                                     : OpenTypeFace(fontBytes, spec.fontIndex, own);
      if (!reason.empty())
        return Failure(*spec.fontFile + ": not a font a designed seal can use: " + reason);
      faces.push_back(&own);
    }
    faces.push_back(bundled);
    DesignInputs in;
    for (const std::string &line : spec.clockwise)
      in.clockwise.push_back(ComposedLine(line));
    for (const std::string &line : spec.counterClockwise)
      in.counterClockwise.push_back(ComposedLine(line));
    for (const std::string &line : spec.centre)
      in.centre.push_back(ComposedLine(line));
    in.faces = faces;
    in.edges = &DesignEdges();
    const std::vector<uint8_t> picture = BytesOf(has("picture") ? options["picture"] : val::undefined());
    if (spec.pictureFile) {
      if (picture.empty())
        return Failure(*spec.pictureFile +
                       ": the document names a picture; pass its bytes as the picture option");
      in.picture = &picture;
    }
    // As the command line seeds the effects and the realism of a document
    // that gives no seed: here with 0.
    SealSpec seeded = spec;
    if ((!spec.effects.empty() || realistic) && !spec.seed)
      seeded.seed = 0;
    DesignPhotoRequest photo;
    if (!RealismSettingsOf(spec, photo.settings, error))
      return Failure(error);
    if (!paper.pixels.empty())
      photo.paper = &paper;
    if (printed)
      photo.page.text = &pageText;
    photo.page.seals = spec.seals ? static_cast<int>(*spec.seals) : 1;
    photo.page.overlap = spec.overlap;
    // The seal made, or what stopped it.
    const auto Make = [&](bool raster, DesignedSeal &made) -> std::optional<val> {
      const DesignFailure failure = MakeDesigned(seeded, *spec.design, in, raster, photo, made);
      if (failure.picture)
        return Failure(*spec.pictureFile + ": " + failure.message +
                       "; give a PNG or an uncompressed BMP picture");
      if (failure.code != 0)
        return Failure(failure.message);
      return std::nullopt;
    };
    for (size_t i = 0; i < std::max<size_t>(kinds.size(), 1); ++i) {
      // No format asked for: the pixels alone.
      const ImageFormatEntry *entry = kinds.empty() ? nullptr : EntryOfKind(kinds[i]);
      if (!entry) {
        photo.wanted = realistic;
        DesignedSeal made;
        if (std::optional<val> failed = Make(true, made))
          return *failed;
        SetDesignedPixels(out, spec, made, wantPixels);
        if (wantTruth)
          out.set("truth", DesignedTruth(seeded, *spec.design, made));
        break;
      }
      if (entry->vector && (realistic || !spec.effects.empty()))
        return Failure(std::string("the effects and a realistic impression change pixels, which a ") +
                       entry->name + " image has none of; ask for png or jpeg");
      if (entry->format == ImageFormat::Bmp && realistic)
        return Failure(
            "a realistic impression is a photograph of the seal on paper, which a BMP image does not "
            "hold; ask for png or jpeg");
      photo.wanted = realistic || entry->format == ImageFormat::Jpeg;
      const bool raster = !entry->vector || (i == 0 && (wantTruth || wantPixels));
      DesignedSeal made;
      if (std::optional<val> failed = Make(raster, made))
        return *failed;
      std::string reason;
      const std::vector<uint8_t> bytes = EncodeDesigned(seeded, made, entry->format, reason);
      if (bytes.empty())
        return Failure(reason.empty() ? std::string("out of memory while encoding the image")
                                      : "the image could not be encoded: " + reason);
      out.set(kinds[i], Uint8ArrayOf(bytes));
      if (i == 0) {
        SetDesignedPixels(out, spec, made, wantPixels);
        if (wantTruth)
          out.set("truth", DesignedTruth(seeded, *spec.design, made));
      }
    }
    return out;
  }

  // A classic seal, with the classic glyph font or the document's outline font.
  SealFont own;
  const SealFont *font = &ClassicFont();
  if (spec.fontFile) {
    const FontOpening opening = OpenSealFont(fontBytes, spec.fontIndex, own);
    if (opening.status != FontOpenStatus::Opened)
      return Failure(*spec.fontFile + ": not a font zolvo can use" +
                     (opening.reason.empty() ? std::string() : ": " + opening.reason));
    font = &own;
  }
  SpecResources resources;
  resources.font = font;
  const std::vector<uint8_t> picture = BytesOf(has("picture") ? options["picture"] : val::undefined());
  if (spec.pictureFile && picture.empty())
    return Failure(*spec.pictureFile +
                   ": the document names a picture; pass its bytes as the picture option");
  resources.picture = picture;
  if (!paper.pixels.empty())
    resources.paper = &paper;
  if (printed)
    resources.pageText = &pageText;
  const auto codes = [&](const std::vector<std::string> &lines) {
    std::vector<std::u32string> group;
    for (const std::string &line : lines) {
      std::u32string c = ComposedLine(line);
      if (!font->outline)
        for (char32_t &ch : c) {
          const CodePageText t = Utf8ToCodePage(Utf8Of(ch), false);
          ch = !t.problem && t.bytes.size() == 1 ? static_cast<unsigned char>(t.bytes[0]) : 0;
        }
      group.push_back(std::move(c));
    }
    return group;
  };
  resources.lines = {codes(spec.clockwise), codes(spec.counterClockwise), codes(spec.centre)};
  for (size_t i = 0; i < std::max<size_t>(kinds.size(), 1); ++i) {
    // No format asked for: the pixels alone.
    const ImageFormatEntry *entry = kinds.empty() ? nullptr : EntryOfKind(kinds[i]);
    if (entry && entry->designed)
      return Failure(std::string("a ") + entry->name +
                     " image is made of a designed seal's outlines; choose a design");
    SealSpec one = spec;
    if (i > 0)
      one.jsonOut.reset();
    resources.format = entry;
    const Artefacts made = RenderSeal(one, resources);
    if (made.failure == RenderFailure::Realism)
      return Failure("the realistic impression could not be made: " + made.realismError);
    if (made.failure == RenderFailure::Encoding)
      return Failure("the image could not be encoded (out of memory)");
    if (made.failure != RenderFailure::None)
      return Failure("the picture cannot be drawn");
    if (entry)
      out.set(kinds[i], Uint8ArrayOf(made.image));
    if (i == 0) {
      out.set("width", made.width);
      out.set("height", made.height);
      if (wantTruth)
        out.set("truth", made.groundTruth);
      if (wantPixels)
        out.set("pixels", Uint8ArrayOf(ClassicRgba(made)));
    }
  }
  return out;
}

// The presets built in: [{name, description, text: its seal document, as
// --preset NAME reads it}].
val Presets() {
  val list = val::array();
  for (const Preset &preset : BuiltInPresets()) {
    val p = val::object();
    p.set("name", std::string(preset.name));
    auto json = nlohmann::ordered_json::parse(preset.text, nullptr, false);
    std::string description;
    if (json.is_object() && json.contains("description")) {
      if (json["description"].is_string())
        description = json["description"].get<std::string>();
      json.erase("description");
    }
    p.set("description", description);
    p.set("text", json.dump(2) + "\n");
    list.call<void>("push", p);
  }
  return list;
}

} // namespace
} // namespace zolvo

EMSCRIPTEN_BINDINGS(zolvo_spec) {
  emscripten::function("readSpec", &zolvo::ReadSpec);
  emscripten::function("fieldTable", &zolvo::FieldTable);
  emscripten::function("render", &zolvo::Render);
  emscripten::function("presets", &zolvo::Presets);
}
