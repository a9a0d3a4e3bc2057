#include "cli/modern_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

#include "cli/messages.h"
#include "engine/seal_text.h"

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

bool AddLine(std::vector<std::string> &group, const char *value, std::string &error) {
  if (static_cast<int>(group.size()) >= kMaxGroupLines) {
    error = Format(Tr("given more than %d times; a group holds at most %d lines"), kMaxGroupLines,
                   kMaxGroupLines);
    return false;
  }
  group.emplace_back(value);
  return true;
}

bool TakeInput(ParseState &s, const char *value, std::string &) {
  s.options.inputFile = value;
  return true;
}

bool TakeEncoding(ParseState &s, const char *value, std::string &error) {
  std::string name(value);
  for (char &c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "utf-8" || name == "utf8") {
    s.options.encoding = TextEncoding::Utf8;
  } else if (name == "cp866" || name == "ibm866" || name == "866") {
    s.options.encoding = TextEncoding::Cp866;
  } else {
    error = Format(Tr("'%s' is not an encoding zolvo reads; use utf-8 or cp866"), value);
    return false;
  }
  return true;
}

bool TakeLine(ParseState &s, const char *value, std::string &error) {
  return AddLine(s.options.clockwise, value, error);
}
bool TakeCcwLine(ParseState &s, const char *value, std::string &error) {
  return AddLine(s.options.counterClockwise, value, error);
}
bool TakeCentreLine(ParseState &s, const char *value, std::string &error) {
  return AddLine(s.options.centre, value, error);
}
bool TakeTranslit(ParseState &s, const char *, std::string &) {
  s.options.transliterate = true;
  return true;
}

bool TakeCentre(ParseState &s, const char *value, std::string &error) {
  if (std::strcmp(value, "emblem") == 0) {
    s.options.centreChoice = CentreChoice::Emblem;
  } else if (std::strcmp(value, "none") == 0) {
    s.options.centreChoice = CentreChoice::None;
  } else {
    error = Format(Tr("'%s' is not a centre; use emblem or none (--picture FILE and --centre-line TEXT "
                      "give the others)"),
                   value);
    return false;
  }
  return true;
}

bool TakePicture(ParseState &s, const char *value, std::string &) {
  s.options.pictureFile = value;
  return true;
}

bool TakeThreshold(ParseState &s, const char *value, std::string &error) {
  long long v = 0;
  if (!TakeWhole(value, 0, 255, v, error))
    return false;
  s.options.threshold = static_cast<int>(v);
  return true;
}

bool TakeDoubleFrame(ParseState &s, const char *, std::string &) {
  s.options.doubleFrame = true;
  return true;
}
bool TakeGlyphStar(ParseState &s, const char *, std::string &) {
  s.options.glyphStar = true;
  return true;
}

void AddEffect(ParseState &s, EffectKind kind, long long lines, long long tolerance) {
  EffectRun run;
  run.kind = kind;
  run.lineCount = static_cast<uint16_t>(lines);
  run.tolerance = static_cast<uint8_t>(tolerance);
  run.pattern = s.pattern;
  s.options.effects.push_back(run);
  s.patternPending = false;
}

bool TakeSmear(ParseState &s, const char *value, std::string &error) {
  std::string text(value);
  const size_t colon = text.find(':');
  long long lines = 0, tolerance = kDefaultSmearTolerance;
  if (!TakeWhole(text.substr(0, colon).c_str(), 0, 65535, lines, error))
    return false;
  if (colon != std::string::npos && !TakeWhole(text.substr(colon + 1).c_str(), 0, 255, tolerance, error)) {
    error = Format(Tr("tolerance: %s"), error.c_str());
    return false;
  }
  AddEffect(s, EffectKind::Smear, lines, tolerance);
  return true;
}

bool TakeKnockOut(ParseState &s, const char *value, std::string &error) {
  long long lines = 0;
  if (!TakeWhole(value, 0, 65535, lines, error))
    return false;
  AddEffect(s, EffectKind::KnockOut, lines, 0);
  return true;
}

bool TakePattern(ParseState &s, const char *value, std::string &error) {
  long long v = 0;
  if (!TakeWhole(value, 0, 9, v, error))
    return false;
  s.pattern = static_cast<uint8_t>(v);
  s.patternPending = true;
  return true;
}

