/*
 * Turns one set of parsed options into a finished seal: the image, and when asked for, its ground
 * truth and label line. RunSingleSeal is the entry; it hands a designed seal to RunDesignedSeal
 * and all others to RunSeal. RunSeal first refuses clashing or unusable outputs, then reads text,
 * font, picture and paper into one SpecResources, draws with RenderSeal, and writes the files
 * last. A dataset leaves that path before the drawing and hands RunDataset a callback that
 * prepares one job per call. Helpers stop a run by saying the reason and throwing Failed, which
 * carries the exit code back up.
 */
#include "cli/modern_run.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "cli/dataset_run.h"
#include "cli/design_run.h"
#include "cli/modern_text.h"
#include "cli/progress.h"
#include "dataset/corpus.h"
#include "dataset/crop.h"
#include "dataset/labels.h"
#include "engine/quote.h"
#include "formats/decode_image.h"
#include "formats/encode_png_rgb.h"
#include "formats/formats.h"
#include "platform/fd_write.h"
#include "platform/files.h"
#include "platform/shutdown.h"
#include "render/realism_spec.h"
#include "render/render_spec.h"
#include "spec/messages.h"
#include "spec/spec_json.h"

namespace zolvo {
namespace {

// Enough for any seal text file: five lines in each of three groups, and
// room for the lines a file may hold after them.
constexpr size_t kTextFileLimit = 1 << 20;

// Thrown to end a run early. It holds only the exit code, so the words for the user have to be
// said before the throw; whoever catches it has nothing left to print.
struct Failed {
  int code;
};

// Copies the text into a string at once, since strerror may reuse its buffer at the next call.
std::string Reason(int error) { return std::strerror(error); }

// The switch has no default, so a compiler can warn when a new Stage lacks a name; the empty
// string after it answers a value outside the enum.
const char *StageName(Stage stage) {
  switch (stage) {
  case Stage::Rings:
    return Tr("rings");
  case Stage::Centre:
    return Tr("centre");
  case Stage::Lettering:
    return Tr("lettering");
  case Stage::Effect:
    return Tr("effect");
  }
  return "";
}

// The number is padded to three places so that the percent sign stays put as it grows: 7 is shown
// as "  7%". Values outside 0 to 100 are clamped, so 120 reads 100%.
void ShowStage(ProgressPrinter &line, const std::string &stage, int percent) {
  line.Show(Format("%s %3d%%", stage.c_str(), std::clamp(percent, 0, 100)));
}

// Where the image goes and in which format. The PNG default is what standard output gets, as there
// is no file name to tell a format from; format points at a table entry and is not owned.
struct Output {
  bool toStdout = false;
  const ImageFormatEntry *format = &FormatEntry(ImageFormat::Png);
};

// The suffixes of the image formats, as a list: ".png, .bmp or .svg".
std::string SuffixList() {
  std::vector<std::string> suffixes;
  for (const ImageFormatEntry &entry : ImageFormats())
    suffixes.insert(suffixes.end(), entry.suffixes.begin(), entry.suffixes.end());
  // Needs at least one suffix in the table, since front() of an empty vector is undefined.
  std::string list = suffixes.front();
  // The last suffix is joined with the translated "or", those before it with a comma. With three
  // suffixes, i = 1 gets ", " (2 < 3) and i = 2 gets " or ".
  for (size_t i = 1; i < suffixes.size(); ++i)
    list += (i + 1 < suffixes.size() ? std::string(", ") : std::string(Tr(" or "))) + suffixes[i];
  return list;
}

// Settles the output before any text, font or picture is read, so a command line that cannot work
// fails without that effort. Past these checks, RunSeal can rely on a format that suits the
// options.
Output ChooseOutput(const ModernOptions &options, const ModernEnvironment &env) {
  Output out;
  // Each comparison adds 0 or 1. With -o - and --labels - the sum is 2, and the run is refused
  // because the two outputs would be mixed in one stream.
  const int toStdout = (options.output == "-") + (options.jsonOut && *options.jsonOut == "-") +
                       (options.labelsFile && *options.labelsFile == "-");
  if (toStdout > 1) {
    SayLine(env, Tr("-o, --json-out and --labels: only one of them can be - (standard output)"));
    throw Failed{kExitUsage};
  }
  if (options.output == "-") {
    if (env.outIsTerminal) {
      SayLine(env,
              Tr("-o -: standard output is a terminal, and a PNG image there is noise; redirect it to a file "
                 "or a pipe, or name a file with -o"));
      throw Failed{kExitUsage};
    }
    out.toStdout = true;
    // Leaves with the default PNG; the checks below concern the format a file name stands for.
    return out;
  }
  // Null when the name's ending belongs to no known format, so it has to be tested before the
  // fields below are read.
  out.format = FormatOfFileName(options.output);
  if (!out.format) {
    SayLine(env, Format(Tr("%s: cannot tell the image format from the name; end it in %s"),
                        QuoteFileName(options.output).c_str(), SuffixList().c_str()));
    throw Failed{kExitUsage};
  }
  // Seals with a design never get here, as RunSingleSeal sends them elsewhere. A format that needs
  // a design's outlines can therefore be refused outright.
  if (out.format->designed) {
    SayLine(env, Format(Tr("%s: a %s image is made of a designed seal's outlines; choose a design (--preset "
                           "NAME) or write a .svg"),
                        QuoteFileName(options.output).c_str(), out.format->name));
    throw Failed{kExitUsage};
  }
  if (WantsRealism(options) && !out.format->photos) {
    SayLine(env, Format(Tr("%s: a realistic impression is a photograph of the seal on paper, which a %s "
                           "image does not hold; write a .png or a .jpg"),
                        QuoteFileName(options.output).c_str(), out.format->name));
    throw Failed{kExitUsage};
  }
  // Effects with a vector format pass only when svgEffectsRaster is set; without effects the
  // vector image needs no such choice.
  if (out.format->vector && !options.effects.empty() && !options.svgEffectsRaster) {
    SayLine(env,
            Format(Tr("%s: the effects change pixels, which a vector image has none of; "
                      "--svg-effects raster carries them in the SVG as an embedded mask, or write a .png"),
                   QuoteFileName(options.output).c_str()));
    throw Failed{kExitUsage};
  }
  return out;
}

// For messages only: reading still takes the name as given, where "-" has its meaning.
std::string InputName(const std::string &name) { return name == "-" ? Tr("standard input") : name; }

// Bridges the text functions, which report through a TextOutcome, to the Failed exception used
// here. The outcome brings its own exit code, so the caller need not choose one.
void Check(const ModernEnvironment &env, const TextOutcome &outcome) {
  if (!outcome.ok) {
    SayLine(env, outcome.error);
    throw Failed{outcome.exitCode};
  }
}

// Gathers the seal's text from the file, if one is named, and then from the options, into the same
// groups. With neither, the file step is skipped and only AddOptionLines has a say.
SealLines ReadLines(const ModernOptions &options, const ModernEnvironment &env) {
  SealLines lines;
  if (options.inputFile) {
    const std::string name = QuoteFileName(InputName(*options.inputFile));
    ReadLimits limits;
    // The message below shows this limit shifted right by 20 bits: 1 << 20 bytes becomes 1 MiB. A
    // limit under one MiB would be shown as 0, so change both together.
    limits.limit = kTextFileLimit;
    const FileBytes file = ReadInput(*options.inputFile, limits);
    if (!file.ok) {
      SayLine(env, Format(Tr("%s: cannot read the seal text: %s"), name.c_str(), Reason(file.error).c_str()));
      throw Failed{kExitNoInput};
    }
    // A file that was read but is too long is a data error, while one that could not be read at
    // all is missing input; scripts can tell the two by the exit code.
    if (file.overLimit) {
      SayLine(env, Format(Tr("%s: the seal text is over the limit of %zu MiB"), name.c_str(),
                          kTextFileLimit >> 20));
      throw Failed{kExitDataError};
    }
    // A batch's record may name any file as its text: what is not one is
    // told without showing what it holds.
    Check(env, ReadTextGroups(SplitTextLines(file.bytes, options.encoding), options.encoding, name, lines,
                              !env.say));
  }
  // Runs after the file is read, because it works on the groups the file has already filled.
  Check(env, AddOptionLines(options, lines));
  return lines;
}

// The lines as the font's characters: code page 866 bytes for a classic
// font, code points for an outline font, whose glyphs must all be there
// (or are drawn blank with --allow-missing).
FontText ConvertText(const ModernOptions &options, const ModernEnvironment &env, const SealLines &lines,
                     const SealFont *font) {
  FontText text;
  // A null font takes the classic path too. That happens when there are no letters to draw and no
  // font was named, so there are no outline glyphs to look for.
  if (!font || !font->outline) {
    Check(env, ConvertSealLines(lines, options.transliterate, options.allowMissing, env.localeCharset, text));
    if (options.verbosity != Verbosity::Quiet)
      for (const std::string &note : text.notes)
        SayLine(env, note);
    return text;
  }
  Check(env, DecodeSealLines(lines, env.localeCharset, text));
  // Asks the opened font about the characters placed on the seal and collects the ones it lacks,
  // so that one message can list them together instead of stopping at the first.
  const std::vector<PlacedCharacter> missing = CharactersWithoutGlyph(
      lines, text, options.glyphStar, [&](char32_t c) { return FontHasGlyph(*font, c); });
  if (missing.empty())
    return text;
  // A font without a face name is called by its file name, so the message still says which font
  // lacks the glyph.
  const std::string face = font->faceName.empty() ? font->file : font->faceName;
  if (options.allowMissing) {
    if (options.verbosity != Verbosity::Quiet)
      for (const PlacedCharacter &p : missing)
        SayLine(env, Format(Tr("warning: %s: no glyph in %s, drawn blank"), PlaceThenCharacter(p).c_str(),
                            QuoteForMessage(face).c_str()));
    return text;
  }
  // The count picks the wording: in English one missing character is drawn "blank" as "it", two or
  // more as "them". Translations may have other plural forms, which is why TrN gets the number.
  SayLine(env, Format(TrN("%s: no glyph in %s for %s; --allow-missing draws it blank",
                          "%s: no glyph in %s for %s; --allow-missing draws them blank", missing.size()),
                      QuoteFileName(font->file).c_str(), QuoteForMessage(face).c_str(),
                      CharacterList(missing).c_str()));
  throw Failed{kExitDataError};
}

// The picture file's bytes, within the limit of a picture.
FileBytes ReadPicture(const ModernOptions &options, const ModernEnvironment &env) {
  // Call it only when pictureFile is set, as it is dereferenced unchecked; RunSeal does so. It
  // judges reading and size only: a broken or unsuitable picture shows up in RenderSeal's result
  // and goes to RefusePicture.
  const std::string name = QuoteFileName(InputName(*options.pictureFile));
  // Only the first bytes of a file that is no picture are read, and no
  // more than the limit of one that is.
  ReadLimits limits;
  limits.limit = kMaxPictureFileBytes;
  limits.headBytes = kPictureSignatureBytes;
  limits.acceptHead = [](std::span<const uint8_t> head) { return LooksLikePng(head) || LooksLikeBmp(head); };
  FileBytes file = ReadInput(*options.pictureFile, limits);
  if (!file.ok) {
    SayLine(env, Format(Tr("%s: cannot read the picture: %s"), name.c_str(), Reason(file.error).c_str()));
    throw Failed{kExitNoInput};
  }
  // Tested after ok, since an over-long file counts as read but must not go on to the decoder.
  if (file.overLimit) {
    SayLine(env,
            Format(Tr("%s: the picture file is over the limit of %llu MiB; give a smaller picture (at most "
                      "%u x %u pixels)"),
                   name.c_str(), static_cast<unsigned long long>(kMaxPictureFileBytes >> 20), kMaxPictureSide,
                   kMaxPictureSide));
    throw Failed{kExitDataError};
  }
  return file;
}

// Stops the run with the words for a picture the centre cannot use.
[[noreturn]] void RefusePicture(const ModernOptions &options, const ModernEnvironment &env,
                                const PreparedPicture &picture) {
  // Problems of a PNG, or of a file that is no picture, throw inside the switch with their own
  // words. The BMP problems only set flaw and break, to share the sentence at the end that says
  // which BMP would do.
  const std::string name = QuoteFileName(InputName(*options.pictureFile));
  std::string flaw;
  switch (picture.problem) {
  case PictureProblem::PngTooLarge:
    SayLine(env,
            Format(Tr("%s: a picture of %u x %u pixels is over the limit of %llu pixels (%u x %u); give a "
                      "smaller one"),
                   name.c_str(), picture.width, picture.height,
                   static_cast<unsigned long long>(kMaxPicturePixels), kMaxPictureSide, kMaxPictureSide));
    throw Failed{kExitDataError};
  case PictureProblem::BrokenPng:
    SayLine(env, Format(Tr("%s: a broken PNG picture: %s"), name.c_str(), picture.pngError.c_str()));
    throw Failed{kExitDataError};
  case PictureProblem::NotAPicture:
    SayLine(env, Format(Tr("%s: not a BMP or PNG picture"), name.c_str()));
    throw Failed{kExitDataError};
  case PictureProblem::TopDown:
    flaw = Tr("its rows are stored top down (a negative height)");
    break;
  case PictureProblem::BitsPerPixel:
    flaw = Format(Tr("%d bits per pixel, not 8"), picture.flaws.bitsPerPixel);
    break;
  case PictureProblem::Compressed:
    flaw = Tr("it is compressed");
    break;
  // None stands beside Truncated so that the switch covers the whole enum and the function still
  // ends in a throw, as [[noreturn]] demands.
  case PictureProblem::Truncated:
  case PictureProblem::None:
    flaw =
        Format(Tr("cut short: %lld of its %lld rows are in the file"),
               static_cast<long long>(picture.flaws.rowsInFile), static_cast<long long>(picture.flaws.rows));
    break;
  }
  SayLine(env, Format(Tr("%s: not a BMP the centre can use: %s; give an uncompressed 8-bit BMP, or a PNG"),
                      name.c_str(), flaw.c_str()));
  throw Failed{kExitDataError};
}

// Writes the finished bytes to standard output or puts them in the named file's place. The exit
// code tells a file that could not be created from one that could not be written.
void WriteImage(const ModernOptions &options, const ModernEnvironment &env, const Output &out,
                const std::vector<uint8_t> &bytes) {
  if (out.toStdout) {
    if (!WriteAll(env.outFd, bytes.data(), bytes.size())) {
      SayLine(env,
              Format(Tr("%s: cannot write the image: %s"), Tr("standard output"), Reason(errno).c_str()));
      throw Failed{kExitWriteError};
    }
    return;
  }
  // Looked at first so that the user is told the name is a directory, whatever the replacement
  // itself would have reported.
  if (IsDirectory(options.output)) {
    SayLine(env, Format(Tr("%s: cannot create the image: %s"), QuoteFileName(options.output).c_str(),
                        Reason(EISDIR).c_str()));
    throw Failed{kExitCannotCreate};
  }
  // A signal while the image is written removes the file half written.
  PendingFile pending;
  // Registered before the writing starts, so there is no moment at which a partial file exists
  // without its cleanup.
  const int slot = AddCleanup(RemovePartialFile, &pending);
  const FileWriteResult written = ReplaceFile(options.output, bytes, &pending, env.flushEachFile);
  // Taken back on success and failure alike, before anything can throw: the cleanup holds a
  // pointer to pending, which lives on this stack frame and is gone once the function is left.
  RemoveCleanup(slot);
  if (!written.written) {
    if (!written.created) {
      SayLine(env, Format(Tr("%s: cannot create the image: %s"), QuoteFileName(options.output).c_str(),
                          Reason(written.error).c_str()));
      throw Failed{kExitCannotCreate};
    }
    SayLine(env, Format(Tr("%s: cannot write the image: %s (the file is as it was)"),
                        QuoteFileName(options.output).c_str(), Reason(written.error).c_str()));
    throw Failed{kExitWriteError};
  }
}

// Writes the ground truth beside the image, or fails as WriteImage does.
void WriteGroundTruth(const ModernEnvironment &env, const std::string &path, const std::string &text) {
  // The path is given apart from the options because the caller has already checked that one was
  // asked for; "-" goes to the same descriptor an image would, which ChooseOutput has made sure is
  // used by one output only.
  if (path == "-") {
    if (!WriteAll(env.outFd, text.data(), text.size())) {
      SayLine(env, Format(Tr("%s: cannot write the ground truth: %s"), Tr("standard output"),
                          Reason(errno).c_str()));
      throw Failed{kExitWriteError};
    }
    return;
  }
  // A signal while the document is written removes the file half written.
  PendingFile pending;
  const int slot = AddCleanup(RemovePartialFile, &pending);
  // The span looks at the string's own characters as bytes without copying them, so text must stay
  // unchanged until ReplaceFile returns.
  const FileWriteResult written =
      ReplaceFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(text.data()), text.size()),
                  &pending, env.flushEachFile);
  // As in WriteImage, the cleanup must go before pending does, and so before the throw below.
  RemoveCleanup(slot);
  if (!written.written) {
    SayLine(env, Format(written.created ? Tr("%s: cannot write the ground truth: %s")
                                        : Tr("%s: cannot create the ground truth: %s"),
                        QuoteFileName(path).c_str(), Reason(written.error).c_str()));
    throw Failed{written.created ? kExitWriteError : kExitCannotCreate};
  }
}

