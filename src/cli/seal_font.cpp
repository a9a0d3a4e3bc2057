#include "cli/seal_font.h"

#include <cstring>

#include "cli/modern_options.h"
#include "engine/quote.h"
#include "platform/files.h"
#include "spec/messages.h"

namespace zolvo {
namespace {

// Outline fonts run to tens of megabytes (a CJK collection); past this a
// file is taken for something else.
constexpr size_t kFontFileLimit = size_t{256} << 20;

FontOutcome Failure(int code, std::string error) { return {nullptr, code, std::move(error)}; }

FontOutcome OpenBundled(const std::string &dataDir, SealFont &font) {
  const std::string path = dataDir + "/script";
  const FileBytes file = ReadWholeFile(path, kGlyphFontBytes + 1);
  if (!file.ok)
    return Failure(
        kExitNoInput,
        Format(Tr("%s: cannot read the glyph font: %s (ZOLVO_DATA names the directory that holds it)"),
               QuoteFileName(path).c_str(), std::strerror(file.error)));
  if (file.bytes.size() < static_cast<size_t>(kGlyphFontBytes))
    return Failure(kExitDataError, Format(Tr("%s: the glyph font is cut short: %zu bytes of %d"),
                                          QuoteFileName(path).c_str(), file.bytes.size(), kGlyphFontBytes));
  font.file = path;
  OpenClassicFont(file.bytes, font);
  return {&font, 0, ""};
}

FontOutcome OpenNamed(const std::string &path, long faceIndex, SealFont &font) {
  FileBytes file = ReadWholeFile(path, kFontFileLimit + 1);
  if (!file.ok)
    return Failure(kExitNoInput, Format(Tr("%s: cannot read the font: %s"), QuoteFileName(path).c_str(),
                                        std::strerror(file.error)));
  if (file.bytes.size() > kFontFileLimit)
    return Failure(kExitDataError, Format(Tr("%s: not a usable font: larger than %zu MiB"),
                                          QuoteFileName(path).c_str(), kFontFileLimit >> 20));
  font.file = path;
  const size_t size = file.bytes.size();
  const FontOpening opening = OpenSealFont(std::move(file.bytes), faceIndex, font);
  switch (opening.status) {
  case FontOpenStatus::Opened:
    return {&font, 0, ""};
  case FontOpenStatus::ClassicHasOneFace:
    return Failure(kExitDataError,
                   Format(Tr("%s: --font-index %ld: a classic glyph font has one face, number 0"),
                          QuoteFileName(path).c_str(), faceIndex));
  case FontOpenStatus::NoSuchFace:
    return Failure(kExitDataError, Format(Tr("%s: --font-index %ld: %s"), QuoteFileName(path).c_str(),
                                          faceIndex, opening.reason.c_str()));
  case FontOpenStatus::NotAFont:
    if (size > 0)
      return Failure(
          kExitDataError,
          Format(Tr("%s: not a usable font: %s, nor a classic glyph font of %d bytes (it has %zu)"),
                 QuoteFileName(path).c_str(), opening.reason.c_str(), kGlyphFontBytes, size));
    break;
  case FontOpenStatus::Unusable:
    break;
  }
  return Failure(kExitDataError, Format(Tr("%s: not a usable font: %s"), QuoteFileName(path).c_str(),
                                        opening.reason.c_str()));
}

} // namespace

FontOutcome ShelvedFont(FontShelf &shelf, const std::string &file, long faceIndex) {
  const std::lock_guard<std::mutex> lock(shelf.mutex);
  const auto key = std::make_pair(file, file.empty() ? 0L : faceIndex);
  if (const auto found = shelf.fonts.find(key); found != shelf.fonts.end())
    return {found->second.get(), 0, ""};
  if (const auto failed = shelf.failures.find(key); failed != shelf.failures.end())
    return failed->second;
  auto font = std::make_unique<SealFont>();
  FontOutcome outcome = file.empty() ? OpenBundled(shelf.dataDir, *font) : OpenNamed(file, faceIndex, *font);
  if (!outcome.font) {
    shelf.failures[key] = outcome;
    return outcome;
  }
  outcome.font = font.get();
  shelf.fonts[key] = std::move(font);
  return outcome;
}

} // namespace zolvo
