// Colours as people write them: the named colours of CSS, #RGB, #RGBA,
// #RRGGBB and #RRGGBBAA, and "none" (or "transparent") for no colour at
// all. The command line, the batch records and the page take the same.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zolvo {

struct Rgba {
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t alpha = 255; // 0 transparent .. 255 opaque
  bool operator==(const Rgba &) const = default;
};

struct NamedColour {
  std::string_view name; // lower case
  uint32_t rgb;          // 0xRRGGBB
};

// The 148 named colours of CSS (CSS Color Module Level 4), in the order of
// their names.
std::span<const NamedColour> CssNamedColours();

// The colour text names: a CSS colour name in any case, "none" or
// "transparent" (alpha 0), or "#" and 3, 4, 6 or 8 hexadecimal digits
// (#RGB and #RGBA stand for #RRGGBB and #RRGGBBAA; without the alpha
// digits the colour is opaque; six or eight digits may leave out the "#").
// Nothing for anything else; blanks around it are not taken.
std::optional<Rgba> ParseColour(std::string_view text);

// "#RRGGBB", with "AA" after it when not opaque.
std::string ColourText(const Rgba &colour);

} // namespace zolvo
