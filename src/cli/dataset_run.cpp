/*
 * Makes a data set of seal images with their labels, and reads the paper and the printed text that
 * a page can take. RunDataset checks the options, corpus, line templates and directories first,
 * then makes the images and crops, and at the end puts the label files together. The caller's
 * DatasetMaker turns the options of each seal into a job, which runs on the calling thread or on a
 * worker. Labels are taken on the calling thread in seal order, so the number of jobs does not
 * change their order. Inside, a failure travels as an exception carrying an exit code, which the
 * public functions return.
 */
#include "cli/dataset_run.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "dataset/corpus.h"
#include "dataset/crop.h"
#include "engine/code_page.h"
#include "engine/exit_codes.h"
#include "engine/quote.h"
#include "formats/decode_image.h"
#include "formats/encode_jpeg.h"
#include "formats/encode_png_rgb.h"
#include "platform/files.h"
#include "platform/shutdown.h"
#include "render/picture.h"
#include "render/realism_spec.h"
#include "spec/messages.h"

namespace zolvo {
namespace {

// Carries an exit code up through the nested steps of a run. RunDataset and ReadPaperImage catch
// it and return the code; other exceptions pass through them.
struct Failed {
  int code;
};

std::string Reason(int error) { return std::strerror(error); }

// The name as messages show it: "-" stands for standard input, which has no file name to quote.
std::string InputName(const std::string &name) { return name == "-" ? Tr("standard input") : name; }

// Writes one file of a data set whole, or fails with its name.
void WriteDatasetFile(const ModernEnvironment &env, const std::string &path, std::span<const uint8_t> bytes) {
  // The record of the half-written file is registered as a cleanup, so that a shutdown in the
  // middle of the write can remove what is there.
  PendingFile pending;
  const int slot = AddCleanup(RemovePartialFile, &pending);
  const FileWriteResult written = ReplaceFile(path, bytes, &pending, false);
  // The record lives on this stack frame, so its registration has to end before the function
  // returns or throws.
  RemoveCleanup(slot);
  if (!written.written) {
    SayLine(env, Format(Tr("%s: cannot write the data set's file: %s"), QuoteFileName(path).c_str(),
                        Reason(written.error).c_str()));
    // The exit code tells a file that was created but not filled from one that could not be
    // created at all.
    throw Failed{written.created ? kExitWriteError : kExitCannotCreate};
  }
}
void WriteDatasetText(const ModernEnvironment &env, const std::string &path, const std::string &text) {
  WriteDatasetFile(env, path,
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
}

// What a label file holds already, for --append ("" for none).
std::string ExistingLabels(const ModernEnvironment &env, const std::string &path) {
  // A negative size means that no regular file is there, which is no failure: adding to nothing
  // starts a new label file.
  if (RegularFileSize(path) < 0)
    return "";
  const FileBytes file = ReadWholeFile(path);
  if (!file.ok) {
    SayLine(env, Format(Tr("%s: cannot read the labels to add to: %s"), QuoteFileName(path).c_str(),
                        Reason(file.error).c_str()));
    throw Failed{kExitNoInput};
  }
  return std::string(file.bytes.begin(), file.bytes.end());
}

// A data set: options.count seals, seeded from the seed on, their images
// under DIR/images, then the label files of each format (training and
// validation apart), written last so that no label names an image not yet
// there.
int Dataset(const ModernOptions &options, const ModernEnvironment &env, uint32_t freshSeed,
            const DatasetMaker &prepare) {
  const std::string dir = *options.dataset;
  // Names that are not known are passed over and repeated ones kept once. A format listed twice
  // would otherwise have every record written twice, as take goes through this list for each seal.
  std::vector<DatasetFormat> formats;
  for (const std::string &name : options.datasetFormats)
    if (const std::optional<DatasetFormat> f = DatasetFormatNamed(name);
        f && std::find(formats.begin(), formats.end(), *f) == formats.end())
      formats.push_back(*f);
  if (formats.empty())
    formats.push_back(DatasetFormat::PaddleOcrDet);
  const auto wants = [&](DatasetFormat f) {
    return std::find(formats.begin(), formats.end(), f) != formats.end();
  };
  int error = 0;
  // Checked before anything is read or made, so that a wrong name gets a message of its own and
  // not a failure to make a directory under it.
  if (RegularFileSize(dir) >= 0 && !IsDirectory(dir)) {
    SayLine(env,
            Format(Tr("%s: a file, not a directory; --dataset names the directory the data set is made in"),
                   QuoteFileName(dir).c_str()));
    throw Failed{kExitCannotCreate};
  }
  const uint32_t base = options.seed.value_or(freshSeed);
  // The lines as templates, and the corpus they draw from.
  std::vector<std::string> corpus;
  if (options.corpus) {
    const std::string name = QuoteFileName(InputName(*options.corpus));
    ReadLimits limits;
    limits.limit = size_t{256} << 20;
    const FileBytes file = ReadInput(*options.corpus, limits);
    if (!file.ok) {
      SayLine(env, Format(Tr("%s: cannot read the corpus: %s"), name.c_str(), Reason(file.error).c_str()));
      throw Failed{kExitNoInput};
    }
    std::string problem;
    // The size is tested first, so a corpus over the limit is not parsed and problem stays empty;
    // the message then takes its reason from the limit.
    if (file.overLimit || !ParseCorpus(file.bytes, corpus, problem)) {
      SayLine(env, Format(Tr("%s: the corpus cannot be used: %s"), name.c_str(),
                          file.overLimit ? Tr("it is over 256 MiB") : problem.c_str()));
      throw Failed{kExitDataError};
    }
  }
  // The member pointer lets one loop read a group of lines from options and later write the
  // expanded texts into the same group of a seal's own copy.
  struct LineTemplates {
    std::vector<std::string> ModernOptions::*group;
    const char *option;
    std::vector<std::vector<TemplatePart>> lines;
  };
  // The clockwise lines must stay first: the corpus's default line below goes into templates[0].
  LineTemplates templates[] = {{&ModernOptions::clockwise, "--line", {}},
                               {&ModernOptions::counterClockwise, "--ccw-line", {}},
                               {&ModernOptions::centre, "--centre-line", {}}};
  bool templated = false, usesCorpus = false;
  for (LineTemplates &t : templates)
    for (const std::string &line : options.*t.group) {
      std::vector<TemplatePart> parts;
      std::string problem;
      if (!ParseTemplate(line, parts, problem)) {
        SayLine(env, Format("%s: %s: %s", t.option, QuoteForMessage(line).c_str(), problem.c_str()));
        // The same mistake is a usage error on the command line, but a data error when the options
        // came from a batch record.
        throw Failed{env.batchRecord ? kExitDataError : kExitUsage};
      }
      // Stays false only while each line is a single literal part. One line with a placeholder is
      // enough to have all three groups expanded again for each seal.
      templated = templated || parts.size() != 1 || parts[0].kind != TemplatePart::Literal;
      usesCorpus = usesCorpus || UsesCorpus(parts);
      t.lines.push_back(std::move(parts));
    }
  if (usesCorpus && corpus.empty()) {
    SayLine(env, Tr("{corpus} in a line draws from --corpus FILE, which is not given"));
    throw Failed{env.batchRecord ? kExitDataError : kExitUsage};
  }
  // A corpus that no line names gives the first line along the top (a
  // preset's name drawn from it, say).
  if (!corpus.empty() && !usesCorpus) {
    std::vector<TemplatePart> parts;
    std::string problem;
    ParseTemplate("{corpus}", parts, problem);
    std::vector<std::vector<TemplatePart>> &top = templates[0].lines;
    if (top.empty())
      top.push_back(std::move(parts));
    else
      top[0] = std::move(parts);
    // Needed even when the given lines were all literal: without it the expansion in the loop
    // below is passed over and the corpus line never reaches a seal.
    templated = true;
  }
  // Both directories are tried before the first seal, so that a place that takes no files ends the
  // run before any drawing. The crops have one only when the recognition format asks for them.
  for (const std::string &sub : {std::string("/images"), std::string("/crops")}) {
    if (sub == "/crops" && !wants(DatasetFormat::PaddleOcrRec))
      continue;
    if (!MakeDirectories(dir + sub, error) || !DirectoryTakesFiles(dir + sub, error)) {
      SayLine(env, Format(Tr("%s: cannot make the data set's directory: %s"),
                          QuoteFileName(dir + sub).c_str(), Reason(error).c_str()));
      throw Failed{kExitCannotCreate};
    }
  }
  // The label files of lines (PaddleOCR's) grow as the seals are taken, in
  // files of their own beside them that take their names at the end, and an
  // image's own label file (Total-Text's, CTW1500's) is written with it. The
  // documents (COCO, ICDAR 2023) grow likewise as their entries, the COCO
  // images' and annotations' apart, and are put together at the end, a block
  // at a time, under a name of their own that they then take: the memory a
  // data set takes does not grow with its count.
  const char *const parts[] = {"train", "val"};
  std::array<size_t, 2> counts{}; // training, validation
  std::array<long, 2> annotations{};
  const auto labelName = [&](DatasetFormat f, size_t part) {
    return std::string(f == DatasetFormat::PaddleOcrDet ? "det_" : "rec_") + parts[part] + ".txt";
  };
  const auto labelPath = [&](DatasetFormat f, size_t part) { return dir + "/" + labelName(f, part); };
  // For the training part of the detection format this gives DIR/.det_train.txt.growing, beside
  // the det_train.txt whose name it takes at the end.
  const auto growing = [&](DatasetFormat f, size_t part) {
    return dir + "/." + labelName(f, part) + ".growing";
  };
  // Has two uses: a path not in it is emptied before its first append, and those in it are removed
  // when the run ends. A file renamed to its final name is therefore taken out.
  std::set<std::string> grown; // the growing files made
  const auto dropGrowing = [&] {
    for (const std::string &path : grown)
      RemoveFile(path.c_str());
  };
  const auto documentName = [&](DatasetFormat f, size_t part) {
    return std::string(f == DatasetFormat::Coco ? "coco_" : "icdar2023_") + parts[part] + ".json";
  };
  // A document's growing pieces: COCO's images (0) and annotations (1),
  // ICDAR's entries (0); and the whole as it is put together (2).
  const auto documentPiece = [&](DatasetFormat f, size_t part, int piece) {
    const char *const kinds[] = {f == DatasetFormat::Coco ? ".images" : ".entries", ".annotations", ""};
    return dir + "/." + documentName(f, part) + kinds[piece] + ".growing";
  };
  // Empty text still creates the file and enters it in grown, so a seal with nothing to label
  // leaves an empty growing file, not a missing one. It changes grown and error without a lock and
  // so belongs to the calling thread alone.
  const auto growFile = [&](const std::string &path, const std::string &text) {
    if (!grown.count(path)) {
      WriteDatasetText(env, path, ""); // from empty, whatever a run cut short left
      grown.insert(path);
    }
    if (!text.empty() &&
        !AppendToFile(path, std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()), error)) {
      SayLine(env, Format(Tr("%s: cannot write the data set's file: %s"), QuoteFileName(path).c_str(),
                          Reason(error).c_str()));
      throw Failed{kExitWriteError};
    }
  };
  const auto grow = [&](DatasetFormat f, size_t part, const std::string &text) {
    growFile(growing(f, part), text);
  };
  // Owned by onTheirWay, while the workers' queue holds plain pointers to it. A worker fills
  // labeled and cropLines without the lock and then sets done under it; the calling thread reads
  // them only after it has seen done.
  struct Seal {
    std::string name;
    std::string output;
    DatasetJob job;
    size_t part = 0;
    // What became of it.
    bool done = false;
    std::exception_ptr failure;
    std::vector<std::string> messages;
    LabeledImage labeled;
    std::string cropLines;
  };
  const bool wantsCrops = wants(DatasetFormat::PaddleOcrRec);
  // The crops are encoded as the images are: photographs as JPEG (an
  // eighth of the time of the fastest PNG for a strip of noisy paper).
  const bool jpeg = DatasetImagesAreJpeg(options);
  const std::string imageSuffix = jpeg ? ".jpg" : ".png";
  // Runs on several threads at once. It may change only its own seal and speak only through said;
  // counts, grown and error are left to take.
  const auto make = [&](Seal &seal, const ModernEnvironment &said) {
    DatasetSeal made;
    if (const int code = seal.job(said, made); code != 0)
      throw Failed{code};
    WriteDatasetFile(said, seal.output, made.image);
    seal.labeled = LabeledImage{"images/" + seal.name + imageSuffix, made.width, made.height, {}};
    // Unless the option is "drop", illegible regions stay in the labels, marked by their legible
    // field. The crops below leave them out in either case.
    for (const TextRegion &r : made.regions)
      if (r.legible || options.illegible != "drop")
        seal.labeled.regions.push_back(r);
    if (wantsCrops)
      for (size_t k = 0; k < made.regions.size(); ++k) {
        if (!made.regions[k].legible)
          continue;
        const RgbImage strip = UnwrapLine(made.photo, made.regions[k].polygon, 48);
        // A region that unwraps to nothing gets neither a crop file nor a label line.
        if (strip.pixels.empty())
          continue;
        // The number is the region's place among all regions, counting those passed over: with the
        // second of three illegible, the crops end in _1 and _3.
        const std::string crop = Format("crops/%s_%zu%s", seal.name.c_str(), k + 1, imageSuffix.c_str());
        std::vector<uint8_t> bytes;
        std::string error;
        if (!jpeg)
          bytes = EncodeRgbPng(strip, PngCompression::Fast);
        else if (!EncodeJpeg(strip, options.jpegQuality, bytes, error, 0, kDatasetFullChromaQuality))
          bytes.clear();
        // Empty bytes are the common sign of failure for both encoders, which is why a failed JPEG
        // is cleared above. The PNG branch sets no error text, so an empty one is told as lack of
        // memory.
        if (bytes.empty()) {
          SayLine(said, error.empty() ? std::string(Tr("out of memory while encoding the image"))
                                      : Format(Tr("%s: the image could not be encoded: %s"),
                                               QuoteFileName(dir + "/" + crop).c_str(), error.c_str()));
          throw Failed{kExitSoftware};
        }
        WriteDatasetFile(said, dir + "/" + crop, bytes);
        // Added after the crop is written, so that a line does not name a crop that failed. The
        // path in it is relative to the data set's directory.
        seal.cropLines += PaddleRecLine(crop, made.regions[k].text);
      }
  };
  // Called for one seal at a time in seal order, on the calling thread, after the image is
  // written. The COCO numbers and the commas between entries depend on that order.
  const auto take = [&](Seal &seal) {
    // Counted before the formats are gone through, so that counts is this seal's own number from 1
    // within its part: the first gets COCO id 1 and no comma before it.
    ++counts[seal.part];
    for (DatasetFormat f : formats)
      switch (f) {
      case DatasetFormat::PaddleOcrDet:
        grow(f, seal.part, PaddleDetLine(seal.labeled));
        break;
      case DatasetFormat::PaddleOcrRec:
        // A seal without crops adds nothing here, but its call still makes the growing file.
        grow(f, seal.part, seal.cropLines);
        break;
      case DatasetFormat::TotalText:
      case DatasetFormat::Ctw1500: {
        const bool total = f == DatasetFormat::TotalText;
        const std::string folder = dir + (total ? "/total-text/" : "/ctw1500/") + parts[seal.part];
        if (!MakeDirectories(folder, error)) {
          SayLine(env, Format(Tr("%s: cannot make the data set's directory: %s"),
                              QuoteFileName(folder).c_str(), Reason(error).c_str()));
          throw Failed{kExitCannotCreate};
        }
        // Gives total-text/train/poly_gt_STEM.txt or ctw1500/val/STEM.txt, where STEM comes from
        // the image's name.
        WriteDatasetText(env, folder + (total ? "/poly_gt_" : "/") + ImageStem(seal.labeled.path) + ".txt",
                         total ? TotalTextAnnotation(seal.labeled) : Ctw1500Annotation(seal.labeled));
        break;
      }
      case DatasetFormat::Coco: {
        const long id = static_cast<long>(counts[seal.part]);
        // The comma goes before each entry but the first, so three seals give "a", ",b" and ",c"
        // and the list needs no trimming at its end.
        growFile(documentPiece(f, seal.part, 0), (id > 1 ? "," : "") + CocoImageEntry(seal.labeled, id));
        // Read before the call below, which is handed the same counter.
        const bool first = annotations[seal.part] == 0;
        const std::string entries = CocoAnnotationEntries(seal.labeled, id, annotations[seal.part]);
        // A seal without annotations must not leave a comma behind, and no comma may open the
        // list; hence both tests.
        growFile(documentPiece(f, seal.part, 1), entries.empty() || first ? entries : "," + entries);
        break;
      }
      case DatasetFormat::Icdar2023:
        growFile(documentPiece(f, seal.part, 0),
                 (counts[seal.part] > 1 ? "," : "") + Icdar2023Entry(seal.labeled));
        break;
      }
  };
  // With more than one job, workers make the seals and the seals are told
  // here in their order: what each says said, its labels taken. The texts
  // are drawn here, in order, as drawing them may read files and say
  // things. At most four seals a worker are on their way.
  const int jobs = std::max(1, options.jobs > 0 ? options.jobs : UsableProcessors());
  // Guards queue, closed and stopping, and the done, failure and messages of each seal on its way.
  // Workers sleep on waiting until there is work or the end; the calling thread sleeps on doneOne
  // until a seal is finished.
  std::mutex mutex;
  std::condition_variable waiting, doneOne;
  std::deque<Seal *> queue;
  bool closed = false, stopping = false;
  const auto work = [&] {
    // A copy for each worker, as its say is replaced for each seal below.
    ModernEnvironment said = env;
    for (;;) {
      Seal *seal = nullptr;
      bool skip = false;
      {
        std::unique_lock<std::mutex> lock(mutex);
        waiting.wait(lock, [&] { return !queue.empty() || closed; });
        // Empty after the wait means closed, so the worker ends. With seals still queued it goes
        // on, and finish has them skipped.
        if (queue.empty())
          return;
        seal = queue.front();
        queue.pop_front();
        // A skipped seal is still marked done, so nobody waits for it in vain. The queue is first
        // in, first out, so after a failure the skipped seals lie behind the failed one, and
        // tellFirst throws before it could take one that was not made.
        skip = stopping; // a seal before it failed: the run ends there
      }
      std::vector<std::string> messages;
      // Messages are kept with the seal and told later by tellFirst, so that the output of several
      // workers does not mix.
      said.say = [&messages](const std::string &message) { messages.push_back(message); };
      std::exception_ptr failure;
      if (!skip)
        try {
          make(*seal, said);
        } catch (...) {
          // An exception leaving a thread's function would end the program; it is kept here and
          // thrown again on the calling thread.
          failure = std::current_exception();
        }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        seal->failure = failure;
        seal->messages = std::move(messages);
        seal->done = true;
        stopping = stopping || failure;
      }
      doneOne.notify_all();
    }
  };
  std::vector<std::thread> workers;
  std::deque<std::unique_ptr<Seal>> onTheirWay;
  // Has to run on the good path and the failing one: the workers use locals of this function by
  // reference, and destroying a thread not yet joined ends the program. With one job there are no
  // workers and it does nothing of note.
  const auto finish = [&] {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      closed = stopping = true;
    }
    waiting.notify_all();
    for (std::thread &w : workers)
      w.join();
    workers.clear();
  };
  // Waits for the first seal on its way and tells it.
  const auto tellFirst = [&] {
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Waits for the front seal even when later ones are done, which keeps messages and labels in
      // order.
      doneOne.wait(lock, [&] { return onTheirWay.front()->done; });
    }
    // Taken off the deque before anything can throw. The worker no longer touches a seal once done
    // is set, so it may be destroyed here.
    const std::unique_ptr<Seal> seal = std::move(onTheirWay.front());
    onTheirWay.pop_front();
    for (const std::string &message : seal->messages)
      SayLine(env, message);
    if (seal->failure)
      std::rethrow_exception(seal->failure);
    take(*seal);
  };
  const auto firstDone = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    return !onTheirWay.empty() && onTheirWay.front()->done;
  };
  if (jobs > 1)
    for (int i = 0; i < jobs; ++i)
      workers.emplace_back(work);
  try {
    // Goes through the numbers of the whole run even for one shard. With shardCount 3, shardIndex
    // 1 keeps n = 0, 3, 6 and shardIndex 0 keeps n = 2, 5, 8.
    for (int n = 0; n < options.count; ++n) {
      // --shard K/N: the seals whose number (from 1) is K modulo N, named and
      // seeded as in the whole run.
      if ((n + 1) % options.shardCount != options.shardIndex)
        continue;
      auto seal = std::make_unique<Seal>();
      ModernOptions spec = options;
      // Unsigned addition wraps: from base 4294967295 the seal n = 1 gets seed 0.
      spec.seed = static_cast<uint32_t>(base + static_cast<uint32_t>(n));
      // Base 7 and n = 12 give 0000000007-000012. Ten digits hold any 32-bit seed, so the names of
      // one run sort in number order up to n = 999999.
      seal->name = Format("%010lu-%06d", static_cast<unsigned long>(base), n);
      seal->output = spec.output = dir + "/images/" + seal->name + imageSuffix;
      // The copied options would otherwise carry the same two outputs into every seal.
      spec.jsonOut.reset();
      spec.labelsFile.reset();
      // Appending, a seal whose image is there already is the record the
      // labels hold: not made again, in whichever encoding the set was
      // made (a realistic set made as PNG, then added to as JPEG).
      if (options.append && (RegularFileSize(dir + "/images/" + seal->name + ".png") >= 0 ||
                             RegularFileSize(dir + "/images/" + seal->name + ".jpg") >= 0))
        continue;
      // Each seal its own texts, drawn with its seed.
      if (templated)
        for (const LineTemplates &t : templates) {
          (spec.*t.group).resize(t.lines.size());
          for (size_t i = 0; i < t.lines.size(); ++i)
            (spec.*t.group)[i] = ExpandTemplate(t.lines[i], corpus, base, static_cast<uint64_t>(n));
        }
      // Called here, on the calling thread; what it leaves in job is run later by make, perhaps on
      // a worker.
      if (const int code = prepare(spec, templated, seal->job); code != 0)
        throw Failed{code};
      // Depends on the base seed, the number and the split alone, so a seal falls into the same
      // part whatever the jobs or the shard.
      seal->part = InTrainingSplit(base, static_cast<uint64_t>(n), options.split) ? 0 : 1;
      // With one job nothing is queued: the seal's messages are said at once and a failure goes
      // straight to the catch below.
      if (jobs == 1) {
        make(*seal, env);
        take(*seal);
        continue;
      }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        // The pointer stays valid when the owner moves into onTheirWay below, as only the
        // unique_ptr moves and not the seal.
        queue.push_back(seal.get());
      }
      waiting.notify_one();
      onTheirWay.push_back(std::move(seal));
      // Bounds the finished images' labels held in memory: with 8 jobs the calling thread stops to
      // wait once 32 seals are on their way. Seals already finished at the front are told without
      // waiting.
      while (onTheirWay.size() >= static_cast<size_t>(jobs) * 4 || firstDone())
        tellFirst();
    }
    while (!onTheirWay.empty())
      tellFirst();
  } catch (...) {
    // The workers are joined before the growing files go and the stack unwinds. Images already
    // written stay.
    finish();
    dropGrowing();
    throw;
  }
  finish();
  // The label files, last.
  try {
    for (size_t part = 0; part < 2; ++part) {
      // A part that got no seals has no label files made for it, except when appending, where the
      // files are gone through all the same.
      if (counts[part] == 0 && !options.append)
        continue;
      for (DatasetFormat f : formats) {
        std::string merged, problem;
        auto text = [&](const std::string &path, const std::string &added) {
          const std::string old = options.append ? ExistingLabels(env, path) : "";
          WriteDatasetText(env, path, old.empty() ? added : MergeLabelLines(old, added));
        };
        // A document from its pieces: text, and the growing files between.
        struct Piece {
          std::string text;
          std::string file; // "" for none; a file never grown holds nothing
        };
        auto document = [&](const std::string &path, const std::vector<Piece> &pieces, auto merge) {
          const std::string old = options.append ? ExistingLabels(env, path) : "";
          // With nothing to add to, the document is appended piece by piece under its growing name
          // and renamed when complete, so a run cut short leaves no half document under the final
          // name.
          if (old.empty()) {
            const std::string whole = documentPiece(f, part, 2);
            growFile(whole, "");
            for (const Piece &piece : pieces) {
              growFile(whole, piece.text);
              if (!piece.file.empty() && grown.count(piece.file) &&
                  !AppendFileToFile(whole, piece.file, error)) {
                SayLine(env, Format(Tr("%s: cannot write the data set's file: %s"),
                                    QuoteFileName(whole).c_str(), Reason(error).c_str()));
                throw Failed{kExitWriteError};
              }
            }
            if (!RenameFile(whole, path, error)) {
              SayLine(env, Format(Tr("%s: cannot write the data set's file: %s"), QuoteFileName(path).c_str(),
                                  Reason(error).c_str()));
              throw Failed{kExitCannotCreate};
            }
            // Now the finished document under its final name, no longer a file to clean up.
            grown.erase(whole);
            return;
          }
          // Added to a document there: that one is read whole, and so are the
          // new entries.
          std::string added;
          // Frame and entries together make the new seals a complete document of their own, as
          // merge takes two whole documents.
          for (const Piece &piece : pieces)
            added += piece.text +
                     (!piece.file.empty() && grown.count(piece.file) ? ExistingLabels(env, piece.file) : "");
          // The file is rewritten only after the merge succeeded; one that cannot be merged is
          // left as it was.
          if (merge(old, added, merged, problem)) {
            WriteDatasetText(env, path, merged);
          } else {
            SayLine(env,
                    Format(Tr("%s: cannot add to it: %s"), QuoteFileName(path).c_str(), problem.c_str()));
            throw Failed{kExitDataError};
          }
        };
        switch (f) {
        case DatasetFormat::PaddleOcrDet:
        case DatasetFormat::PaddleOcrRec: {
          // The grown file takes the label file's name, or is added to it.
          const std::string path = labelPath(f, part), from = growing(f, part);
          const std::string old = options.append ? ExistingLabels(env, path) : "";
          // Happens when appending gave this part no new seals: the labels there are kept, or an
          // empty file is made.
          if (!grown.count(from)) {
            text(path, "");
          } else if (old.empty()) {
            if (!RenameFile(from, path, error)) {
              SayLine(env, Format(Tr("%s: cannot write the data set's file: %s"), QuoteFileName(path).c_str(),
                                  Reason(error).c_str()));
              throw Failed{kExitCannotCreate};
            }
            grown.erase(from);
          } else {
            // The growing file is not renamed here, so it stays in grown and is removed at the
            // end.
            const std::string added = ExistingLabels(env, from);
            WriteDatasetText(env, path, MergeLabelLines(old, added));
          }
          break;
        }
        case DatasetFormat::TotalText:
        case DatasetFormat::Ctw1500:
          break; // written with each image

        case DatasetFormat::Coco: {
          const CocoDocumentFrame frame = CocoFrame();
          document(dir + "/" + documentName(f, part),
                   {{frame.head, documentPiece(f, part, 0)},
                    {frame.middle, documentPiece(f, part, 1)},
                    {frame.tail, ""}},
                   MergeCocoDocuments);
          break;
        }
        case DatasetFormat::Icdar2023: {
          const IcdarDocumentFrame frame = Icdar2023Frame();
          document(dir + "/" + documentName(f, part),
                   {{frame.head, documentPiece(f, part, 0)}, {frame.tail, ""}}, MergeIcdarDocuments);
          break;
        }
        }
      }
    }
  } catch (...) {
    dropGrowing();
    throw;
  }
  // Removes what was not renamed: the pieces of documents, and label lines that were merged into
  // older files.
  dropGrowing();
  // Left unsaid when the caller takes messages through env.say. The numbers are of seals made in
  // this run, without those that appending or the shard passed over.
  if (options.verbosity != Verbosity::Quiet && !env.say)
    SayLine(env, Format(TrN("made %d seal in %s (%zu for training, %zu for validation)",
                            "made %d seals in %s (%zu for training, %zu for validation)",
                            static_cast<unsigned long>(counts[0] + counts[1])),
                        static_cast<int>(counts[0] + counts[1]), QuoteFileName(dir).c_str(), counts[0],
                        counts[1]));
  return 0;
}