// The image as the label file names it: seen from the label file's
// directory, which PaddleOCR's loaders join to it (from the current one
// when the labels go to standard output). A name the label line cannot
// hold (a tab ends the name there, a line end the line) is refused.
std::string LabelImagePath(const ModernOptions &options, const ModernEnvironment &env) {
  // Needs labelsFile to be set. An image sent to standard output has no place in a directory, so
  // its name stays "-" instead of being made relative.
  const bool seenFromHere = options.output == "-" || *options.labelsFile == "-";
  const std::string path =
      seenFromHere ? options.output : PathSeenFrom(options.output, DirectoryOfPath(*options.labelsFile));
  if (path.find_first_of("\t\n\r") != std::string::npos) {
    SayLine(env, Format(Tr("%s: a tab or a line end in the image's name would break the line of the label "
                           "file (--labels); give a name without them"),
                        QuoteFileName(options.output).c_str()));
    // With labelLine set the label is handed to a caller that runs many seals, so a bad name is an
    // error in its data; otherwise it came from the command line and is a usage error.
    throw Failed{env.labelLine ? kExitDataError : kExitUsage};
  }
  return path;
}

// Two outputs of a run on one file (or an output on a file the run reads)
// would leave only one of them, or destroy the input: refused before any
// file is written.
void RefuseOneFileTwice(const ModernOptions &options, const ModernEnvironment &env) {
  // One file the run may touch, with the two names a message can give it: the option on the
  // command line and the field in a batch record.
  struct Named {
    const char *option, *field;
    const std::optional<std::string> *path;
  };
  // Wrapped in an optional, with an empty name as none, so that the table below can treat it like
  // the others. The table keeps a pointer to it, so it has to outlive the loop.
  const std::optional<std::string> output =
      options.output.empty() ? std::nullopt : std::optional<std::string>(options.output);
  const Named files[] = {{"-o", "output", &output},
                         {"--json-out", "json_out", &options.jsonOut},
                         {"--labels", "labels", &options.labelsFile},
                         {"-i", "input", &options.inputFile},
                         {"--picture", "picture", &options.pictureFile},
                         {"--batch", "the batch file", &options.batchFile}};
  // The loop relies on the outputs standing first in the table. A new output has to be put among
  // them and this number raised, or it would be compared as an input only.
  constexpr size_t kOutputs = 3; // the first three are written
  // Compares each output with the entries after it: 5 + 4 + 3 = 12 pairs out of six files. Two
  // inputs are never compared, since reading one file twice harms nothing. A "-" is a stream and
  // no file, so it is passed over.
  for (size_t i = 0; i < kOutputs; ++i) {
    if (!*files[i].path || **files[i].path == "-")
      continue;
    for (size_t j = i + 1; j < std::size(files); ++j) {
      // SameFile decides rather than comparing the texts, as two different spellings can lead to
      // one file.
      if (!*files[j].path || **files[j].path == "-" || !SameFile(**files[i].path, **files[j].path))
        continue;
      const auto name = [&](const Named &n) { return env.batchRecord ? n.field : n.option; };
      SayLine(env, Format(Tr("%s and %s both name %s; give each its own file"), name(files[i]),
                          name(files[j]), QuoteFileName(**files[j].path).c_str()));
      throw Failed{kExitUsage};
    }
  }
}

