#include "cli/modern_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

#include "design/presets.h"
#include "engine/quote.h"
#include "engine/seal_text.h"
#include "platform/files.h"
#include "spec/messages.h"
#include "spec/spec_json.h"

namespace zolvo {
namespace {

// A whole decimal number from min to max, nothing else.
bool ParseWhole(const char *text, long long min, long long max, long long &value) {
  if (!text || !*text)
    return false;
  for (const char *p = *text == '+' || *text == '-' ? text + 1 : text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p)))
      return false;
  errno = 0;
  char *end = nullptr;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end && *end == '\0' && value >= min && value <= max;
}

bool TakeWhole(const char *value, long long min, long long max, long long &out, std::string &error) {
  if (ParseWhole(value, min, max, out))
    return true;
  error = Format(Tr("'%s' is not a whole number from %lld to %lld"), value, min, max);
  return false;
}

bool TakeHelp(ParseState &s, const char *, std::string &) {
  s.options.action = Action::Help;
  return true;
}
bool TakeVersion(ParseState &s, const char *, std::string &) {
  s.options.action = Action::Version;
  return true;
}
bool TakeQuiet(ParseState &s, const char *, std::string &) {
  s.options.verbosity = Verbosity::Quiet;
  return true;
}
bool TakeVerbose(ParseState &s, const char *, std::string &) {
  s.options.verbosity = Verbosity::Verbose;
  return true;
}

bool TakeMkdir(ParseState &s, const char *, std::string &) {
  s.options.makeDirectories = true;
  return true;
}

bool TakeBatch(ParseState &s, const char *value, std::string &error) {
  if (!*value) {
    error = Tr("the batch file name is empty");
    return false;
  }
  s.options.batchFile = value;
  return true;
}

bool TakeJobs(ParseState &s, const char *value, std::string &error) {
  long long v = 0;
  if (!TakeWhole(value, 1, 4096, v, error))
    return false;
  s.options.jobs = static_cast<int>(v);
  return true;
}

bool TakeShard(ParseState &s, const char *value, std::string &error) {
  const char *slash = std::strchr(value, '/');
  long long k = 0, n = 0;
  if (!slash || !ParseWhole(std::string(value, slash).c_str(), 0, 1000000, k) ||
      !ParseWhole(slash + 1, 1, 1000000, n) || k >= n) {
    error = Format(Tr("'%s' is not a shard; use K/N with 0 <= K < N, such as 0/4"), value);
    return false;
  }
  s.options.shardIndex = static_cast<int>(k);
  s.options.shardCount = static_cast<int>(n);
  return true;
}

// A list a spec gave is replaced by the first option after it that adds to
// it, not added to.
void MarkListsStale(ParseState &s) {
  for (const void *list : SpecLists(s.options))
    s.fields.stale.insert(list);
}

bool TakeSpec(ParseState &s, const char *value, std::string &error) {
  if (!*value) {
    error = Tr("the file name is empty");
    return false;
  }
  const std::string name = std::strcmp(value, "-") == 0 ? Tr("standard input") : value;
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!s.readFile(value, bytes, reason)) {
    error = Format(Tr("%s: cannot read the seal spec: %s"), name.c_str(), reason.c_str());
    s.failure = kExitNoInput;
    return false;
  }
  if (!ReadSpecDocument(bytes, name, s.fields, error)) {
    s.failure = kExitDataError;
    return false;
  }
  MarkListsStale(s);
  return true;
}

// A preset: the spec built in under that name, read as --spec reads a file.
bool TakePreset(ParseState &s, const char *value, std::string &error) {
  const Preset *preset = FindPreset(value);
  if (!preset) {
    error = Format(Tr("%s: no such preset (zolvo --list-presets lists them)"), ShownValue(value).c_str());
    return false;
  }
  Json document = Json::parse(preset->text, nullptr, false);
  if (document.is_object())
    document.erase("description");
  const std::string text = document.dump();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  if (!ReadSpecDocument(bytes, std::string("preset ") + value, s.fields, error)) {
    s.failure = kExitSoftware;
    return false;
  }
  MarkListsStale(s);
  return true;
}

bool TakeListPresets(ParseState &s, const char *, std::string &) {
  s.options.action = Action::ListPresets;
  return true;
}

bool TakePrintSpec(ParseState &s, const char *, std::string &) {
  s.options.action = Action::PrintSpec;
  return true;
}

