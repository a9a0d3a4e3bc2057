#include "cli/design_run.h"

#include <cerrno>
#include <cstring>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/dataset_run.h"
#include "engine/code_page.h"
#include "engine/exit_codes.h"
#include "engine/picture_png.h"
#include "engine/quote.h"
#include "formats/encode_jpeg.h"
#include "formats/encode_png_rgb.h"
#include "formats/formats.h"
#include "platform/fd_write.h"
#include "platform/files.h"
#include "render/designed_seal.h"
#include "render/realism_spec.h"
#include "spec/messages.h"
#include "spec/spec_json.h"

namespace zolvo {

namespace {

constexpr size_t kMaxFontFileBytes = size_t{256} << 20;
const char *const kDesignFont = "DejaVuSansCondensed-Bold.ttf";

enum class DesignFormat { Png, Bmp, Svg, Pdf, Jpeg };

bool EndsWith(const std::string &s, const char *suffix) {
  const size_t n = std::strlen(suffix);
  if (s.size() < n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
      return false;
  return true;
}

bool Lines(const ModernEnvironment &env, const std::vector<std::string> &lines, const char *option,
           std::vector<std::u32string> &out) {
  for (size_t i = 0; i < lines.size(); ++i) {
    int column = 0;
    std::optional<std::u32string> text = DecodeUtf8(lines[i], &column);
    if (!text) {
      SayLine(env, Format(Tr("%s %zu: not UTF-8 at column %d"), option, i + 1, column));
      return false;
    }
    out.push_back(*text);
  }
  return true;
}

// The font files a data set's workers open their faces from: each read
// once, by the first that needs it, and shared (the faces only read them).
struct FontFiles {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> bytes;
};

bool OpenFace(const ModernEnvironment &env, const std::string &path, const std::string &shown, long index,
              FontFiles *files, TypeFace &face, int &code) {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  std::unique_lock<std::mutex> lock;
  if (files) {
    lock = std::unique_lock<std::mutex>(files->mutex);
    if (const auto found = files->bytes.find(path); found != files->bytes.end())
      bytes = found->second;
  }
  if (!bytes) {
    ReadLimits limits;
    limits.limit = kMaxFontFileBytes;
    FileBytes file = ReadFileWithin(path, limits);
    if (!file.ok) {
      SayLine(env, Format(Tr("%s: cannot read the font: %s"), QuoteFileName(shown).c_str(),
                          std::strerror(file.error)));
      code = kExitNoInput;
      return false;
    }
    bytes = std::make_shared<const std::vector<uint8_t>>(std::move(file.bytes));
    if (files)
      files->bytes[path] = bytes;
  }
  if (lock)
    lock.unlock();
  // The classic glyph font by its size, its glyphs traced; any other an
  // outline font.
  const std::string reason = IsClassicFontSize(bytes->size()) ? OpenClassicFace(*bytes, face)
                                                              : OpenTypeFace(std::move(bytes), index, face);
  if (!reason.empty()) {
    SayLine(env, Format(Tr("%s: not a font a designed seal can use: %s"), QuoteFileName(shown).c_str(),
                        reason.c_str()));
    code = kExitDataError;
    return false;
  }
  return true;
}

int WriteOut(const ModernEnvironment &env, const std::string &path, std::span<const uint8_t> bytes) {
  if (path == "-") {
    if (!WriteAll(env.outFd, bytes.data(), bytes.size())) {
      SayLine(env, Format(Tr("%s: cannot be written: %s"), Tr("standard output"), std::strerror(errno)));
      return kExitWriteError;
    }
    return 0;
  }
  PendingFile pending;
  const FileWriteResult written = ReplaceFile(path, bytes, &pending, env.flushEachFile);
  if (!written.written) {
    SayLine(env, Format(Tr("%s: cannot be written: %s"), QuoteFileName(path).c_str(),
                        std::strerror(written.error)));
    return written.created ? kExitWriteError : kExitCannotCreate;
  }
  return 0;
}

// The picture file's bytes, read within its limits.
int ReadDesignPicture(const ModernOptions &options, const ModernEnvironment &env,
                      std::vector<uint8_t> &bytes) {
  const std::string &path = *options.pictureFile;
  const std::string name = QuoteFileName(path == "-" ? Tr("standard input") : path);
  ReadLimits limits;
  limits.limit = kMaxPictureFileBytes;
  limits.headBytes = kPictureSignatureBytes;
  limits.acceptHead = [](std::span<const uint8_t> head) { return LooksLikePng(head) || LooksLikeBmp(head); };
  FileBytes file = ReadFileWithin(path == "-" ? "/dev/stdin" : path, limits);
  if (!file.ok) {
    SayLine(env, Format(Tr("%s: cannot read the picture: %s"), name.c_str(), std::strerror(file.error)));
    return kExitNoInput;
  }
  if (file.overLimit) {
    SayLine(env, Format(Tr("%s: the picture file is over the limit of %llu MiB; give a smaller picture"),
                        name.c_str(), static_cast<unsigned long long>(kMaxPictureFileBytes >> 20)));
    return kExitDataError;
  }
  bytes = std::move(file.bytes);
  return 0;
}

} // namespace

// Every face a thread opened, by file and face index, and the edges its
// seals sampled.
struct DesignShelf {
  std::map<std::pair<std::string, long>, std::unique_ptr<TypeFace>> faces;
  EdgeCache edges;
  FontFiles *files = nullptr; // the files shared with other threads' shelves; none: each read here
};

void DesignShelfDeleter::operator()(DesignShelf *shelf) const { delete shelf; }

DesignShelfHandle MakeDesignShelf() { return DesignShelfHandle(new DesignShelf); }

namespace {

// The faces a designed seal is set in: the font named, then the bundled one
// for what it lacks; opened here or taken from the thread's shelf.
struct DesignFaces {
  TypeFace own, bundled;
  std::vector<TypeFace *> faces;
};

bool ShelvedFace(const ModernEnvironment &env, const std::string &path, const std::string &shown, long index,
                 TypeFace &opened, TypeFace *&face, int &code) {
  if (!env.designShelf) {
    face = &opened;
    return OpenFace(env, path, shown, index, nullptr, opened, code);
  }
  std::unique_ptr<TypeFace> &slot = env.designShelf->faces[{path, index}];
  if (!slot) {
    auto fresh = std::make_unique<TypeFace>();
    if (!OpenFace(env, path, shown, index, env.designShelf->files, *fresh, code)) {
      env.designShelf->faces.erase({path, index});
      return false;
    }
    slot = std::move(fresh);
  }
  face = slot.get();
  return true;
}

int OpenFaces(const ModernOptions &options, const ModernEnvironment &env, DesignFaces &out) {
  int code = 0;
  TypeFace *face = nullptr;
  if (options.fontFile) {
    if (!ShelvedFace(env, *options.fontFile, *options.fontFile, options.fontIndex, out.own, face, code))
      return code;
    out.faces.push_back(face);
  }
  if (!ShelvedFace(env, env.dataDir + "/" + kDesignFont, kDesignFont, 0, out.bundled, face, code))
    return code;
  out.faces.push_back(face);
  return 0;
}

// The seal made from the options' lines and picture, its failure said.
int MakeDesigned(const ModernOptions &options, const DesignFields &design, const ModernEnvironment &env,
                 const DesignFaces &faces, bool raster, const DesignPhotoRequest &photo, DesignedSeal &out) {
  DesignInputs in;
  if (!Lines(env, options.clockwise, "--line", in.clockwise) ||
      !Lines(env, options.counterClockwise, "--ccw-line", in.counterClockwise) ||
      !Lines(env, options.centre, "--centre-line", in.centre))
    return kExitDataError;
  std::vector<uint8_t> picture;
  if (options.pictureFile) {
    if (const int code = ReadDesignPicture(options, env, picture); code != 0)
      return code;
    in.picture = &picture;
  }
  in.faces = faces.faces;
  if (env.designShelf)
    in.edges = &env.designShelf->edges;
  const DesignFailure failure = MakeDesigned(options, design, in, raster, photo, out);
  if (failure.code == 0)
    return 0;
  if (failure.picture) {
    const std::string &path = *options.pictureFile;
    SayLine(env, Format(Tr("%s: %s; give a PNG or an uncompressed BMP picture"),
                        QuoteFileName(path == "-" ? Tr("standard input") : path).c_str(),
                        failure.message.c_str()));
  } else {
    SayLine(env, failure.message);
  }
  return failure.code;
}

} // namespace

int RunDesignedSeal(const ModernOptions &options, const DesignFields &design, const ModernEnvironment &env) {
  const bool realistic = WantsRealism(options) || options.dataset;
  // The image's format by its name's suffix.
  DesignFormat format = DesignFormat::Png;
  if (EndsWith(options.output, ".pdf")) {
    format = DesignFormat::Pdf;
  } else if (const ImageFormatEntry *entry = FormatOfFileName(options.output)) {
    format = entry->format == ImageFormat::Bmp    ? DesignFormat::Bmp
             : entry->format == ImageFormat::Svg  ? DesignFormat::Svg
             : entry->format == ImageFormat::Jpeg ? DesignFormat::Jpeg
                                                  : DesignFormat::Png;
  } else if (options.output != "-" && !options.dataset) {
    SayLine(env,
            Format(Tr("%s: cannot tell the image format from the name; end it in .png, .jpg, .bmp, .svg or "
                      ".pdf"),
                   QuoteFileName(options.output).c_str()));
    return kExitUsage;
  }
  const bool vector = format == DesignFormat::Svg || format == DesignFormat::Pdf;
  if (vector && !options.dataset && (realistic || !options.effects.empty())) {
    SayLine(env,
            Format(Tr("%s: the effects and a realistic impression change pixels, which a vector image has "
                      "none of; write a .png or a .jpg"),
                   QuoteFileName(options.output).c_str()));
    return kExitUsage;
  }
  if (format == DesignFormat::Bmp && realistic) {
    SayLine(env,
            Format(Tr("%s: a realistic impression is a photograph of the seal on paper, which a BMP image "
                      "does not hold; write a .png or a .jpg"),
                   QuoteFileName(options.output).c_str()));
    return kExitUsage;
  }
  if (options.inputFile) {
    SayLine(env, Tr("a designed seal takes its text from --line, --ccw-line and --centre-line, not from -i"));
    return kExitUsage;
  }
  DesignPhotoRequest photo;
  photo.wanted = realistic || format == DesignFormat::Jpeg;
  RgbImage paper;
  if (photo.wanted) {
    std::string error;
    if (!RealismSettingsOf(options, photo.settings, error)) {
      SayLine(env, error);
      return env.batchRecord ? kExitDataError : kExitUsage;
    }
    if (options.paper && *options.paper != "generated") {
      if (const int code = ReadPaperImage(options, env, paper); code != 0)
        return code;
      photo.paper = &paper;
    }
  }
  PageText pageText;
  if (options.printText) {
    if (const int code = ReadPageText(options, env, pageText); code != 0)
      return code;
    photo.page.text = &pageText;
  }
  photo.page.seals = options.seals ? static_cast<int>(*options.seals) : 1;
  photo.page.overlap = options.overlap;
  // A data set's threads read each font file once between them, this one
  // first (its shelf is the one it makes seals with when it makes them).
  FontFiles fontFiles;
  std::mutex mutex;
  std::map<std::thread::id, DesignShelfHandle> shelves;
  ModernEnvironment opening = env;
  if (options.dataset && !env.designShelf) {
    DesignShelfHandle &first = shelves[std::this_thread::get_id()];
    first = MakeDesignShelf();
    first->files = &fontFiles;
    opening.designShelf = first.get();
  }
  DesignFaces faces;
  if (const int code = OpenFaces(options, opening, faces); code != 0)
    return code;
  ModernOptions seeded = options;
  if ((!options.effects.empty() || realistic) && !options.seed)
    seeded.seed = env.freshSeed ? env.freshSeed() : 0;

  if (options.dataset) {
    // Each worker keeps a shelf of its own: its faces and edges.
    const auto shelfHere = [&]() -> DesignShelf * {
      const std::lock_guard<std::mutex> lock(mutex);
      DesignShelfHandle &slot = shelves[std::this_thread::get_id()];
      if (!slot) {
        slot = MakeDesignShelf();
        slot->files = &fontFiles;
      }
      return slot.get();
    };
    return RunDataset(
        seeded, env, seeded.seed.value_or(0), [&](const ModernOptions &seal, bool, DatasetJob &job) -> int {
          job = [&, seal](const ModernEnvironment &said, DatasetSeal &made) -> int {
            ModernEnvironment here = said;
            here.designShelf = shelfHere();
            DesignFaces faces;
            if (const int code = OpenFaces(options, here, faces); code != 0)
              return code;
            DesignedSeal drawn;
            if (const int code = MakeDesigned(seal, design, here, faces, true, photo, drawn); code != 0)
              return code;
            made.photo = std::move(drawn.photo->seal.image);
            made.width = made.photo.width;
            made.height = made.photo.height;
            made.regions = std::move(drawn.photo->regions);
            std::string error;
            if (DatasetImagesAreJpeg(seal)) {
              if (!EncodeJpeg(made.photo, seal.jpegQuality, made.image, error, 0, kDatasetFullChromaQuality))
                made.image.clear();
            } else {
              made.image = EncodeRgbPng(made.photo, PngCompressionOf(seal));
            }
            if (made.image.empty()) {
              SayLine(said, error.empty() ? std::string(Tr("out of memory while encoding the image"))
                                          : Format(Tr("%s: the image could not be encoded: %s"),
                                                   QuoteFileName(seal.output).c_str(), error.c_str()));
              return kExitSoftware;
            }
            return 0;
          };
          return 0;
        });
  }

  const bool raster = !vector || options.jsonOut;
  DesignedSeal made;
  if (const int code = MakeDesigned(seeded, design, env, faces, raster, photo, made); code != 0)
    return code;
  std::string error;
  const ImageFormat imageFormat = format == DesignFormat::Bmp    ? ImageFormat::Bmp
                                  : format == DesignFormat::Svg  ? ImageFormat::Svg
                                  : format == DesignFormat::Pdf  ? ImageFormat::Pdf
                                  : format == DesignFormat::Jpeg ? ImageFormat::Jpeg
                                                                 : ImageFormat::Png;
  const std::vector<uint8_t> bytes = EncodeDesigned(options, made, imageFormat, error);
  if (bytes.empty()) {
    SayLine(env, error.empty() ? std::string(Tr("out of memory while encoding the image"))
                               : Format(Tr("%s: the image could not be encoded: %s"),
                                        QuoteFileName(options.output).c_str(), error.c_str()));
    return kExitSoftware;
  }
  int code = 0;
  if ((code = WriteOut(env, options.output, bytes)) != 0)
    return code;
  if (options.jsonOut) {
    const std::string text = DesignedTruth(seeded, design, made);
    if ((code = WriteOut(env, *options.jsonOut,
                         {reinterpret_cast<const uint8_t *>(text.data()), text.size()})) != 0)
      return code;
  }
  if (options.labelsFile) {
    const std::string image = options.output == "-" || *options.labelsFile == "-"
                                  ? options.output
                                  : PathSeenFrom(options.output, DirectoryOfPath(*options.labelsFile));
    const std::string line = DesignedLabelLine(options, design, made, image);
    if (env.labelLine) {
      *env.labelLine = line;
    } else if (*options.labelsFile == "-") {
      if ((code = WriteOut(env, "-", {reinterpret_cast<const uint8_t *>(line.data()), line.size()})) != 0)
        return code;
    } else {
      int error = 0;
      if (!AppendToFile(*options.labelsFile, {reinterpret_cast<const uint8_t *>(line.data()), line.size()},
                        error)) {
        SayLine(env, Format(Tr("%s: cannot be written: %s"), QuoteFileName(*options.labelsFile).c_str(),
                            std::strerror(error)));
        return kExitCannotCreate;
      }
    }
  }
  return 0;
}

} // namespace zolvo
