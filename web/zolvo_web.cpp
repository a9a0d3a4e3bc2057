// The engine as seen from the page: one SealSession per page holds the font,
// the picture, the composed seal and the effect runs applied to it, and hands
// out the pixels and the image files. JavaScript passes plain objects and
// typed arrays; nothing here touches the page.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/code_page.h"
#include "engine/engine.h"
#include "lettering/glyph_cells.h"
#include "render/render.h"
#include "render/render_spec.h"
#include "spec/spec_json.h"

namespace zolvo {
namespace {

using emscripten::val;

std::vector<uint8_t> BytesFrom(const val &array) {
  return emscripten::convertJSArrayToNumberVector<uint8_t>(array);
}

// A group of lines: an array of arrays of glyph codes.
std::vector<std::u32string> LinesFrom(const val &group) {
  std::vector<std::u32string> lines;
  if (group.isUndefined() || group.isNull())
    return lines;
  const int n = group["length"].as<int>();
  for (int g = 0; g < n; ++g) {
    const std::vector<uint32_t> codes = emscripten::convertJSArrayToNumberVector<uint32_t>(group[g]);
    lines.emplace_back(codes.begin(), codes.end());
  }
  return lines;
}

const char *PictureStatusName(PictureStatus status) {
  switch (status) {
  case PictureStatus::Drawn:
    return "drawn";
  case PictureStatus::NotBmp:
    return "not-bmp";
  case PictureStatus::NegativeWidth:
    return "negative-width";
  }
  return "drawn";
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The pixels of an 8-bit bottom-up BMP the centre draws as ink (even palette
// indices), as far as the file holds them.
double PictureInkPixels(const std::vector<uint8_t> &file) {
  if (file.size() < 54)
    return 0;
  const auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(file[at]) | static_cast<uint32_t>(file[at + 1]) << 8 |
           static_cast<uint32_t>(file[at + 2]) << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
  };
  const uint64_t offset = u32(10);
  const int64_t width = static_cast<int32_t>(u32(18));
  const int64_t height = static_cast<int32_t>(u32(22));
  if (width <= 0 || height <= 0)
    return 0;
  const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
  double ink = 0;
  for (int64_t y = 0; y < height; ++y) {
    const uint64_t row = offset + static_cast<uint64_t>(y) * stride;
    if (row + static_cast<uint64_t>(width) > file.size())
      break;
    for (int64_t x = 0; x < width; ++x)
      ink += file[row + static_cast<uint64_t>(x)] % 2 == 0 ? 1 : 0;
  }
  return ink;
}

// The bytes as a fresh Uint8Array owned by JavaScript.
val ToUint8Array(const std::vector<uint8_t> &bytes) {
  val view(emscripten::typed_memory_view(bytes.size(), bytes.data()));
  return val::global("Uint8Array").new_(view);
}

// A line in Unicode's composed form (NFC), as the command line composes it:
// a letter and its combining accents as the one letter they make. The
// browser's own normalisation does it.
std::string Composed(const std::string &utf8) {
  return val(utf8).call<std::string>("normalize", std::string("NFC"));
}

} // namespace

// A line typed on the page as the classic font's characters, as the command
// line converts it: {codes: the glyph code of each character, missing: the
// characters the font's code page lacks}. A missing character gets code 0,
// which has no glyph: it keeps its place and is left blank.
// A character as the classic font's code: its code page 866 byte, or 0 (no
// glyph) for one the code page lacks.
int ClassicCode(char32_t c) {
  const CodePageText text = Utf8ToCodePage(Utf8Of(c), false);
  return !text.problem && text.bytes.size() == 1 ? static_cast<unsigned char>(text.bytes[0]) : 0;
}

val EncodeClassicLine(const std::string &utf8) {
  val codes = val::array();
  val missing = val::array();
  for (const char32_t c : DecodeUtf8(Composed(utf8)).value_or(std::u32string{})) {
    const int code = ClassicCode(c);
    codes.call<void>("push", code);
    if (code == 0)
      missing.call<void>("push", Utf8Of(c));
  }
  val out = val::object();
  out.set("codes", codes);
  out.set("missing", missing);
  return out;
}

class SealSession {
public:
  // The classic glyph font: the first 57375 bytes; a short file leaves the
  // rest blank. Returns the number of bytes taken.
  int LoadFont(const val &bytes) {
    const std::vector<uint8_t> data = BytesFrom(bytes);
    return static_cast<int>(OpenClassicFont(data, bundled_));
  }