// The options of the whole run. Rows without a help text are not listed by
// --help (other spellings).
const ModernOption kOptions[] = {
    {"spec", 0, "FILE", OptionGroup::Spec,
     N_("read the seal from the seal spec FILE (JSON, docs/seal.schema.json; - is standard input); the "
        "options after it change its fields"),
     TakeSpec},
    {"print-spec", 0, nullptr, OptionGroup::Spec,
     N_("write the seal spec the command line makes to standard output, and make no image"), TakePrintSpec},
    {"preset", 0, "NAME", OptionGroup::Spec,
     N_("start from the preset NAME (a seal spec built in: a real seal's kind with sample text); the options "
        "after it change its fields"),
     TakePreset},
    {"list-presets", 0, nullptr, OptionGroup::Spec, N_("list the presets, one a line, and exit"),
     TakeListPresets},
    {"batch", 0, "FILE", OptionGroup::Batch,
     N_("make one seal for every record of FILE: JSON Lines, or CSV with a header row (.csv); the other "
        "options apply to every record"),
     TakeBatch},
    {"jobs", 'j', "N", OptionGroup::Batch, N_("compose N seals at once (default: one per core)"), TakeJobs},
    {"mkdir", 0, nullptr, OptionGroup::Output,
     N_("make the directories of the image, the ground truth and the labels (and of every record's) that are "
        "not there, as mkdir -p does"),
     TakeMkdir},
    {"shard", 0, "K/N", OptionGroup::Batch,
     N_("take only the records whose number is K modulo N (records count from 1)"), TakeShard},
    {"help", 'h', nullptr, OptionGroup::Other, N_("show this help and exit"), TakeHelp},
    {"version", 0, nullptr, OptionGroup::Other, N_("show the version and exit"), TakeVersion},
    {"quiet", 'q', nullptr, OptionGroup::Other, N_("say nothing but errors"), TakeQuiet},
    {"verbose", 'v', nullptr, OptionGroup::Other, N_("say what was done, and the seed of the effects"),
     TakeVerbose},
};

// The modern option a classic switch corresponds to, or null.
const char *ModernForClassic(const char *arg) {
  if (arg[0] != '/' || !arg[1])
    return nullptr;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
  const bool whole = arg[2] == '\0';
  switch (c) {
  case 'f':
    return "-i FILE";
  case 'p':
    return "--picture FILE";
  case 's':
    return whole ? "--glyph-star" : nullptr;
  case 't':
    return whole ? "--centre-line TEXT" : nullptr;
  case 'u':
    return whole ? "--ccw-line TEXT" : nullptr;
  case 'l':
    return whole ? "--double-frame" : nullptr;
  default:
    return nullptr;
  }
}

// Every option, the seal's fields' and the run's, as getopt and --help see
// them.
struct OptionRow {
  const char *name;
  char shortName;
  const char *argument;
  OptionGroup group;
  const char *help;
  const Field *field;      // a field of the seal, or
  const ModernOption *run; // an option of the run
};

const std::vector<OptionRow> &OptionRows() {
  static const std::vector<OptionRow> rows = [] {
    std::vector<OptionRow> all;
    for (const Field &f : SealFields())
      if (f.option)
        all.push_back({f.option, f.shortName, f.argument, f.group, f.help, &f, nullptr});
    for (const ModernOption &o : kOptions)
      all.push_back({o.name, o.shortName, o.argument, o.group, o.help, nullptr, &o});
    return all;
  }();
  return rows;
}

const OptionRow *FindByName(const char *name, size_t length) {
  for (const OptionRow &row : OptionRows())
    if (std::strlen(row.name) == length && std::strncmp(row.name, name, length) == 0)
      return &row;
  return nullptr;
}

// The words for an argument getopt_long refused.
std::string RefusedOption(const char *arg, int optopt) {
  if (std::strncmp(arg, "--", 2) == 0) {
    const char *name = arg + 2;
    const char *equals = std::strchr(name, '=');
    const size_t length = equals ? static_cast<size_t>(equals - name) : std::strlen(name);
    size_t matches = 0;
    for (const OptionRow &row : OptionRows())
      matches += std::strncmp(row.name, name, length) == 0;
    if (equals && matches > 0) {
      const OptionRow *row = FindByName(name, length);
      if (row && !row->argument)
        return Format(Tr("--%s: takes no value"), row->name);
    }
    if (matches > 1)
      return Format(Tr("%s: ambiguous option; say more of its name (zolvo --help lists them)"),
                    QuoteForMessage(arg).c_str());
    return Format(Tr("%s: unknown option (zolvo --help lists them)"), QuoteForMessage(arg).c_str());
  }
  return Format(Tr("-%c: unknown option (zolvo --help lists them)"), optopt ? optopt : '?');
}

const char *GroupHeading(OptionGroup group) {
  switch (group) {
  case OptionGroup::Spec:
    return N_("Seal specs:");
  case OptionGroup::Text:
    return N_("Text:");
  case OptionGroup::Centre:
    return N_("Centre and frame:");
  case OptionGroup::Effects:
    return N_("Effects, applied in the order given:");
  case OptionGroup::Realism:
    return N_("Realistic impressions:");
  case OptionGroup::Output:
    return N_("Output:");
  case OptionGroup::Batch:
    return N_("Batches:");
  case OptionGroup::Other:
    return N_("Other:");
  }
  return "";
}

