#include "batch/batch.h"

#include <algorithm>
#include <atomic>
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
#include <unordered_map>

#include "cli/progress.h"
#include "engine/code_page.h"
#include "engine/quote.h"
#include "platform/fd_write.h"
#include "platform/files.h"
#include "platform/input_stream.h"
#include "platform/shutdown.h"
#include "spec/json_depth.h"
#include "spec/messages.h"
#include "spec/spec_json.h"

namespace zolvo {
namespace {

// Options a record may not give: they belong to the whole run.
bool RunWide(const std::string &name) {
  std::string option = name;
  std::replace(option.begin(), option.end(), '_', '-');
  return std::any_of(ModernOptionTable().begin(), ModernOptionTable().end(),
                     [&](const ModernOption &o) { return option == o.name; });
}

// The field a record names, or false with the reason.
const Field *RecordField(const std::string &name, std::string &error) {
  if (const Field *field = FindField(name))
    return field;
  error = RunWide(name) ? Format(Tr("%s applies to the whole batch; give it on the command line"),
                                 ShownValue(Json(name), false).c_str())
                        : Format(Tr("unknown field %s"), ShownValue(Json(name), false).c_str());
  return nullptr;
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

// A CSV column's field: its name, or for a repeated field its name and a
// place, "line.2" (and the older "line2", "ccw2", "centre2"). Null with the
// reason when the column names none.
const Field *ColumnField(const std::string &column, std::string &error) {
  static const std::pair<const char *, const char *> kOlder[] = {
      {"line", "line"}, {"ccw", "ccw_line"}, {"centre", "centre_line"}, {"center", "centre_line"}};
  const size_t dot = column.find('.');
  if (dot != std::string::npos) {
    const Field *field = FindField(column.substr(0, dot));
    const std::string place = column.substr(dot + 1);
    if (field && field->type == FieldType::StringList && !place.empty() &&
        place.find_first_not_of("0123456789") == std::string::npos)
      return field;
  }
  for (const auto &[prefix, name] : kOlder) {
    const size_t n = std::strlen(prefix);
    if (column.size() == n + 1 && column.compare(0, n, prefix) == 0 && column[n] >= '1' && column[n] <= '5')
      return FindField(name);
  }
  return RecordField(column, error);
}

} // namespace

RecordFields FieldsOfJsonRecord(const std::string &line) {
  RecordFields record;
  if (JsonNestsDeeperThan(line)) {
    record.error = Format(Tr("nested more than %d levels deep; a record nests a few"), kMaxJsonDepth);
    return record;
  }
  try {
    record.object = Json::parse(line);
  } catch (const Json::exception &e) { // a syntax error, a number out of range
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ...; last read: ..."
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
  if (!record.object.is_object()) {
    record.error = Tr("not a JSON object ({\"line\": [...], \"output\": ...})");
    return record;
  }
  for (const auto &[name, value] : record.object.items())
    if (name != "version" && !RecordField(name, record.error)) // the spec's version is no option's
      return record;
  return record;
}

RecordFields FieldsOfCsvRecord(const std::vector<std::string> &header,
                               const std::vector<std::string> &cells) {
  RecordFields record;
  record.textual = true;
  record.object = Json::object();
  if (cells.size() != header.size()) {
    record.error = Format(Tr("%zu fields where the header has %zu"), cells.size(), header.size());
    return record;
  }
  for (size_t i = 0; i < header.size(); ++i) {
    if (cells[i].empty())
      continue;
    const Field *field = ColumnField(header[i], record.error);
    if (!field)
      return record;
    Json &value = record.object[field->name];
    if (field->type == FieldType::Boolean) {
      bool on = false;
      if (!TruthOfCell(cells[i], on)) {
        record.error = Format(Tr("%s must be true or false, not %s"),
                              ShownValue(Json(header[i]), false).c_str(), ShownValue(cells[i]).c_str());
        return record;
      }
      value = on;
    } else if (field->type == FieldType::EffectList || field->type == FieldType::Object) {
      // A list of effects or an object is written as JSON in its cell.
      value = JsonNestsDeeperThan(cells[i]) ? Json(Json::value_t::discarded)
                                            : Json::parse(cells[i], nullptr, false);
      if (value.is_discarded()) {
        record.error = Format(Tr("%s: not JSON: %s"), field->name, ShownValue(cells[i]).c_str());
        return record;
      }
    } else if (field->type == FieldType::StringList) {
      if (!value.is_array())
        value = Json::array();
      value.push_back(cells[i]);
    } else {
      value = ValueOfText(*field, cells[i].c_str());
    }
  }
  return record;
}

bool CsvHeaderProblem(const std::vector<std::string> &header, std::string &reason) {
  for (const std::string &column : header) {
    if (column.empty()) {
      reason = Tr("an empty column name");
      return true;
    }
    if (!ColumnField(column, reason))
      return true;
  }
  return false;
}

bool RecordOptions(const ModernOptions &base, const RecordFields &record, long number, ModernOptions &out,
                   std::string &error) {
  if (!record.error.empty()) {
    error = record.error;
    return false;
  }
  ModernOptions options = base;
  options.seed.reset();
  SpecState state;
  state.spec = &options;
  state.textual = record.textual;
  MarkSpecLists(base, state);
  std::string path, reason;
  if (!TakeJsonFields(record.object, state, path, reason)) {
    error = Format("%s: %s", path.c_str(), reason.c_str());
    return false;
  }
  if (state.patternPending) {
    error = Format(Tr("pattern %d: the record has no smear or knock_out"), state.pattern);
    return false;
  }
  if (state.thresholdGiven && !options.pictureFile) {
    error = Format(Tr("threshold %d: the record has no picture"), options.threshold);
    return false;
  }
  if (state.invertGiven && !options.pictureFile) {
    error = Tr("invert: the record has no picture");
    return false;
  }
  if (!record.object.contains("output") || record.object["output"].is_null()) {
    error = Tr("no \"output\": every record names its image");
    return false;
  }
  if (options.output == "-") {
    error = Tr("output: a batch cannot write its images to standard output");
    return false;
  }
  if (options.jsonOut && *options.jsonOut == "-") {
    error = Tr("json_out: a batch cannot write its ground truth to standard output");
    return false;
  }
  if (options.dpi && options.diameterMm) {
    error = Tr("dpi and diameter both set the print size; give one of them");
    return false;
  }
  if (options.pictureFile && options.centreChoice != CentreChoice::Unset) {
    error = Tr("picture and centre both choose the centre; give one of them");
    return false;
  }
  if (!options.seed && base.seed)
    options.seed = static_cast<uint32_t>(*base.seed + static_cast<uint32_t>(number));
  out = std::move(options);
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
  size_t cellLength = 0; // what the cell holds, also past the limit
  size_t taken = 0;      // the record's bytes so far
  bool quoted = false, wasQuoted = false;
  // A record over the limit is read to its end and kept no further than
  // the limit, so that no record takes more memory than that.
  const auto put = [&](int b) {
    ++cellLength;
    if (++taken <= kMaxRecordBytes)
      cell += static_cast<char>(b);
  };
  const auto endCell = [&] {
    if (taken <= kMaxRecordBytes)
      cells.push_back(cell);
    cell.clear();
    cellLength = 0;
    wasQuoted = false;
  };
  const auto overLimit = [&] {
    if (taken > kMaxRecordBytes) {
      cells.clear();
      error = Format(Tr("a record of more than %zu MiB; a record holds at most that"), kMaxRecordBytes >> 20);
    }
    return true;
  };
  for (;; c = next()) {
    if (quoted) {
      if (c < 0) {
        error = Tr("a quoted field is not closed before the end of the file");
        reader.ended = true;
        endCell();
        return overLimit();
      }
      if (c == '"') {
        const int after = next();
        if (after == '"') {
          put('"');
          continue;
        }
        quoted = false;
        c = after; // taken up below
      } else {
        if (c == '\n')
          ++reader.line;
        put(c);
        continue;
      }
    }
    if (c == '"' && cellLength == 0 && !wasQuoted) {
      quoted = wasQuoted = true;
      continue;
    }
    if (c == '\r')
      continue; // CR LF ends a record as LF does
    if (c == ',' || c == '\n' || c < 0) {
      ++taken;
      endCell();
      if (c == ',')
        continue;
      if (c < 0)
        reader.ended = true;
      else
        ++reader.line;
      return overLimit();
    }
    if (wasQuoted && error.empty())
      error = Tr("text after a quoted field's closing quote");
    put(c);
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
  std::condition_variable jobDone;          // the teller waits here for the next job to be done
  std::condition_variable jobTold;          // the reader waits here for room among the jobs on their way
  std::deque<Job *> waiting;                // read, not yet taken by a worker
  std::deque<std::unique_ptr<Job>> inOrder; // every job not yet told, in record order
  bool closed = false;                      // no more jobs will come
};

void Work(Pipeline &pipe, const ModernEnvironment &base) {
  DesignShelfHandle shelf; // made with the worker's first designed seal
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
      if (job->options.design && !shelf)
        shelf = MakeDesignShelf();
      env.designShelf = shelf.get();
      job->code = RunSingleSeal(job->options, env);
    }
    {
      const std::lock_guard<std::mutex> lock(pipe.mutex);
      job->done = true;
    }
    pipe.jobDone.notify_all();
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
// (those in checked are known to), made first when make is set; false with
// the first that does not and the reason.
bool OutputDirectoriesTakeFiles(const ModernOptions &options, bool make, std::set<std::string> &checked,
                                std::string &directory, int &error) {
  for (const std::optional<std::string> &file :
       {std::optional<std::string>(options.output), options.jsonOut}) {
    if (!file || *file == "-")
      continue;
    directory = DirectoryOfPath(*file);
    if (checked.contains(directory))
      continue;
    if (make && !MakeDirectories(directory, error))
      return false;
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
  // The label lines appended to the batch file itself would spoil it.
  if (options.labelsFile && *options.labelsFile != "-" && file != "-" &&
      SameFile(*options.labelsFile, file)) {
    SayLine(env, Format(Tr("%s and %s both name %s; give each its own file"), "--labels", "--batch",
                        QuoteFileName(file).c_str()));
    return kExitUsage;
  }
  if (const std::string problem = ForeignFileProblem(options); !problem.empty()) {
    SayLine(env, problem);
    return kExitCannotCreate;
  }
  // A label file that cannot be opened at all would fail every record alike:
  // it is told once, before any seal is made.
  if (options.labelsFile && *options.labelsFile != "-") {
    int error = 0;
    bool opened = false;
    if (options.makeDirectories && !MakeDirectories(DirectoryOfPath(*options.labelsFile), error)) {
      SayLine(env, Format(Tr("%s: cannot make the directory: %s"),
                          QuoteFileName(DirectoryOfPath(*options.labelsFile)).c_str(), std::strerror(error)));
      return kExitCannotCreate;
    }
    if (!AppendToFile(*options.labelsFile, {}, error, &opened) && !opened) {
      SayLine(env, Format(Tr("%s: cannot append the labels: %s"), QuoteFileName(*options.labelsFile).c_str(),
                          std::strerror(error)));
      return kExitCannotCreate;
    }
  }
  std::atomic<long long> bytesRead = 0;
  const std::function<int()> next = [&]() {
    const int b = ReadByte(*input);
    if (b >= 0)
      bytesRead.fetch_add(1, std::memory_order_relaxed);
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
  // The batch ends with the code its failures share (74 when every one is
  // a file that could not be written, as for a single seal), 65 when they
  // differ.
  int failureCode = 0;
  std::set<std::string> directories; // of the files written, to flush at the end
  const auto start = std::chrono::steady_clock::now();
  // What a signal that ends the batch leaves said: which records were
  // told whole (image, ground truth and label line); a record after them
  // may have its image without the rest.
  const auto SetInterruptNote = [&](long line) {
    const std::string note =
        "zolvo: " +
        (line == 0
             ? Format(Tr("%s: interrupted before any record was made whole"), name.c_str())
             : Format(
                   Tr("%s: interrupted: the records up to line %ld are told (each made with all its files, "
                      "or failed); one after it may have its image without its ground truth or label line"),
                   name.c_str(), line)) +
        "\n";
    SetSignalNote(note.data(), note.size());
  };
  SetInterruptNote(0);
  // Tells each job as soon as it and the ones before it are done, in
  // record order, while the reader may be waiting for the next record: a
  // slowly fed batch says what became of every record when it is made.
  auto tell = [&](std::unique_ptr<Job> job) {
    if (!job->messages.empty())
      bar.Clear();
    for (const std::string &message : job->messages)
      SayLine(env, Format("%s:%ld: %s", name.c_str(), job->line, message.c_str()));
    if (job->code == 0 && !job->label.empty()) {
      int error = 0;
      const std::span<const uint8_t> label(reinterpret_cast<const uint8_t *>(job->label.data()),
                                           job->label.size());
      // A record may name a label file of its own.
      const std::string &labels = *job->options.labelsFile;
      const bool toStdout = labels == "-";
      bool restored = false;
      if (toStdout ? !WriteAll(env.outFd, label.data(), label.size())
                   : !AppendToFile(labels, label, error, nullptr, &restored)) {
        if (toStdout)
          error = errno;
        bar.Clear();
        SayLine(env,
                Format(restored ? Tr("%s:%ld: %s: cannot append the labels: %s (the part written is cut off "
                                     "again, so the file is as it was)")
                                : Tr("%s:%ld: %s: cannot append the labels: %s"),
                       name.c_str(), job->line,
                       toStdout ? Tr("standard output") : QuoteFileName(labels).c_str(),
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
    if (job->code != 0)
      failureCode = failureCode == 0 || failureCode == job->code ? job->code : kExitDataError;
    bar.Show(bytesRead.load(std::memory_order_relaxed), made, failed);
    SetInterruptNote(job->line);
  };
  std::thread teller([&] {
    for (;;) {
      std::unique_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(pipe.mutex);
        pipe.jobDone.wait(lock, [&] {
          return (!pipe.inOrder.empty() && pipe.inOrder.front()->done) ||
                 (pipe.closed && pipe.inOrder.empty());
        });
        if (pipe.inOrder.empty())
          return;
        job = std::move(pipe.inOrder.front());
        pipe.inOrder.pop_front();
      }
      pipe.jobTold.notify_one();
      tell(std::move(job));
    }
  });

  // Ends the workers' wait and waits for them.
  auto finish = [&] {
    {
      const std::lock_guard<std::mutex> lock(pipe.mutex);
      pipe.closed = true;
    }
    pipe.workWaiting.notify_all();
    pipe.jobDone.notify_all();
    for (std::thread &w : workers)
      w.join();
    teller.join();
    CloseInput(*input);
    bar.Clear();
    SetSignalNote(nullptr, 0); // every record is told
  };

  std::set<std::string> checkedDirectories;      // the records' directories found to take files
  std::unordered_map<std::string, long> written; // every file the records write, with the line that writes it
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
        if (!reason.empty() || CsvHeaderProblem(header, reason)) {
          finish();
          SayLine(env, Format(Tr("%s:%ld: the header: %s"), name.c_str(), line, reason.c_str()));
          return kExitDataError;
        }
        continue;
      }
      job->line = line;
      if (error.empty())
        fields = FieldsOfCsvRecord(header, cells);
      else
        fields.error = error;
    } else {
      // A line over the limit is read to its end, kept no further than
      // the limit, and is a bad record.
      std::string text;
      size_t length = 0;
      int b = 0;
      while ((b = next()) >= 0 && b != '\n')
        if (++length <= kMaxRecordBytes)
          text += static_cast<char>(b);
      if (b < 0 && length == 0)
        break;
      ++lineNumber;
      if (length <= kMaxRecordBytes && text.find_first_not_of(" \t\r") == std::string::npos)
        continue; // a blank line is no record
      job->line = lineNumber;
      if (length > kMaxRecordBytes)
        fields.error =
            Format(Tr("a record of more than %zu MiB; a record holds at most that"), kMaxRecordBytes >> 20);
      else
        fields = FieldsOfJsonRecord(text);
    }
    job->number = ++records;
    if (job->number % options.shardCount != options.shardIndex)
      continue;
    ++taken;
    if (!RecordOptions(base, fields, job->number, job->options, job->error) && job->error.empty())
      job->error = Tr("the record cannot be read");
    // The record's files are checked against the batch's own input too.
    job->options.batchFile = options.batchFile;
    // Two records writing one file would race for it: the second is refused
    // (a record naming one file twice is told by the record itself).
    if (job->error.empty()) {
      std::vector<std::pair<std::string, const std::string *>> files;
      if (job->options.output != "-")
        files.push_back({FileIdentity(job->options.output), &job->options.output});
      if (job->options.jsonOut && *job->options.jsonOut != "-")
        files.push_back({FileIdentity(*job->options.jsonOut), &*job->options.jsonOut});
      if (files.size() == 2 && files[0].first == files[1].first)
        files.pop_back();
      for (const auto &[identity, path] : files) {
        const auto [at, fresh] = written.try_emplace(identity, job->line);
        if (!fresh) {
          job->error =
              Format(Tr("%s is written by the record of line %ld already; give each record files of its "
                        "own"),
                     QuoteFileName(*path).c_str(), at->second);
          break;
        }
      }
    }
    // A directory the records' files cannot be made in would fail this
    // record and every one after it alike: it stops the batch, told once.
    if (job->error.empty()) {
      std::string directory;
      int error = 0;
      if (!OutputDirectoriesTakeFiles(job->options, options.makeDirectories, checkedDirectories, directory,
                                      error)) {
        const long line = job->line;
        const std::string shown = QuoteFileName(directory);
        finish();
        SayLine(env, error == ENOENT && !options.makeDirectories
                         ? Format(Tr("%s:%ld: %s: no such directory, so no image can be made there; make it "
                                     "first (mkdir -p %s), or give --mkdir"),
                                  name.c_str(), line, shown.c_str(), shown.c_str())
                     : options.makeDirectories
                         ? Format(Tr("%s:%ld: %s: cannot make the directory: %s"), name.c_str(), line,
                                  shown.c_str(), std::strerror(error))
                         : Format(Tr("%s:%ld: %s: no file can be made in this directory: %s"), name.c_str(),
                                  line, shown.c_str(), std::strerror(error)));
        return kExitCannotCreate;
      }
    }
    {
      std::unique_lock<std::mutex> lock(pipe.mutex);
      pipe.waiting.push_back(job.get());
      pipe.inOrder.push_back(std::move(job));
    }
    pipe.workWaiting.notify_one();
    // Memory stays bounded: wait while as many jobs are on their way as
    // the workers can hold four times over.
    std::unique_lock<std::mutex> lock(pipe.mutex);
    pipe.jobTold.wait(lock, [&] { return pipe.inOrder.size() < inFlightLimit; });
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
  return failed > 0 ? failureCode : 0;
}

} // namespace zolvo
