#include "classic/options.h"

#include <string_view>

#include "classic/seal_text.h"

namespace zolvo {
namespace {

bool Is(std::string_view arg, std::string_view lower, std::string_view upper) {
  return arg == lower || arg == upper;
}

bool Starts(std::string_view arg, std::string_view lower, std::string_view upper) {
  return arg.substr(0, 2) == lower || arg.substr(0, 2) == upper;
}

// The rest of the argument from its third character. The name is kept whole:
// cutting it could open a different file than the one the user named.
std::string NameFrom(std::string_view arg) { return std::string(arg.substr(2)); }

} // namespace

bool ReadsTextFromInput(int argc, const char *const *argv) {
  for (int i = 1; i <= kMaxArguments && i < argc; ++i)
    if (Is(argv[i], "/f", "/F"))
      return true;
  return false;
}

bool ShowsUsage(int argc, const char *const *argv) {
  if (argc < 2 || argv[1][0] == '\0')
    return true;
  for (int i = 1; i <= kMaxArguments && i < argc; ++i)
    if (Starts(argv[i], "/f", "/F"))
      return false;
  return true;
}

void ScanOptions(int argc, const char *const *argv, SealOptions &options, SealText &text,
                 InputStream &standardInput) {
  auto argument = [&](int i) -> std::string_view { return i < argc ? argv[i] : ""; };
  for (int i = 1; i <= kMaxArguments; ++i) {
    std::string_view arg = argument(i);
    if (Is(arg, "/t", "/T"))
      options.centreText = true;
    if (Is(arg, "/u", "/U"))
      options.counterClockwise = true;
  }
  for (int i = 1; i <= kMaxArguments; ++i) {
    std::string_view arg = argument(i);
    if (Is(arg, "/s", "/S"))
      options.secondStar = true;
    if (Is(arg, "/l", "/L"))
      options.doubleFrame = true;
    if (Starts(arg, "/p", "/P")) {
      options.hasPicture = true;
      options.pictureFileName = NameFrom(arg);
    }
    if (Starts(arg, "/f", "/F")) {
      options.hasInputFile = true;
      options.inputFileName = NameFrom(arg);
      ReadSealText(text, options.inputFileName, options.counterClockwise, options.centreText, standardInput);
    }
  }
}

} // namespace zolvo
