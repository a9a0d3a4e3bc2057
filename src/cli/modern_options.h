// The modern command line: GNU long options read into one plain record.
//
// Every option is one row of the table ModernOptionTable(): its names, its
// argument, its help line and the function that takes it into the record.
// A new option is a new row and a new function.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/effects.h"
#include "engine/exit_codes.h"
#include "formats/image_look.h"

namespace zolvo {

inline constexpr int kDefaultSmearTolerance = 3;

enum class TextEncoding { Utf8, Cp866 };
enum class CentreChoice { Unset, Emblem, None };
enum class Verbosity { Quiet, Normal, Verbose };
enum class Action { Run, Help, Version };

// Everything one seal needs, as the command line gave it. Texts stand as
// they were given, in the locale's character set (UTF-8 under the C locale).
struct ModernOptions {
  Action action = Action::Run;
  // Text.
  std::vector<std::string> clockwise, counterClockwise, centre;
  std::optional<std::string> inputFile; // "-" is standard input
  TextEncoding encoding = TextEncoding::Utf8;
  bool transliterate = false;
  // Centre and look.
  CentreChoice centreChoice = CentreChoice::Unset;
  std::optional<std::string> pictureFile;
  int threshold = 128; // PNG pictures: grey levels below it are ink
  bool doubleFrame = false;
  bool glyphStar = false;
  // Effects, in the order given.
  std::vector<EffectRun> effects;
  std::optional<uint32_t> seed;
  // Output.
  std::string output = "seal.png"; // "-" is standard output
  std::optional<Rgb> ink;
  std::optional<Rgb> background; // nullopt with backgroundTransparent
  bool backgroundGiven = false;  // --background was given (transparent or a colour)
  std::optional<double> dpi;
  std::optional<double> diameterMm;
  Verbosity verbosity = Verbosity::Normal;
  // Fonts: an outline font (TrueType, OpenType, a collection) or a classic
  // glyph font; none is the bundled "script".
  std::optional<std::string> fontFile;
  long fontIndex = 0;
  bool allowMissing = false; // characters without a glyph drawn blank, with a warning
  // Ground truth and vector output.
  std::optional<std::string> jsonOut;    // the seal described as drawn
  std::optional<std::string> labelsFile; // a PaddleOCR label line appended
  bool svgEffectsRaster = false;         // an SVG with effects carries the worn pixels as a mask
  // Batches.
  std::optional<std::string> batchFile; // JSON Lines or CSV, one seal a record; - is standard input
  int jobs = 0;                         // seals composed at once; 0: one per core
  int shardIndex = 0, shardCount = 1;   // only records whose number is shardIndex modulo shardCount
};

// The state of one parse: the record, and what options after an option
// depend on (the pattern the next effect takes).
struct ParseState {
  ModernOptions options;
  uint8_t pattern = 9;
  bool patternPending = false; // a --pattern no effect has taken yet
};

enum class OptionGroup { Text, Centre, Effects, Output, Batch, Other };

struct ModernOption {
  const char *name;     // the long name, without "--"
  char shortName;       // 0: none
  const char *argument; // the argument's name in the help ("FILE"), null: none
  OptionGroup group;
  const char *help; // English; translated when shown
  // Takes the option (its argument, or null) into the state; on a bad value
  // returns false with error set to the reason in words.
  bool (*take)(ParseState &state, const char *value, std::string &error);
};

std::span<const ModernOption> ModernOptionTable();

struct ParseResult {
  bool ok = false;
  ModernOptions options;
  std::string error; // one line, without the "zolvo: " before it
};

// Reads the whole command line (argv[1..]) in the modern form.
ParseResult ParseModernCommandLine(int argc, char *const *argv);

// The text of --help (translated), ending in a line end.
std::string ModernUsage();

// "#RRGGBB" (or "RRGGBB"); nullopt for anything else.
std::optional<Rgb> ParseColour(const char *text);

} // namespace zolvo