// The paper a realistic impression is laid on: a PNG or JPEG, read whole.
RgbImage Paper(const ModernOptions &options, const ModernEnvironment &env) {
  const std::string name = QuoteFileName(InputName(*options.paper));
  ReadLimits limits;
  limits.limit = kMaxPictureFileBytes;
  FileBytes file = ReadInput(*options.paper, limits);
  if (!file.ok) {
    SayLine(env, Format(Tr("%s: cannot read the paper: %s"), name.c_str(), Reason(file.error).c_str()));
    throw Failed{kExitNoInput};
  }
  // Tested before decoding, so that a file over the limit gets this message and not a complaint
  // about its contents.
  if (file.overLimit) {
    SayLine(env, Format(Tr("%s: the paper's file is over the limit of %llu MiB; give a smaller image"),
                        name.c_str(), static_cast<unsigned long long>(kMaxPictureFileBytes >> 20)));
    throw Failed{kExitDataError};
  }
  RgbImage paper;
  std::string error;
  if (!DecodeRgbImage(file.bytes, paper, error)) {
    SayLine(env,
            Format(Tr("%s: the paper cannot be used: %s; give a PNG or JPEG image, or --paper generated"),
                   name.c_str(), error.c_str()));
    throw Failed{kExitDataError};
  }
  return paper;
}
} // namespace

