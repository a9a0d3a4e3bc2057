#include "batch/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "cli/messages.h"
#include "cli/progress.h"
#include "engine/code_page.h"
#include "engine/quote.h"
#include "platform/fd_write.h"
#include "platform/files.h"
#include "platform/input_stream.h"

namespace zolvo {
namespace {

using nlohmann::ordered_json;

// Options a record may not set: they belong to the whole run.
bool RunWide(const std::string &name) {
  static const char *const kNames[] = {"batch",   "jobs",  "shard",   "help",
                                       "version", "quiet", "verbose", "labels"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char *n) { return name == n; });
}

// Options given once or more, whose field may hold a list.
bool Repeatable(const std::string &name) {
  return name == "line" || name == "ccw-line" || name == "centre-line" || name == "center-line" ||
         name == "smear" || name == "knock-out";
}

const ModernOption *FindOption(const std::string &name) {
  for (const ModernOption &spec : ModernOptionTable())
    if (name == spec.name)
      return &spec;
  return nullptr;
}

// A field's name as the option's: "ccw_line" is --ccw-line.
std::string OptionName(std::string field) {
  std::replace(field.begin(), field.end(), '_', '-');
  return field;
}

bool CheckName(const std::string &field, const std::string &option, std::string &error) {
  const ModernOption *spec = FindOption(option);
  if (!spec) {
    error = Format(Tr("unknown field \"%s\""), QuoteForMessage(field).c_str());
    return false;
  }
  if (RunWide(option)) {
    error = Format(Tr("\"%s\" applies to the whole batch; give it on the command line"),
                   QuoteForMessage(field).c_str());
    return false;
  }
  return true;
}

// A JSON scalar as an option's argument: a string as it stands, a number as
// written.
// What a field's value is in JSON: text (a line, a file, a colour, a
// word), a number, or either (a smear's "LINES:TOL", a shard's "K/N").
enum class ValueKind { Text, Number, Either };

ValueKind KindOf(const ModernOption &spec) {
  const std::string_view argument = spec.argument;
  if (argument == "N" || argument == "LEVEL" || argument == "MM" || argument == "LINES")
    return ValueKind::Number;
  if (argument == "LINES[:TOL]" || argument == "K/N")
    return ValueKind::Either;
  return ValueKind::Text;
}

// The value as the option's text; false when its JSON type is not the
// field's.
bool ScalarText(const ordered_json &v, ValueKind kind, std::string &text) {
  if (v.is_string() && kind != ValueKind::Number) {
    text = v.get<std::string>();
    return true;
  }
  if ((v.is_number_integer() || v.is_number_unsigned() || v.is_number_float()) && kind != ValueKind::Text) {
    text = v.dump();
    return true;
  }
  return false;
}

bool TruthOfCell(std::string cell, bool &value) {
  for (char &c : cell)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (cell == "true" || cell == "yes" || cell == "1")
    value = true;
  else if (cell == "false" || cell == "no" || cell == "0")
    value = false;
  else
    return false;
  return true;
}

// The group column "line3" as its option, or "".
std::string GroupColumn(const std::string &column) {
  static const std::pair<const char *, const char *> kGroups[] = {
      {"line", "line"}, {"ccw", "ccw-line"}, {"centre", "centre-line"}, {"center", "centre-line"}};
  for (const auto &[prefix, option] : kGroups) {
    const size_t n = std::strlen(prefix);
    if (column.size() == n + 1 && column.compare(0, n, prefix) == 0 && column[n] >= '1' && column[n] <= '5')
      return option;
  }
  return "";
}

} // namespace