  // A font file for the lettering, as the command line's --font and
  // --font-index take it: face faceIndex of a TrueType or OpenType font (the
  // text is then Unicode), or a classic glyph font of 57375 bytes. Returns
  // {ok, outline, reason, family, style, faces}; when not ok the font in use
  // stays as it was.
  val LoadLetteringFont(const val &bytes, int faceIndex) {
    auto font = std::make_unique<SealFont>();
    const FontOpening opening = OpenSealFont(BytesFrom(bytes), faceIndex, *font);
    val out = val::object();
    out.set("faces", static_cast<double>(opening.faceCount));
    if (opening.status != FontOpenStatus::Opened) {
      out.set("ok", false);
      out.set("reason", opening.reason);
      return out;
    }
    uploaded_ = std::move(font);
    useUploaded_ = true;
    out.set("ok", true);
    out.set("outline", uploaded_->outline);
    if (uploaded_->outline) {
      out.set("family", uploaded_->outlineFont.family);
      out.set("style", uploaded_->outlineFont.style);
    }
    return out;
  }

  // Back to the bundled glyph font.
  void UseBundledFont() { useUploaded_ = false; }

  // A line as the glyphs of the font in use: {codes, missing} as
  // EncodeClassicLine gives them for a classic font; for an outline font the
  // code points, missing the characters it has no glyph for (blanks need
  // none, nor "*" where it stands for a dot: starIsDot).
  val EncodeLine(const std::string &utf8, bool starIsDot) {
    if (!Font().outline)
      return EncodeClassicLine(utf8);
    val codes = val::array();
    val missing = val::array();
    for (const char32_t c : DecodeUtf8(Composed(utf8)).value_or(std::u32string{})) {
      codes.call<void>("push", static_cast<double>(c));
      if (!IsBlankCharacter(c) && !(starIsDot && c == U'*') && !FontHasGlyph(Font(), c))
        missing.call<void>("push", Utf8Of(c));
    }
    val out = val::object();
    out.set("codes", codes);
    out.set("missing", missing);
    return out;
  }