// Ignores the case of the name but not of the suffix, which must be given in lower case: "A.JSON"
// ends with ".json".
bool EndsWith(const std::string &name, const char *suffix) {
  // The length test that follows keeps name.size() - n from wrapping round for a short name. In
  // the loop the cast to unsigned char is needed because tolower is undefined for negative values,
  // which UTF-8 bytes can be.
  const size_t n = std::strlen(suffix);
  if (name.size() < n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i])
      return false;
  return true;
}

} // namespace

// Guards a file of the user's from a mistyped option. It answers with the words of the first
// problem found, or an empty string when there is none, and leaves the saying and the exit code to
// the caller.
std::string ForeignFileProblem(const ModernOptions &options) {
  // The texts are only marked for translation here with N_; Tr looks up the one that is needed.
  const struct {
    const std::optional<std::string> &path;
    const char *suffix, *what;
  } files[] = {{options.jsonOut, ".json",
                N_("%s: the ground truth replaces only a .json file, and this one is "
                   "there with other contents; name a .json file")},
               {options.labelsFile, ".txt",
                N_("%s: labels are appended only to a .txt file, and this one is there "
                   "with other contents; name a .txt file")}};
  // A file is refused only when all four hold: a name is given, it is not "-", it lacks the
  // suffix, and a regular file with contents is there. So notes.md of 300 bytes is refused for
  // --json-out, while an empty one is accepted.
  for (const auto &f : files)
    if (f.path && *f.path != "-" && !EndsWith(*f.path, f.suffix) && RegularFileSize(*f.path) > 0)
      return Format(Tr(f.what), QuoteFileName(*f.path).c_str());
  return "";
}