RecordFields FieldsOfJsonRecord(const std::string &line) {
  RecordFields record;
  ordered_json object;
  try {
    object = ordered_json::parse(line);
  } catch (const ordered_json::exception &e) { // a syntax error, a number out of range
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
    std::string what = e.what();
    if (const size_t bracket = what.find("] "); what.starts_with("[") && bracket != std::string::npos)
      what.erase(0, bracket + 2);
    if (const size_t at = what.find("column "); at != std::string::npos)
      what.erase(0, at);
    // The token the parser stopped at is quoted whole: only an excerpt of it.
    if (const size_t read = what.find("last read: '"); read != std::string::npos && what.ends_with("'")) {
      const size_t from = read + std::string_view("last read: '").size();
      what = what.substr(0, from) +
             QuoteForMessage(std::string_view(what).substr(from, what.size() - 1 - from)) + "'";
    }
    record.error = Format(Tr("not JSON (%s)"), what.c_str());
    return record;
  }
  if (!object.is_object()) {
    record.error = Tr("not a JSON object ({\"line\": [...], \"output\": ...})");
    return record;
  }
  for (const auto &[field, value] : object.items()) {
    const std::string option = OptionName(field);
    if (!CheckName(field, option, record.error))
      return record;
    const ModernOption *spec = FindOption(option);
    if (!spec->argument) {
      if (!value.is_boolean()) {
        record.error = Format(Tr("\"%s\" must be true or false"), QuoteForMessage(field).c_str());
        return record;
      }
      if (value.get<bool>())
        record.fields.push_back({option, std::nullopt});
      continue;
    }
    if (value.is_null())
      continue;
    std::string text;
    const ValueKind kind = KindOf(*spec);
    if (value.is_array() && Repeatable(option)) {
      for (const ordered_json &item : value) {
        if (!ScalarText(item, kind, text)) {
          record.error = Format(Tr("\"%s\" must be a list of strings"), QuoteForMessage(field).c_str());
          return record;
        }
        record.fields.push_back({option, text});
      }
      continue;
    }
    if (!ScalarText(value, kind, text)) {
      record.error = Format(Repeatable(option)          ? Tr("\"%s\" must be a string or a list of strings")
                            : kind == ValueKind::Text   ? Tr("\"%s\" must be a string")
                            : kind == ValueKind::Number ? Tr("\"%s\" must be a number")
                                                        : Tr("\"%s\" must be a string or a number"),
                            QuoteForMessage(field).c_str());
      return record;
    }
    record.fields.push_back({option, text});
  }
  return record;
}

RecordFields FieldsOfCsvRecord(const std::vector<std::string> &header,
                               const std::vector<std::string> &cells) {
  RecordFields record;
  if (cells.size() != header.size()) {
    record.error = Format(Tr("%zu fields where the header has %zu"), cells.size(), header.size());
    return record;
  }
  for (size_t i = 0; i < header.size(); ++i) {
    if (cells[i].empty())
      continue;
    std::string option = GroupColumn(header[i]);
    if (option.empty()) {
      option = OptionName(header[i]);
      if (!CheckName(header[i], option, record.error))
        return record;
    }
    const ModernOption *spec = FindOption(option);
    if (!spec->argument) {
      bool on = false;
      if (!TruthOfCell(cells[i], on)) {
        record.error = Format(Tr("\"%s\" must be true or false, not '%s'"),
                              QuoteForMessage(header[i]).c_str(), QuoteForMessage(cells[i]).c_str());
        return record;
      }
      if (on)
        record.fields.push_back({option, std::nullopt});
      continue;
    }
    record.fields.push_back({option, cells[i]});
  }
  return record;
}