bool TakeSeed(ParseState &s, const char *value, std::string &error) {
  // Read as ZOLVO_SEED is: decimal, or 0x and hexadecimal digits.
  errno = 0;
  char *end = nullptr;
  const unsigned long long seed = std::strtoull(value, &end, 0);
  if (!*value || *value == '-' || errno != 0 || *end != '\0' || seed > UINT32_MAX) {
    error =
        Format(Tr("'%s' is not a whole number from 0 to %lu"), value, static_cast<unsigned long>(UINT32_MAX));
    return false;
  }
  s.options.seed = static_cast<uint32_t>(seed);
  return true;
}

bool TakeOutput(ParseState &s, const char *value, std::string &error) {
  if (!*value) {
    error = Tr("the output file name is empty");
    return false;
  }
  s.options.output = value;
  return true;
}

bool TakeBackground(ParseState &s, const char *value, std::string &error) {
  s.options.backgroundGiven = true;
  if (std::strcmp(value, "transparent") == 0) {
    s.options.background.reset();
    return true;
  }
  if (std::strcmp(value, "white") == 0) {
    s.options.background = kWhite;
    return true;
  }
  if (auto colour = ParseColour(value)) {
    s.options.background = *colour;
    return true;
  }
  error = Format(Tr("'%s' is not a background; use transparent, white or #RRGGBB"), value);
  return false;
}

bool TakeInk(ParseState &s, const char *value, std::string &error) {
  if (auto colour = ParseColour(value)) {
    s.options.ink = *colour;
    return true;
  }
  error = Format(Tr("'%s' is not a colour; use #RRGGBB, such as #0404D4"), value);
  return false;
}

bool TakeDpi(ParseState &s, const char *value, std::string &error) {
  long long v = 0;
  if (!TakeWhole(value, 1, 100000, v, error))
    return false;
  s.options.dpi = static_cast<double>(v);
  return true;
}