// A given datasetImage decides alone: "jpeg" means JPEG and anything else PNG. Without one,
// realistic seals become JPEG and plain ones PNG. Naming and encoding both rest on this answer, so
// they must not decide it separately.
bool DatasetImagesAreJpeg(const SealSpec &spec) {
  return spec.datasetImage ? *spec.datasetImage == "jpeg" : WantsRealism(spec);
}

// Turns Failed into the exit code it carries. Other exceptions, such as running out of memory, go
// on to the caller.
int RunDataset(const ModernOptions &options, const ModernEnvironment &env, uint32_t freshSeed,
               const DatasetMaker &make) {
  try {
    return Dataset(options, env, freshSeed, make);
  } catch (const Failed &failed) {
    return failed.code;
  }
}

// Reports failures by its return value and not by Failed. Without a printed text it returns 0 and
// leaves text alone. When the font fails, the lines are already replaced, so text is to be used
// only after a 0.
int ReadPageText(const ModernOptions &options, const ModernEnvironment &env, PageText &text) {
  if (!options.printText)
    return 0;
  const std::string name = QuoteFileName(InputName(*options.printText));
  ReadLimits limits;
  limits.limit = size_t{64} << 20;
  const FileBytes file = ReadInput(*options.printText, limits);
  if (!file.ok) {
    SayLine(env,
            Format(Tr("%s: cannot read the printed text: %s"), name.c_str(), Reason(file.error).c_str()));
    return kExitNoInput;
  }
  std::vector<std::string> lines;
  std::string problem;
  if (file.overLimit || !ParseCorpus(file.bytes, lines, problem)) {
    SayLine(env, Format(Tr("%s: the printed text cannot be used: %s"), name.c_str(),
                        file.overLimit ? Tr("it is over 64 MiB") : problem.c_str()));
    return kExitDataError;
  }
  text.lines.clear();
  // A line that does not decode becomes an empty one, which keeps the number of lines and their
  // places.
  for (const std::string &line : lines)
    text.lines.push_back(DecodeUtf8(line).value_or(U""));
  const std::string font = options.printFont.value_or(env.dataDir + "/DejaVuSansCondensed-Bold.ttf");
  const std::string fontName = QuoteFileName(options.printFont ? InputName(font) : font);
  // The same limits serve again for the font, raised from the text's 64 MiB to 256 MiB.
  limits.limit = size_t{256} << 20;
  FileBytes face = ReadInput(font, limits);
  if (!face.ok) {
    SayLine(env, Format(Tr("%s: cannot read the printed text's font: %s"), fontName.c_str(),
                        Reason(face.error).c_str()));
    return kExitNoInput;
  }
  // An empty fault means the font can be used. The size is looked at first, so a font over the
  // limit is not examined.
  if (const std::string fault = face.overLimit ? Tr("it is over 256 MiB") : PageFontFault(face.bytes);
      !fault.empty()) {
    SayLine(env, Format(Tr("%s: the printed text's font cannot be used: %s; give a TrueType or OpenType font "
                           "with --print-font"),
                        fontName.c_str(), fault.c_str()));
    return kExitDataError;
  }
  text.font = std::move(face.bytes);
  // 0 stands for no size given.
  text.size = options.printSize ? static_cast<int>(*options.printSize) : 0;
  return 0;
}

// Needs options.paper to be set, as Paper reads it unchecked. On failure the caller's image keeps
// its old contents, since it is assigned only after the whole reading and decoding succeeded.
int ReadPaperImage(const ModernOptions &options, const ModernEnvironment &env, RgbImage &paper) {
  try {
    paper = Paper(options, env);
    return 0;
  } catch (const Failed &failed) {
    return failed.code;
  }
}

} // namespace zolvo