// The option's names as the help shows them: "  -o, --output=FILE".
std::string HelpNames(const OptionRow &row) {
  std::string names = row.shortName ? std::string("  -") + row.shortName + ", " : std::string("      ");
  names += "--";
  names += row.name;
  if (row.argument) {
    names += '=';
    names += row.argument;
  }
  return names;
}

// Words wrapped to lines of at most width columns (counting UTF-8
// characters), every line but the first indented by indent.
std::string Wrap(const std::string &text, size_t indent, size_t width) {
  std::string out, line;
  size_t lineColumns = 0;
  auto columns = [](const std::string &s) {
    size_t n = 0;
    for (unsigned char c : s)
      n += (c & 0xC0) != 0x80;
    return n;
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t space = text.find(' ', at);
    if (space == std::string::npos)
      space = text.size();
    const std::string word = text.substr(at, space - at);
    at = space + 1;
    const size_t wordColumns = columns(word);
    if (lineColumns > 0 && indent + lineColumns + 1 + wordColumns > width) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
      lineColumns = 0;
    }
    if (lineColumns > 0) {
      line += ' ';
      ++lineColumns;
    }
    line += word;
    lineColumns += wordColumns;
  }
  return out + line;
}

bool ReadSpecFile(const std::string &name, std::vector<uint8_t> &bytes, std::string &reason) {
  // A byte past the limit, for the reader to tell the file is too big.
  FileBytes file = ReadWholeFile(name == "-" ? "/dev/stdin" : name, kSealSpecLimit + 1);
  if (!file.ok) {
    reason = std::strerror(file.error);
    return false;
  }
  bytes = std::move(file.bytes);
  return true;
}

const ExitCodeWords kExitCodes[] = {
    {0, N_("done")},
    {kExitUsage, N_("a wrong command line")},
    {kExitDataError, N_("bad text, a bad picture, font, spec or record")},
    {kExitNoInput, N_("an input that cannot be read")},
    {kExitSoftware, N_("out of memory while encoding")},
    {kExitCannotCreate, N_("an output that cannot be created")},
    {kExitWriteError, N_("an output that cannot be written")},
};

} // namespace

std::span<const ModernOption> ModernOptionTable() { return kOptions; }
std::span<const ExitCodeWords> ModernExitCodes() { return kExitCodes; }

std::array<const void *, 4> SpecLists(const SealSpec &o) {
  return {&o.clockwise, &o.counterClockwise, &o.centre, &o.effects};
}

void MarkSpecLists(const ModernOptions &options, SpecState &state) {
  const std::array<const void *, 4> lists = SpecLists(*state.spec);
  for (size_t i = 0; i < lists.size(); ++i)
    if (options.specLists >> i & 1)
      state.stale.insert(lists[i]);
}