bool TakeDiameter(ParseState &s, const char *value, std::string &error) {
  errno = 0;
  char *end = nullptr;
  const double mm = std::strtod(value, &end);
  if (!*value || errno != 0 || *end != '\0' || !std::isfinite(mm) || mm <= 0 || mm > 10000) {
    error = Format(Tr("'%s' is not a size in millimetres (a number above 0, at most 10000)"), value);
    return false;
  }
  s.options.diameterMm = mm;
  return true;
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

bool TakeFont(ParseState &s, const char *value, std::string &error) {
  if (!*value) {
    error = Tr("the font file name is empty");
    return false;
  }
  s.options.fontFile = value;
  return true;
}

bool TakeFontIndex(ParseState &s, const char *value, std::string &error) {
  long long v = 0;
  if (!TakeWhole(value, 0, 65535, v, error))
    return false;
  s.options.fontIndex = static_cast<long>(v);
  return true;
}

bool TakeAllowMissing(ParseState &s, const char *, std::string &) {
  s.options.allowMissing = true;
  return true;
}

bool TakeJsonOut(ParseState &s, const char *value, std::string &error) {
  if (!*value) {
    error = Tr("the file name is empty");
    return false;
  }
  s.options.jsonOut = value;
  return true;
}

bool TakeLabels(ParseState &s, const char *value, std::string &error) {
  if (!*value) {
    error = Tr("the file name is empty");
    return false;
  }
  s.options.labelsFile = value;
  return true;
}

bool TakeSvgEffects(ParseState &s, const char *value, std::string &error) {
  if (std::strcmp(value, "raster") == 0) {
    s.options.svgEffectsRaster = true;
    return true;
  }
  if (std::strcmp(value, "refuse") == 0) {
    s.options.svgEffectsRaster = false;
    return true;
  }
  error =
      Format(Tr("'%s' is not a way to show effects in an SVG; use raster (or refuse, the default)"), value);
  return false;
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

// Rows without a help text are not listed by --help (other spellings).
const ModernOption kOptions[] = {
    {"input", 'i', "FILE", OptionGroup::Text,
     N_("read the seal text (counts and lines, as in the classic form) from FILE; - is standard input"),
     TakeInput},
    {"encoding", 0, "NAME", OptionGroup::Text,
     N_("the input file's encoding: utf-8 (the default; LF, CR LF or CR line ends) or cp866 (a classic file "
        "as "
        "it stands)"),
     TakeEncoding},
    {"line", 0, "TEXT", OptionGroup::Text,
     N_("a line laid clockwise round the seal, outermost first (up to 5)"), TakeLine},
    {"ccw-line", 0, "TEXT", OptionGroup::Text, N_("a line laid counter-clockwise (up to 5)"), TakeCcwLine},
    {"centre-line", 0, "TEXT", OptionGroup::Text,
     N_("a line of text across the centre, top first (up to 5); the centre then holds text"), TakeCentreLine},
    {"center-line", 0, "TEXT", OptionGroup::Text, nullptr, TakeCentreLine},
    {"translit", 0, nullptr, OptionGroup::Text,
     N_("write characters the font lacks as iconv transliterates them (e with an accent as e), and say "
        "which"),
     TakeTranslit},
    {"font", 0, "FILE", OptionGroup::Text,
     N_("draw the letters from FILE: a TrueType or OpenType font (.ttf, .otf, .ttc), the text then Unicode, "
        "or a classic glyph font of 57375 bytes"),
     TakeFont},
    {"font-index", 0, "N", OptionGroup::Text, N_("the face of a font collection (.ttc) to use, from 0"),
     TakeFontIndex},
    {"allow-missing", 0, nullptr, OptionGroup::Text,
     N_("draw characters the font has no glyph for blank, and list them as a warning"), TakeAllowMissing},
    {"centre", 0, "KIND", OptionGroup::Centre, N_("emblem (the default) or none"), TakeCentre},
    {"center", 0, "KIND", OptionGroup::Centre, nullptr, TakeCentre},
    {"picture", 0, "FILE", OptionGroup::Centre,
     N_("a picture in the centre: an 8-bit BMP (even palette indices are ink) or a PNG"), TakePicture},
    {"threshold", 0, "LEVEL", OptionGroup::Centre,
     N_("PNG picture: pixels at least half opaque and darker than LEVEL (0..255, default 128) are ink"),
     TakeThreshold},
    {"double-frame", 0, nullptr, OptionGroup::Centre, N_("a double outer frame"), TakeDoubleFrame},
    {"glyph-star", 0, nullptr, OptionGroup::Centre, N_("draw '*' from its glyph, not as a round dot"),
     TakeGlyphStar},
    {"smear", 0, "LINES[:TOL]", OptionGroup::Effects,
     N_("smear the ink along LINES random lines (0..65535), carrying TOL pixels (0..255, default 3)"),
     TakeSmear},
    {"knock-out", 0, "LINES", OptionGroup::Effects,
     N_("knock the ink out along LINES random lines (0..65535)"), TakeKnockOut},
    {"pattern", 0, "N", OptionGroup::Effects,
     N_("where the lines of the effects after it lie: 1 top, 2 bottom, 3 right, 4 left, 5 top right, 6 top "
        "left, 7 bottom right, 8 bottom left, 9 anywhere (the default), 0 from a point outwards"),
     TakePattern},
    {"seed", 0, "N", OptionGroup::Effects,
     N_("seed the random lines (0..4294967295) as ZOLVO_SEED does for the dialogue; default: a fresh seed"),
     TakeSeed},
    {"output", 'o', "FILE", OptionGroup::Output,
     N_("write the image to FILE (default seal.png): .png, .bmp or .svg (a vector image); - writes PNG to "
        "standard output"),
     TakeOutput},
    {"background", 0, "COLOUR", OptionGroup::Output,
     N_("the paper: transparent (the default; a BMP keeps the classic near-white), white or #RRGGBB"),
     TakeBackground},
    {"ink", 0, "COLOUR", OptionGroup::Output, N_("the ink as #RRGGBB (default #0404D4, the classic blue)"),
     TakeInk},
    {"dpi", 0, "N", OptionGroup::Output, N_("write the print resolution N dots per inch into the image"),
     TakeDpi},
    {"diameter", 0, "MM", OptionGroup::Output,
     N_("write the print resolution at which the outer ring measures MM millimetres across"), TakeDiameter},
    {"json-out", 0, "FILE", OptionGroup::Output,
     N_("write the ground truth beside the image: every ring, line and glyph as drawn, as JSON "
        "(docs/ground-truth.schema.json); - is standard output"),
     TakeJsonOut},
    {"labels", 0, "FILE", OptionGroup::Output,
     N_("append the image's text regions to FILE as one line of PaddleOCR's detection labels; - is "
        "standard output"),
     TakeLabels},
    {"svg-effects", 0, "HOW", OptionGroup::Output,
     N_("effects with an .svg output: raster carries the worn pixels as an embedded mask"), TakeSvgEffects},
    {"batch", 0, "FILE", OptionGroup::Batch,
     N_("make one seal for every record of FILE: JSON Lines, or CSV with a header row (.csv); the other "
        "options apply to every record"),
     TakeBatch},
    {"jobs", 'j', "N", OptionGroup::Batch, N_("compose N seals at once (default: one per core)"), TakeJobs},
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

const ModernOption *FindByName(const char *name, size_t length) {
  for (const ModernOption &row : kOptions)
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
    for (const ModernOption &row : kOptions)
      matches += std::strncmp(row.name, name, length) == 0;
    if (equals && matches > 0) {
      const ModernOption *row = FindByName(name, length);
      if (row && !row->argument)
        return Format(Tr("--%s: takes no value"), row->name);
    }
    if (matches > 1)
      return Format(Tr("%s: ambiguous option; say more of its name (zolvo --help lists them)"), arg);
    return Format(Tr("%s: unknown option (zolvo --help lists them)"), arg);
  }
  return Format(Tr("-%c: unknown option (zolvo --help lists them)"), optopt ? optopt : '?');
}

const char *GroupHeading(OptionGroup group) {
  switch (group) {
  case OptionGroup::Text:
    return N_("Text:");
  case OptionGroup::Centre:
    return N_("Centre and frame:");
  case OptionGroup::Effects:
    return N_("Effects, applied in the order given:");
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
std::string HelpNames(const ModernOption &row) {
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

} // namespace

std::span<const ModernOption> ModernOptionTable() { return kOptions; }

std::optional<Rgb> ParseColour(const char *text) {
  if (*text == '#')
    ++text;
  if (std::strlen(text) != 6)
    return std::nullopt;
  for (int i = 0; i < 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i])))
      return std::nullopt;
  const unsigned long v = std::strtoul(text, nullptr, 16);
  return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

ParseResult ParseModernCommandLine(int argc, char *const *argv) {
  ParseResult result;
  ParseState state;
  std::vector<option> longOptions;
  std::string shortOptions = "+:";
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    const ModernOption &row = kOptions[i];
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
    const ModernOption *row = nullptr;
    if (c >= 256) {
      row = &kOptions[c - 256];
    } else {
      for (const ModernOption &s : kOptions)
        if (s.shortName == c)
          row = &s;
    }
    if (!row)
      continue;
    std::string error;
    if (!row->take(state, optarg, error)) {
      result.error =
          (c >= 256 ? std::string("--") + row->name : std::string("-") + row->shortName) + ": " + error;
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
  if (state.patternPending && state.options.action == Action::Run) {
    result.error = Format(Tr("--pattern %d: no --smear or --knock-out follows it"), state.pattern);
    return result;
  }
  ModernOptions &o = state.options;
  if (o.dpi && o.diameterMm && o.action == Action::Run) {
    result.error = Tr("--dpi and --diameter both set the print size; give one of them");
    return result;
  }
  if (o.pictureFile && o.centreChoice != CentreChoice::Unset && o.action == Action::Run) {
    result.error = Tr("--picture and --centre both choose the centre; give one of them");
    return result;
  }
  if (!o.batchFile && (o.jobs != 0 || o.shardCount != 1) && o.action == Action::Run) {
    result.error = Format(Tr("%s: only a batch (--batch FILE) has records to share out"),
                          o.jobs != 0 ? "--jobs" : "--shard");
    return result;
  }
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
  for (OptionGroup group : {OptionGroup::Text, OptionGroup::Centre, OptionGroup::Effects, OptionGroup::Output,
                            OptionGroup::Batch, OptionGroup::Other}) {
    out += "\n";
    out += Wrap(Tr(GroupHeading(group)), 2, kWidth) + "\n";
    for (const ModernOption &row : kOptions) {
      if (row.group != group || !row.help)
        continue;
      std::string names = HelpNames(row);
      if (names.size() + 2 > kHelpColumn)
        names += "\n" + std::string(kHelpColumn, ' ');
      else
        names.resize(kHelpColumn, ' ');
      out += names + Wrap(Tr(row.help), kHelpColumn, kWidth) + "\n";
    }
  }
  out += "\n";
  out += Tr("Examples:\n"
            "  zolvo --line 'ACME TRADING LIMITED * LONDON *' --diameter 40 -o acme.png\n"
            "  zolvo -i seal.txt --knock-out 3000 --smear 400 --seed 42 -o worn.png\n"
            "  zolvo -i seal.txt --translit --background white --dpi 300 -o seal.bmp\n");
  out += "\n";
  out += Tr("Exit status: 0 done, 64 a wrong command line, 65 bad text or a bad picture,\n"
            "66 an input that cannot be read, 73 an output that cannot be created,\n"
            "74 an output that cannot be written.\n");
  return out;
}

} // namespace zolvo