bool RecordOptions(const ModernOptions &base, const RecordFields &record, long number, ModernOptions &out,
                   std::string &error) {
  if (!record.error.empty()) {
    error = record.error;
    return false;
  }
  // A record's fields have no order (a JSON object's do not): its pattern
  // is the pattern of all its effects.
  std::vector<RecordField> fields = record.fields;
  std::stable_partition(fields.begin(), fields.end(),
                        [](const RecordField &f) { return f.option == "pattern"; });
  ParseState state;
  state.options = base;
  state.options.seed.reset();
  bool hasOutput = false;
  for (const RecordField &field : fields) {
    const ModernOption *spec = FindOption(field.option);
    if (!spec)
      continue; // the readers above let no such field through
    std::string reason;
    if (!spec->take(state, field.value ? field.value->c_str() : nullptr, reason)) {
      error = Format("%s: %s", QuoteForMessage(field.option).c_str(), reason.c_str());
      return false;
    }
    hasOutput = hasOutput || field.option == "output";
  }
  if (state.patternPending) {
    error = Format(Tr("pattern %d: the record has no smear or knock_out"), state.pattern);
    return false;
  }
  if (!hasOutput) {
    error = Tr("no \"output\": every record names its image");
    return false;
  }
  if (state.options.output == "-") {
    error = Tr("output: a batch cannot write its images to standard output");
    return false;
  }
  if (state.options.jsonOut && *state.options.jsonOut == "-") {
    error = Tr("json_out: a batch cannot write its ground truth to standard output");
    return false;
  }
  ModernOptions &o = state.options;
  if (o.dpi && o.diameterMm) {
    error = Tr("dpi and diameter both set the print size; give one of them");
    return false;
  }
  if (o.pictureFile && o.centreChoice != CentreChoice::Unset) {
    error = Tr("picture and centre both choose the centre; give one of them");
    return false;
  }
  if (!o.seed && base.seed)
    o.seed = static_cast<uint32_t>(*base.seed + static_cast<uint32_t>(number));
  out = std::move(o);
  return true;
}

bool ReadCsvRecord(CsvReader &reader, const std::function<int()> &nextByte, std::vector<std::string> &cells,
                   long &line, std::string &error) {
  cells.clear();
  error.clear();
  if (reader.ended)
    return false;
  if (!reader.started) {
    reader.started = true;
    static const char kMark[] = "\xEF\xBB\xBF";
    for (int i = 0; i < 3; ++i) {
      const int b = nextByte();
      if (b >= 0)
        reader.ahead += static_cast<char>(b);
      if (b != static_cast<unsigned char>(kMark[i]))
        break;
    }
    if (reader.ahead == kMark)
      reader.ahead.clear();
  }
  const auto next = [&]() -> int {
    if (reader.ahead.empty())
      return nextByte();
    const int b = static_cast<unsigned char>(reader.ahead.front());
    reader.ahead.erase(0, 1);
    return b;
  };
  // Blank lines between records are skipped.
  int c = next();
  while (c == '\r' || c == '\n') {
    if (c == '\n')
      ++reader.line;
    c = next();
  }
  if (c < 0) {
    reader.ended = true;
    return false;
  }
  line = reader.line;
  std::string cell;
  bool quoted = false, wasQuoted = false;
  for (;; c = next()) {
    if (quoted) {
      if (c < 0) {
        error = Tr("a quoted field is not closed before the end of the file");
        reader.ended = true;
        cells.push_back(cell);
        return true;
      }
      if (c == '"') {
        const int after = next();
        if (after == '"') {
          cell += '"';
          continue;
        }
        quoted = false;
        c = after; // taken up below
      } else {
        if (c == '\n')
          ++reader.line;
        cell += static_cast<char>(c);
        continue;
      }
    }
    if (c == '"' && cell.empty() && !wasQuoted) {
      quoted = wasQuoted = true;
      continue;
    }
    if (c == '\r')
      continue; // CR LF ends a record as LF does
    if (c == ',' || c == '\n' || c < 0) {
      cells.push_back(cell);
      cell.clear();
      wasQuoted = false;
      if (c == ',')
        continue;
      if (c < 0)
        reader.ended = true;
      else
        ++reader.line;
      return true;
    }
    if (wasQuoted && error.empty())
      error = Tr("text after a quoted field's closing quote");
    cell += static_cast<char>(c);
  }
}