ParseResult ParseModernCommandLine(int argc, char *const *argv, decltype(ParseState::readFile) readFile) {
  ParseResult result;
  ParseState state;
  state.fields.spec = &state.options;
  state.fields.textual = true;
  state.readFile = readFile ? std::move(readFile) : ReadSpecFile;
  const std::vector<OptionRow> &rows = OptionRows();
  std::vector<option> longOptions;
  std::string shortOptions = "+:";
  for (size_t i = 0; i < rows.size(); ++i) {
    const OptionRow &row = rows[i];
    longOptions.push_back(
        {row.name, row.argument ? required_argument : no_argument, nullptr, static_cast<int>(256 + i)});
    if (row.shortName) {
      shortOptions += row.shortName;
      if (row.argument)
        shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  opterr = 0;
  optind = 0; // a full restart of getopt's scan, for every parse
  for (;;) {
    const int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
    if (c == -1)
      break;
    if (c == '?') {
      result.error = RefusedOption(argv[optind - 1 < argc ? optind - 1 : argc - 1], optopt);
      return result;
    }
    if (c == ':') {
      const char *name = argv[optind - 1];
      result.error = Format(Tr("%s: needs a value (zolvo --help says which)"), name);
      return result;
    }
    const OptionRow *row = nullptr;
    if (c >= 256) {
      row = &rows[static_cast<size_t>(c - 256)];
    } else {
      for (const OptionRow &r : rows)
        if (r.shortName == c)
          row = &r;
    }
    if (!row)
      continue;
    std::string error;
    bool taken = false;
    if (row->field) {
      FieldProblem problem;
      taken = TakeField(*row->field, state.fields, ValueOfText(*row->field, optarg), problem);
      error = problem.reason;
    } else {
      taken = row->run->take(state, optarg, error);
    }
    if (!taken) {
      const std::string name = c >= 256 ? std::string("--") + row->name : std::string("-") + row->shortName;
      // A spec file's error names the file, not the option.
      result.error = state.failure == kExitUsage ? name + ": " + error : error;
      result.exitCode = state.failure;
      return result;
    }
  }
  if (optind < argc) {
    const char *extra = argv[optind];
    if (const char *modern = ModernForClassic(extra))
      result.error = Format(Tr("%s: a switch of the classic form; the modern form says %s"), extra, modern);
    else
      result.error =
          Format(Tr("%s: unexpected argument (the seal's text is given by --line or -i FILE)"), extra);
    return result;
  }
  const bool runs = state.options.action == Action::Run || state.options.action == Action::PrintSpec;
  if (state.fields.patternPending && runs) {
    result.error = Format(Tr("--pattern %d: no --smear or --knock-out follows it"), state.fields.pattern);
    return result;
  }
  ModernOptions &o = state.options;
  // A batch's records may give the picture the threshold is for.
  if (state.fields.thresholdGiven && !o.pictureFile && !o.batchFile && runs) {
    result.error =
        Format(Tr("--threshold %d: no --picture takes it (only a PNG picture has grey levels to hold "
                  "to a threshold)"),
               o.threshold);
    return result;
  }
  if (state.fields.invertGiven && !o.pictureFile && !o.batchFile && runs) {
    result.error = Tr("--invert: no --picture takes it (only a PNG picture has grey levels to invert)");
    return result;
  }
  if (o.dpi && o.diameterMm && runs) {
    result.error = Tr("--dpi and --diameter both set the print size; give one of them");
    return result;
  }
  if (o.pictureFile && o.centreChoice != CentreChoice::Unset && runs) {
    result.error = Tr("--picture and --centre both choose the centre; give one of them");
    return result;
  }
  // A data set shares out its seals as a batch its records.
  if (!o.batchFile && !o.dataset && (o.jobs != 0 || o.shardCount != 1) && runs) {
    result.error = Format(Tr("%s: only a batch (--batch FILE) has records to share out"),
                          o.jobs != 0 ? "--jobs" : "--shard");
    return result;
  }
  const std::array<const void *, 4> lists = SpecLists(o);
  for (size_t i = 0; i < lists.size(); ++i)
    if (state.fields.stale.count(lists[i]))
      o.specLists = static_cast<uint8_t>(o.specLists | 1u << i);
  result.options = std::move(state.options);
  result.ok = true;
  return result;
}

std::string ModernUsage() {
  std::string out;
  out += Tr("Usage: zolvo [OPTION]...\n"
            "  or:  zolvo /f<FILE> [/s] [/t] [/u] [/l] [/p<PICTURE>]   (the classic form)\n"
            "Draw a round seal impression as a PNG or BMP image of 768 x 768 pixels.\n"
            "When the first argument begins with '-' the modern options below apply;\n"
            "otherwise the classic form runs as it always has (see zolvo(1)).\n");
  constexpr size_t kHelpColumn = 30;
  constexpr size_t kWidth = 79;
  for (OptionGroup group :
       {OptionGroup::Spec, OptionGroup::Text, OptionGroup::Centre, OptionGroup::Effects, OptionGroup::Realism,
        OptionGroup::Output, OptionGroup::Batch, OptionGroup::Other}) {
    out += "\n";
    out += Wrap(Tr(GroupHeading(group)), 2, kWidth) + "\n";
    for (const OptionRow &row : OptionRows()) {
      if (row.group != group || !row.help)
        continue;
      std::string names = HelpNames(row);
      if (names.size() + 2 > kHelpColumn)
        names += "\n" + std::string(kHelpColumn, ' ');
      else
        names.resize(kHelpColumn, ' ');
      out += names + Wrap(row.field ? FieldHelp(*row.field) : Tr(row.help), kHelpColumn, kWidth) + "\n";
    }
  }
  out += "\n";
  out += Tr("Examples:\n"
            "  zolvo --line 'ACME TRADING LIMITED * LONDON *' --diameter 40 -o acme.png\n"
            "  zolvo -i seal.txt --knock-out 3000 --smear 400 --seed 42 -o worn.png\n"
            "  zolvo -i seal.txt --translit --background white --dpi 300 -o seal.bmp\n"
            "  zolvo --line 'ACME LIMITED' --print-spec > acme.json\n"
            "  zolvo --spec acme.json --ink '#C00000' -o red.png\n");
  out += "\n";
  std::string codes = Tr("Exit status:");
  for (size_t i = 0; i < std::size(kExitCodes); ++i)
    codes += Format(" %d %s%s", kExitCodes[i].code, Tr(kExitCodes[i].words),
                    i + 1 < std::size(kExitCodes) ? "," : ".");
  out += Wrap(codes, 0, kWidth) + "\n";
  return out;
}

} // namespace zolvo