namespace {

// Does the whole work for a seal without a design; it returns an exit code or throws Failed. Keep
// the order: refusals first, then reading, drawing and writing, so that a failure up to the
// drawing leaves the outputs untouched.
int RunSeal(const ModernOptions &options, const ModernEnvironment &env) {
  RefuseOneFileTwice(options, env);
  if (const std::string problem = ForeignFileProblem(options); !problem.empty()) {
    SayLine(env, problem);
    throw Failed{kExitCannotCreate};
  }
  const Output out = ChooseOutput(options, env);
  // Worked out before the drawing, though it is used there, so that a name the label line cannot
  // hold costs no rendering.
  const std::string labelImage = options.labelsFile ? LabelImagePath(options, env) : std::string();
  const SealLines lines = ReadLines(options, env);
  const bool anyText =
      !lines[kClockwise].empty() || !lines[kCounterClockwise].empty() || !lines[kCentre].empty();

  // The font: read only when there are letters to draw or one is named.
  FontShelf ownShelf;
  // A caller that makes many seals can lend its shelf through env.fonts; otherwise this one serves
  // the single run. It stands at function level because the font pointer is used down to the
  // drawing.
  ownShelf.dataDir = env.dataDir;
  FontShelf &shelf = env.fonts ? *env.fonts : ownShelf;
  const SealFont *font = nullptr;
  if (anyText || options.fontFile) {
    const FontOutcome opened = ShelvedFont(shelf, options.fontFile.value_or(""), options.fontIndex);
    if (!opened.font) {
      SayLine(env, opened.error);
      throw Failed{opened.exitCode};
    }
    font = opened.font;
  }
  const FontText text = ConvertText(options, env, lines, font);

  // Holds pointers to locals of this function, such as paper and pageText below, so those are
  // declared outside their if blocks and must live until the last drawing is done.
  SpecResources resources;
  resources.font = font;
  resources.lines = text.groups;
  FileBytes picture;
  // The centre holds either text or a picture or symbol, not both. The test uses the converted
  // lines, so text from a file counts as much as text from options.
  if (!text.groups[kCentre].empty()) {
    if (options.pictureFile || options.centreChoice != CentreChoice::Unset) {
      // Names the likely source of the centre text: the input file when no option gave a centre
      // line, otherwise --centre-line.
      SayLine(env, Format(Tr("%s: the centre holds text lines, so it cannot also hold %s"),
                          options.inputFile && options.centre.empty()
                              ? QuoteFileName(InputName(*options.inputFile)).c_str()
                              : "--centre-line",
                          options.pictureFile ? Tr("a picture") : Tr("what --centre asks for")));
      throw Failed{kExitUsage};
    }
  } else if (options.pictureFile) {
    picture = ReadPicture(options, env);
    resources.picture = picture.bytes;
  }
  const bool realistic = WantsRealism(options);
  RgbImage paper;
  if (realistic) {
    RealismSettings settings;
    std::string error;
    // The same bad setting is a data error when it came from a batch record and a usage error when
    // it came from the command line.
    if (!RealismSettingsOf(options, settings, error)) {
      SayLine(env, error);
      throw Failed{env.batchRecord ? kExitDataError : kExitUsage};
    }
    // The word "generated" asks for a made-up paper and is not taken for a file name; any other
    // value is read as an image.
    if (options.paper && *options.paper != "generated") {
      // ReadPaperImage, like ReadPageText below, answers with an exit code, 0 for success; a
      // non-zero one is turned into Failed to leave by the same way as the other errors.
      if (const int code = ReadPaperImage(options, env, paper); code != 0)
        throw Failed{code};
      resources.paper = &paper;
    }
  }
  PageText pageText;
  if (options.printText) {
    if (const int code = ReadPageText(options, env, pageText); code != 0)
      throw Failed{code};
    resources.pageText = &pageText;
  }
  // A fresh seed is drawn only when chance plays a part and the user gave none. It is kept in
  // resources so that the verbose messages after the drawing can tell the seed that repeats the
  // result.
  if ((!options.effects.empty() || realistic || options.dataset) && !options.seed)
    resources.freshSeed = env.freshSeed ? env.freshSeed() : 0;
  resources.format = out.format;
  resources.labelImageName = labelImage;

  // Progress needs a terminal to redraw its line on. It is also left out when env.say is set,
  // since messages then go to the caller's function.
  const bool showProgress = env.errIsTerminal && options.verbosity != Verbosity::Quiet && !env.say;
  ProgressPrinter line(env.errFd, showProgress);
  // Without a progress line nothing is told of the stages at all.
  if (showProgress) {
    resources.progress = [&](Stage stage, int percent) { ShowStage(line, StageName(stage), percent); };
    // i counts from 0 and is shown from 1: the second of three effects reads "effect 2/3", while a
    // single effect is shown without numbers.
    resources.effectProgress = [&](size_t i, size_t n, int percent) {
      const std::string name = n == 1 ? std::string(StageName(Stage::Effect))
                                      : Format("%s %zu/%zu", StageName(Stage::Effect), i + 1, n);
      ShowStage(line, name, percent);
    };
  }
  if (options.dataset) {
    resources.format = &FormatEntry(DatasetImagesAreJpeg(options) ? ImageFormat::Jpeg : ImageFormat::Png);
    // Each job takes a copy of resources, and these callbacks refer to this function's one
    // progress line, so they are removed before any copy is made.
    resources.progress = {};
    resources.effectProgress = {};
    // The callback prepares a job and does not draw; the job does that when it is called.
    // RunDataset must be finished with its jobs when it returns, because they still point at the
    // paper and page text of this function.
    return RunDataset(
        options, env, resources.freshSeed,
        [&](const ModernOptions &seal, bool newTexts, DatasetJob &job) -> int {
          try {
            // Without new texts the lines of the call before stay in resources and are used again.
            // New ones are converted with the font opened at the start, which is not reopened
            // here.
            if (newTexts)
              resources.lines = ConvertText(seal, env, ReadLines(seal, env), resources.font).groups;
          } catch (const Failed &failed) {
            // The callback reports by return value, so Failed is caught here and does not pass
            // through RunDataset.
            return failed.code;
          }
          // Copies the resources and the seal part of the options, so that a later call of the
          // callback can change resources.lines without altering a job already prepared. Messages
          // go through the environment the job is given, not the outer one.
          job = [own = resources, spec = static_cast<const SealSpec &>(seal)](const ModernEnvironment &said,
                                                                              DatasetSeal &made) -> int {
            RenderRequest request = RequestOfSpec(spec, own);
            request.jpegFullChromaFrom = kDatasetFullChromaQuality;
            if (!request.realism)
              request.realism = RealismRequest{}; // the flat seal, as a photograph with its regions
            Artefacts artefacts = RenderSeal(request, own);
            if (artefacts.failure != RenderFailure::None) {
              SayLine(said,
                      Format(Tr("%s: the seal could not be made (%s)"), QuoteFileName(spec.output).c_str(),
                             artefacts.realismError.empty() ? Tr("its picture or its encoding failed")
                                                            : artefacts.realismError.c_str()));
              return kExitSoftware;
            }
            // Moved, not copied, since artefacts is not used again and images are large.
            made.image = std::move(artefacts.image);
            made.width = artefacts.width;
            made.height = artefacts.height;
            made.photo = std::move(artefacts.photo);
            made.regions = std::move(artefacts.regions);
            return 0;
          };
          return 0;
        });
  }
  // The cast passes the seal's own part of the options; what the run does with the result stays
  // here.
  const Artefacts made = RenderSeal(static_cast<const SealSpec &>(options), resources);
  // Cleared before the result is looked at, so that no message ends up on the progress line.
  line.Clear();
  switch (made.failure) {
  case RenderFailure::None:
    break;
  case RenderFailure::Picture:
    // Needs no break: RefusePicture is [[noreturn]] and always throws.
    RefusePicture(options, env, made.picture);
  case RenderFailure::NegativeWidth:
    SayLine(env, Format(Tr("%s: the picture's header gives a negative width"),
                        QuoteFileName(*options.pictureFile).c_str()));
    throw Failed{kExitDataError};
  case RenderFailure::Encoding:
    SayLine(env, Format(Tr("%s: the image could not be encoded (out of memory)"),
                        QuoteFileName(options.output).c_str()));
    throw Failed{kExitSoftware};
  case RenderFailure::Realism:
    SayLine(env, Format(Tr("%s: the realistic impression could not be made: %s"),
                        QuoteFileName(options.output).c_str(), made.realismError.c_str()));
    throw Failed{kExitSoftware};
  }
  // An overrun is a warning only, and the image is still written. o.number counts lines from 1,
  // hence the - 1 for the index; where tells the user the place that line came from.
  if (options.verbosity != Verbosity::Quiet)
    for (const CentreLineOverrun &o : made.overruns)
      SayLine(env,
              Format(Tr("warning: %s: the centre line is %d px wide, the space inside the inner ring %d px "
                        "at its height, so it runs over the rings; shorten it or give fewer lines round "
                        "the circle"),
                     lines[kCentre][static_cast<size_t>(o.number - 1)].where.c_str(), o.width, o.room));
  // Only for a run without effects: when there are effects too, the message below tells the same
  // seed, and saying it twice would add nothing.
  if (realistic && options.effects.empty() && options.verbosity == Verbosity::Verbose) {
    const unsigned long seed = options.seed.value_or(resources.freshSeed);
    SayLine(env, Format(Tr("realism seeded with %lu (--seed %lu repeats it)"), seed, seed));
  }
  if (!options.effects.empty() && options.verbosity == Verbosity::Verbose) {
    // In a batch --seed S gives record n the seed S + n: what repeats the
    // record is its own seed.
    const unsigned long seed = options.seed.value_or(resources.freshSeed);
    SayLine(env, env.batchRecord
                     ? Format(Tr("effects seeded with %lu (the record's \"seed\": %lu, or a single "
                                 "run with --seed %lu, repeats them)"),
                              seed, seed, seed)
                     : Format(Tr("effects seeded with %lu (--seed %lu repeats them)"), seed, seed));
  }

  // With --mkdir the files' directories are made first (a batch has made
  // those of its records already).
  if (options.makeDirectories && !env.batchRecord)
    for (const std::optional<std::string> &file :
         {std::optional<std::string>(options.output), options.jsonOut, options.labelsFile}) {
      // An absent optional output and "-" have no directory to make and are skipped.
      int error = 0;
      if (file && *file != "-" && !MakeDirectories(DirectoryOfPath(*file), error)) {
        SayLine(env, Format(Tr("%s: cannot make the directory: %s"),
                            QuoteFileName(DirectoryOfPath(*file)).c_str(), Reason(error).c_str()));
        throw Failed{kExitCannotCreate};
      }
    }
  // The ground truth's place is looked at before the image is put in its
  // place, so that a ground truth that cannot be made leaves the image as it
  // was.
  if (options.jsonOut && *options.jsonOut != "-") {
    int error = 0;
    // Only a look: the ground truth itself is written after the image, and its writing can still
    // fail on its own.
    if (!CouldCreate(*options.jsonOut, error)) {
      SayLine(env, Format(Tr("%s: cannot create the ground truth: %s"),
                          QuoteFileName(*options.jsonOut).c_str(), Reason(error).c_str()));
      throw Failed{kExitCannotCreate};
    }
  }
  // The order is image, ground truth, label. A label line is added last, so that a failure before
  // it does not leave the label file naming an image that was never written.
  WriteImage(options, env, out, made.image);
  if (options.jsonOut)
    WriteGroundTruth(env, *options.jsonOut, made.groundTruth);
  // When the caller gave a place for the line it gets the label there and nothing is appended
  // here; writing it is then the caller's part.
  if (options.labelsFile && env.labelLine) {
    *env.labelLine = made.label;
  } else if (options.labelsFile) {
    const std::string &label = made.label;
    if (*options.labelsFile == "-") {
      if (!WriteAll(env.outFd, label.data(), label.size())) {
        SayLine(env,
                Format(Tr("%s: cannot append the labels: %s"), Tr("standard output"), Reason(errno).c_str()));
        throw Failed{kExitWriteError};
      }
    } else {
      // AppendToFile fills these in: opened decides between the exit codes for creating and
      // writing, and restored whether the message may promise that the file is as it was.
      int error = 0;
      bool opened = false;
      bool restored = false;
      if (!AppendToFile(
              *options.labelsFile,
              std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(label.data()), label.size()), error,
              &opened, &restored)) {
        SayLine(env,
                Format(restored ? Tr("%s: cannot append the labels: %s (the part written is cut off again, "
                                     "so the file is as it was)")
                                : Tr("%s: cannot append the labels: %s"),
                       QuoteFileName(*options.labelsFile).c_str(), Reason(error).c_str()));
        throw Failed{opened ? kExitWriteError : kExitCannotCreate};
      }
    }
  }
  if (options.verbosity == Verbosity::Verbose) {
    std::string size;
    // Without a resolution the physical size is unknown, and the division below would be by zero,
    // so the message then gives pixels only.
    if (made.look.pixelsPerMetre > 0) {
      // An inch is 0.0254 m. At 11811 pixels per metre this gives 300.0 dpi, and an outer ring 472
      // pixels across comes to 472 * 1000 / 11811, shown as 40.0 mm.
      const double dpi = made.look.pixelsPerMetre * 0.0254;
      const double mm = made.geometry.outerDiameter * 1000.0 / made.look.pixelsPerMetre;
      size = Format(Tr(", %.1f dpi: %.1f mm across the outer ring"), dpi, mm);
    }
    SayLine(env, Format(Tr("wrote %s (%s, %d x %d pixels%s)"),
                        out.toStdout ? Tr("standard output") : QuoteFileName(options.output).c_str(),
                        out.format->name, made.width, made.height, size.c_str()));
  }
  return 0;
}

} // namespace

// The boundary for Failed: callers get a plain exit code, 0 for success. Other exceptions are not
// caught here, and RunDesignedSeal, called outside the try, returns its code itself.
int RunSingleSeal(const ModernOptions &options, const ModernEnvironment &env) {
  if (options.design)
    return RunDesignedSeal(options, *options.design, env);
  try {
    return RunSeal(options, env);
  } catch (const Failed &failed) {
    return failed.code;
  }
}

} // namespace zolvo