namespace {

// One record on its way: read, composed by a worker, then told in order.
struct Job {
  long number = 0; // among the records, from 1
  long line = 0;   // where it starts in the file
  ModernOptions options;
  std::string error; // the record could not be read
  bool done = false;
  int code = 0;
  std::vector<std::string> messages;
  std::string label;
};

// The queue between the reader and the workers, and the jobs not yet told.
struct Pipeline {
  std::mutex mutex;
  std::condition_variable workWaiting;      // the workers wait here for a job
  std::condition_variable jobDone;          // the reader waits here for a job to be done
  std::deque<Job *> waiting;                // read, not yet taken by a worker
  std::deque<std::unique_ptr<Job>> inOrder; // every job not yet told, in record order
  bool closed = false;                      // no more jobs will come
};

void Work(Pipeline &pipe, const ModernEnvironment &base) {
  for (;;) {
    Job *job = nullptr;
    {
      std::unique_lock<std::mutex> lock(pipe.mutex);
      pipe.workWaiting.wait(lock, [&] { return !pipe.waiting.empty() || pipe.closed; });
      if (pipe.waiting.empty())
        return;
      job = pipe.waiting.front();
      pipe.waiting.pop_front();
    }
    if (!job->error.empty()) {
      job->code = kExitDataError;
      job->messages.push_back(job->error);
    } else {
      ModernEnvironment env = base;
      env.errIsTerminal = false;
      env.say = [job](const std::string &message) { job->messages.push_back(message); };
      env.labelLine = &job->label;
      env.batchRecord = true;
      job->code = RunSingleSeal(job->options, env);
    }
    {
      const std::lock_guard<std::mutex> lock(pipe.mutex);
      job->done = true;
    }
    pipe.jobDone.notify_one();
  }
}

// The progress bar on a terminal: the share of the file read, when its
// size is known, and the seals made; at most ten times a second.
class ProgressBar {
public:
  ProgressBar(int fd, bool shown, long long size) : line_(fd, shown), size_(size) {}
  void Show(long long read, long made, long failed, bool force = false) {
    if (!line_.shown())
      return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - last_ < std::chrono::milliseconds(100))
      return;
    last_ = now;
    std::string text;
    if (size_ > 0) {
      const int width = 30;
      const int percent = static_cast<int>(std::min<long long>(100, read * 100 / size_));
      const int filled = percent * width / 100;
      text += "[" + std::string(static_cast<size_t>(filled), '#') +
              std::string(static_cast<size_t>(width - filled), '.') + "] " + std::to_string(percent) + "% ";
    }
    text += Format(TrN("%ld seal", "%ld seals", static_cast<unsigned long>(made)), made);
    if (failed > 0)
      text += Format(Tr(", %ld failed"), failed);
    line_.Show(text);
  }
  void Clear() { line_.Clear(); }

private:
  ProgressPrinter line_;
  long long size_;
  std::chrono::steady_clock::time_point last_{};
};

bool EndsWithCsv(const std::string &name) {
  if (name.size() < 4)
    return false;
  std::string tail = name.substr(name.size() - 4);
  for (char &c : tail)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".csv";
}

// Whether the directories of a record's image and ground truth take files
// (those in checked are known to); false with the first that does not and
// the reason.
bool OutputDirectoriesTakeFiles(const ModernOptions &options, std::set<std::string> &checked,
                                std::string &directory, int &error) {
  for (const std::optional<std::string> &file :
       {std::optional<std::string>(options.output), options.jsonOut}) {
    if (!file || *file == "-")
      continue;
    directory = DirectoryOfPath(*file);
    if (checked.contains(directory))
      continue;
    if (!DirectoryTakesFiles(directory, error))
      return false;
    checked.insert(directory);
  }
  return true;
}

} // namespace