  // The picture file's bytes as the command line takes them: a PNG turned
  // into the BMP of its ink, a BMP stored top down turned upright, any other
  // BMP as it stands (composing judges a file that is none). Returns {png,
  // ok, error} and, for a BMP the centre cannot read, {flaw: "top-down" |
  // "bits" | "compressed" | "truncated", bits, rows, rowsInFile}: ok is false
  // then, and for a broken PNG (with libpng's words in error), and for a
  // picture over the limits (tooLarge, the limit in error). A PNG's ink is
  // its pixels darker than threshold (0..255), as --threshold takes it, or
  // with invert those not darker, as --invert.
  // inkPixels: how many pixels of a picture read are ink (0: the centre
  // stays empty).
  val SetPicture(const val &bytes, int threshold, bool invert) {
    const std::vector<uint8_t> data = BytesFrom(bytes);
    val out = val::object();
    out.set("png", LooksLikePng(data));
    if (data.size() > kMaxPictureFileBytes) {
      out.set("ok", false);
      out.set("tooLarge", true);
      out.set("error",
              "the file is over the limit of " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB");
      out.set("inkPixels", 0);
      picture_.clear();
      return out;
    }
    const PreparedPicture picture = PreparePicture(data, threshold, invert);
    out.set("ok", picture.problem == PictureProblem::None);
    out.set("tooLarge", picture.problem == PictureProblem::PngTooLarge);
    out.set("error", picture.pngError);
    const char *flaw = picture.problem == PictureProblem::TopDown        ? "top-down"
                       : picture.problem == PictureProblem::BitsPerPixel ? "bits"
                       : picture.problem == PictureProblem::Compressed   ? "compressed"
                       : picture.problem == PictureProblem::Truncated    ? "truncated"
                                                                         : nullptr;
    if (flaw) {
      out.set("flaw", std::string(flaw));
      out.set("bits", picture.flaws.bitsPerPixel);
      out.set("rows", static_cast<double>(picture.flaws.rows));
      out.set("rowsInFile", static_cast<double>(picture.flaws.rowsInFile));
    }
    // Kept as the centre reads it; a file that is no picture as it stands,
    // for composing to judge.
    if (picture.problem == PictureProblem::None)
      picture_.assign(picture.bmp.begin(), picture.bmp.end());
    else if (picture.problem == PictureProblem::NotAPicture)
      picture_ = data;
    else
      picture_.clear();
    out.set("inkPixels", PictureInkPixels(picture_));
    return out;
  }
  void ClearPicture() { picture_.clear(); }

  // request: {clockwise, counterClockwise, centre: arrays of code arrays,
  // centreKind: "emblem" | "text" | "picture" | "none", secondStar,
  // doubleFrame}. The effect runs are dropped: the caller applies them again.
  val Compose(const val &request) {
    const auto start = std::chrono::steady_clock::now();
    SealRequest r;
    r.clockwise = LinesFrom(request["clockwise"]);
    r.counterClockwise = LinesFrom(request["counterClockwise"]);
    r.centre = LinesFrom(request["centre"]);
    r.centreKind = CentreKindOfName(request["centreKind"].as<std::string>());
    r.secondStar = request["secondStar"].as<bool>();
    r.doubleFrame = request["doubleFrame"].as<bool>();
    seal_ = std::move(r);
    RenderRequest render;
    render.seal = seal_;
    Artefacts made = RenderSeal(render, Inputs());
    base_ = std::move(made.canvas);
    steps_.clear();
    val out = val::object();
    out.set("complete", made.failure == RenderFailure::None);
    out.set("picture", std::string(PictureStatusName(made.pictureStatus)));
    out.set("innerRingRadius", made.geometry.innerRingRadius);
    out.set("milliseconds", MillisecondsSince(start));
    return out;
  }

  // Applies the runs [{kind: "smear" | "knock-out", lines, tolerance,
  // pattern}] in order to the composed seal, with one generator seeded once:
  // what `--seed` and the effect options do on the command line. Runs already
  // applied with the same seed are kept, so undo, redo and a new run cost
  // only what changed.
  val ApplyEffects(uint32_t seed, const val &runs) {
    const auto start = std::chrono::steady_clock::now();
    if (seed != seed_ || !seeded_) {
      steps_.clear();
      seed_ = seed;
      seeded_ = true;
    }
    const int n = runs["length"].as<int>();
    std::vector<EffectRun> wanted;
    for (int i = 0; i < n; ++i) {
      const val run = runs[i];
      EffectRun e;
      e.kind = run["kind"].as<std::string>() == "smear" ? EffectKind::Smear : EffectKind::KnockOut;
      e.lineCount = static_cast<uint16_t>(run["lines"].as<int>());
      e.tolerance = static_cast<uint8_t>(run["tolerance"].as<int>());
      e.pattern = static_cast<uint8_t>(run["pattern"].as<int>());
      wanted.push_back(e);
    }
    size_t keep = 0;
    while (keep < steps_.size() && keep < wanted.size() && steps_[keep].run == wanted[keep])
      ++keep;
    steps_.resize(keep);
    for (size_t i = keep; i < wanted.size(); ++i) {
      Step step;
      step.run = wanted[i];
      if (i == 0) {
        step.canvas = *base_;
        SeedRandom(step.random, seed_);
      } else {
        step.canvas = steps_[i - 1].canvas;
        step.random = steps_[i - 1].random;
      }
      ApplyEffect(step.canvas, step.random, step.run, {}, &step.walked);
      steps_.push_back(std::move(step));
    }
    val out = val::object();
    out.set("milliseconds", MillisecondsSince(start));
    return out;
  }

  // The seal as 768 x 768 RGBA, rows from the top: ink in (r, g, b), paper
  // transparent (0, 0, 0, 0) or opaque in the paper colour. The view is
  // valid until the next call.
  val Rgba(int inkRgb, bool transparent, int paperRgb) {
    const Canvas &canvas = Current();
    rgba_.resize(static_cast<size_t>(kCanvasSize) * kCanvasSize * 4);
    const uint8_t ink[4] = {static_cast<uint8_t>(inkRgb >> 16), static_cast<uint8_t>(inkRgb >> 8),
                            static_cast<uint8_t>(inkRgb), 255};
    const uint8_t paper[4] = {static_cast<uint8_t>(transparent ? 0 : paperRgb >> 16),
                              static_cast<uint8_t>(transparent ? 0 : paperRgb >> 8),
                              static_cast<uint8_t>(transparent ? 0 : paperRgb),
                              static_cast<uint8_t>(transparent ? 0 : 255)};
    uint8_t *p = rgba_.data();
    for (int y = 1; y <= kCanvasSize; ++y) {
      for (int column = 0; column < kCanvasSize / 8; ++column) {
        const uint8_t byte = CanvasByte(canvas, column, y);
        for (int bit = 7; bit >= 0; --bit, p += 4) {
          const uint8_t *c = (byte >> bit) & 1 ? ink : paper;
          p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = c[3];
        }
      }
    }
    return val(emscripten::typed_memory_view(rgba_.size(), rgba_.data()));
  }

  // An image file ("png", "bmp", "svg") or the ground truth ("truth") of the
  // seal a spec describes (specText: the page's spec, as seal.json holds
  // it), made as the command line makes it from the same spec: RenderSeal
  // of the spec, with the font and the picture the page was given. The
  // ground truth names the PNG beside it. Null for a spec the reader
  // refuses.
  val SpecFile(const std::string &kind, const std::string &specText) const {
    SealSpec spec;
    SpecState state;
    state.spec = &spec;
    std::string error;
    const auto *bytes = reinterpret_cast<const uint8_t *>(specText.data());
    if (!ReadSpecDocument(std::span<const uint8_t>(bytes, specText.size()), "seal.json", state, error))
      return val::null();
    SpecResources resources;
    resources.font = &Font();
    resources.picture = picture_;
    resources.lines = {Codes(spec.clockwise), Codes(spec.counterClockwise), Codes(spec.centre)};
    if (kind == "truth") {
      spec.output = "seal.png";
      spec.jsonOut = "seal.truth.json";
      return val(RenderSeal(spec, resources).groundTruth);
    }
    spec.output = "seal." + kind;
    resources.format = &FormatEntry(kind == "bmp"   ? ImageFormat::Bmp
                                    : kind == "svg" ? ImageFormat::Svg
                                                    : ImageFormat::Png);
    return ToUint8Array(RenderSeal(spec, resources).image);
  }

private:
  struct Step {
    EffectRun run;
    Canvas canvas;
    RandomSource random;
    std::vector<EffectLine> walked;
  };

  const Canvas &Current() const { return steps_.empty() ? *base_ : steps_.back().canvas; }

  const SealFont &Font() const { return useUploaded_ && uploaded_ ? *uploaded_ : bundled_; }

  // What the seal is drawn from: the font in use and the picture.
  Resources Inputs() const {
    Resources resources;
    resources.font = &Font();
    resources.picture = picture_;
    return resources;
  }

  // The lines as the font in use draws them: code page 866 bytes for a
  // classic font, code points for an outline font (a character the font
  // lacks drawn blank).
  std::vector<std::u32string> Codes(const std::vector<std::string> &lines) const {
    std::vector<std::u32string> out;
    for (const std::string &line : lines) {
      std::u32string codes = DecodeUtf8(Composed(line)).value_or(std::u32string{});
      if (!Font().outline)
        for (char32_t &c : codes)
          c = static_cast<char32_t>(ClassicCode(c));
      out.push_back(std::move(codes));
    }
    return out;
  }

  SealFont bundled_;
  std::unique_ptr<SealFont> uploaded_; // a font the page was given
  bool useUploaded_ = false;
  std::vector<uint8_t> picture_;
  SealRequest seal_;
  std::unique_ptr<Canvas> base_ = std::make_unique<Canvas>();
  std::vector<Step> steps_;
  uint32_t seed_ = 0;
  bool seeded_ = false;
  std::vector<uint8_t> rgba_;
};

} // namespace zolvo

EMSCRIPTEN_BINDINGS(zolvo_web) {
  // The largest picture file read: the page reads no more of a larger one
  // than it takes to see it is over.
  emscripten::constant("maxPictureFileBytes", static_cast<double>(zolvo::kMaxPictureFileBytes));
  emscripten::class_<zolvo::SealSession>("SealSession")
      .constructor<>()
      .function("loadFont", &zolvo::SealSession::LoadFont)
      .function("loadLetteringFont", &zolvo::SealSession::LoadLetteringFont)
      .function("useBundledFont", &zolvo::SealSession::UseBundledFont)
      .function("encodeLine", &zolvo::SealSession::EncodeLine)
      .function("setPicture", &zolvo::SealSession::SetPicture)
      .function("clearPicture", &zolvo::SealSession::ClearPicture)
      .function("compose", &zolvo::SealSession::Compose)
      .function("applyEffects", &zolvo::SealSession::ApplyEffects)
      .function("rgba", &zolvo::SealSession::Rgba)
      .function("specFile", &zolvo::SealSession::SpecFile);
}