int RunBatch(const ModernOptions &options, const ModernEnvironment &env) {
  const std::string &file = *options.batchFile;
  const std::string name = QuoteFileName(file == "-" ? Tr("standard input") : file);
  auto input = std::make_unique<InputStream>();
  if (file == "-") {
    AttachInputFd(*input, 0);
  } else if (!OpenInputFile(*input, file.c_str())) {
    SayLine(env,
            Format(Tr("%s: cannot read the batch: %s"), name.c_str(), std::strerror(errno ? errno : ENOENT)));
    return kExitNoInput;
  }
  // A label file that cannot be opened at all would fail every record alike:
  // it is told once, before any seal is made.
  if (options.labelsFile && *options.labelsFile != "-") {
    int error = 0;
    bool opened = false;
    if (!AppendToFile(*options.labelsFile, {}, error, &opened) && !opened) {
      SayLine(env, Format(Tr("%s: cannot append the labels: %s"), QuoteFileName(*options.labelsFile).c_str(),
                          std::strerror(error)));
      return kExitCannotCreate;
    }
  }
  long long bytesRead = 0;
  const std::function<int()> next = [&]() {
    const int b = ReadByte(*input);
    bytesRead += b >= 0;
    return b;
  };
  const bool csv = EndsWithCsv(file);

  // One converter to the classic font's code page held open for the whole
  // run keeps iconv's module for it loaded, rather than loaded and dropped
  // again for every line of every seal.
  struct HeldConverter {
    iconv_t cd = iconv_open(kFontCodePage, "UTF-8");
    ~HeldConverter() {
      if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    }
  } keepLoaded;

  FontShelf shelf;
  shelf.dataDir = env.dataDir;
  ModernEnvironment jobEnv = env;
  jobEnv.fonts = &shelf;
  jobEnv.flushEachFile = false; // the directories written to are flushed once, at the end
  ModernOptions base = options;
  base.batchFile.reset();

  const int jobs = options.jobs > 0 ? options.jobs : UsableProcessors();
  const size_t inFlightLimit = static_cast<size_t>(jobs) * 4;
  const bool quiet = options.verbosity == Verbosity::Quiet;
  ProgressBar bar(env.errFd, env.errIsTerminal && !quiet && !env.say,
                  file == "-" ? -1 : RegularFileSize(file));

  Pipeline pipe;
  std::vector<std::thread> workers;
  for (int i = 0; i < jobs; ++i)
    workers.emplace_back(Work, std::ref(pipe), std::cref(jobEnv));

  long made = 0, failed = 0, records = 0, taken = 0;
  std::set<std::string> directories; // of the files written, to flush at the end
  const auto start = std::chrono::steady_clock::now();
  // Tells the jobs at the front that are done, in record order; with all,
  // waits for every job.
  auto tell = [&](bool all) {
    for (;;) {
      std::unique_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(pipe.mutex);
        if (all)
          pipe.jobDone.wait(lock, [&] { return pipe.inOrder.empty() || pipe.inOrder.front()->done; });
        if (pipe.inOrder.empty() || !pipe.inOrder.front()->done)
          return;
        job = std::move(pipe.inOrder.front());
        pipe.inOrder.pop_front();
      }
      if (!job->messages.empty())
        bar.Clear();
      for (const std::string &message : job->messages)
        SayLine(env, Format("%s:%ld: %s", name.c_str(), job->line, message.c_str()));
      if (job->code == 0 && !job->label.empty()) {
        int error = 0;
        const std::span<const uint8_t> label(reinterpret_cast<const uint8_t *>(job->label.data()),
                                             job->label.size());
        const bool toStdout = *options.labelsFile == "-";
        if (toStdout ? !WriteAll(env.outFd, label.data(), label.size())
                     : !AppendToFile(*options.labelsFile, label, error)) {
          if (toStdout)
            error = errno;
          bar.Clear();
          SayLine(env, Format(Tr("%s:%ld: %s: cannot append the labels: %s"), name.c_str(), job->line,
                              toStdout ? Tr("standard output") : QuoteFileName(*options.labelsFile).c_str(),
                              std::strerror(error)));
          job->code = kExitWriteError;
        }
      }
      if (job->code == 0) {
        directories.insert(DirectoryOfPath(job->options.output));
        if (job->options.jsonOut)
          directories.insert(DirectoryOfPath(*job->options.jsonOut));
      }
      (job->code == 0 ? made : failed) += 1;
      bar.Show(bytesRead, made, failed);
    }
  };

  // Ends the workers' wait and waits for them.
  auto finish = [&] {
    {
      const std::lock_guard<std::mutex> lock(pipe.mutex);
      pipe.closed = true;
    }
    pipe.workWaiting.notify_all();
    tell(true);
    for (std::thread &w : workers)
      w.join();
    CloseInput(*input);
    bar.Clear();
  };

  std::set<std::string> checkedDirectories; // the records' directories found to take files
  std::vector<std::string> header;
  CsvReader csvReader;
  long lineNumber = 0;
  bool headerRead = !csv;
  for (;;) {
    auto job = std::make_unique<Job>();
    RecordFields fields;
    if (csv) {
      std::vector<std::string> cells;
      std::string error;
      long line = 0;
      if (!ReadCsvRecord(csvReader, next, cells, line, error))
        break;
      if (!headerRead) {
        headerRead = true;
        header = cells;
        std::string reason = error;
        for (const std::string &column : header)
          if (reason.empty() && column.empty())
            reason = Tr("an empty column name");
          else if (reason.empty() && GroupColumn(column).empty())
            CheckName(column, OptionName(column), reason);
        if (!reason.empty()) {
          finish();
          SayLine(env, Format(Tr("%s:%ld: the header: %s"), name.c_str(), line, reason.c_str()));
          return kExitDataError;
        }
        continue;
      }
      job->line = line;
      fields = error.empty() ? FieldsOfCsvRecord(header, cells) : RecordFields{{}, error};
    } else {
      std::string text;
      int b = 0;
      while ((b = next()) >= 0 && b != '\n')
        text += static_cast<char>(b);
      if (b < 0 && text.empty())
        break;
      ++lineNumber;
      if (text.find_first_not_of(" \t\r") == std::string::npos)
        continue; // a blank line is no record
      job->line = lineNumber;
      fields = FieldsOfJsonRecord(text);
    }
    job->number = ++records;
    if (job->number % options.shardCount != options.shardIndex)
      continue;
    ++taken;
    if (!RecordOptions(base, fields, job->number, job->options, job->error) && job->error.empty())
      job->error = Tr("the record cannot be read");
    // A directory the records' files cannot be made in would fail this
    // record and every one after it alike: it stops the batch, told once.
    if (job->error.empty()) {
      std::string directory;
      int error = 0;
      if (!OutputDirectoriesTakeFiles(job->options, checkedDirectories, directory, error)) {
        const long line = job->line;
        finish();
        SayLine(env, error == ENOENT
                         ? Format(Tr("%s:%ld: %s: no such directory, so no image can be made there; make it "
                                     "first (mkdir -p %s)"),
                                  name.c_str(), line, directory.c_str(), directory.c_str())
                         : Format(Tr("%s:%ld: %s: no file can be made in this directory: %s"), name.c_str(),
                                  line, directory.c_str(), std::strerror(error)));
        return kExitCannotCreate;
      }
    }
    {
      std::unique_lock<std::mutex> lock(pipe.mutex);
      pipe.waiting.push_back(job.get());
      pipe.inOrder.push_back(std::move(job));
    }
    pipe.workWaiting.notify_one();
    tell(false);
    // Memory stays bounded: wait while as many jobs are on their way as
    // the workers can hold four times over.
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(pipe.mutex);
        pipe.jobDone.wait(lock, [&] {
          return pipe.inOrder.size() < inFlightLimit || (!pipe.inOrder.empty() && pipe.inOrder.front()->done);
        });
        if (pipe.inOrder.size() < inFlightLimit)
          break;
      }
      tell(false);
    }
  }
  finish();
  // The files are on the disk before the batch says they are made.
  for (const std::string &directory : directories) {
    int error = 0;
    if (!FlushFileSystemOf(directory, error)) {
      SayLine(env, Format(Tr("%s: cannot write the files to the disk: %s"), QuoteFileName(directory).c_str(),
                          std::strerror(error)));
      return kExitWriteError;
    }
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!quiet) {
    std::string summary = Format(
        TrN("%s: %ld seal made, %ld failed, in %.2f s (%.0f a second)",
            "%s: %ld seals made, %ld failed, in %.2f s (%.0f a second)", static_cast<unsigned long>(made)),
        name.c_str(), made, failed, seconds, seconds > 0 ? static_cast<double>(made) / seconds : 0.0);
    if (options.shardCount > 1)
      summary += Format(Tr("; shard %d/%d: %ld of %ld records"), options.shardIndex, options.shardCount,
                        taken, records);
    SayLine(env, summary);
  }
  return failed > 0 ? kExitDataError : 0;
}

} // namespace zolvo
