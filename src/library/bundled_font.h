// The fonts compiled into the library: the bundled glyph font, "script",
// and the designed seals' outline font (DejaVu Sans Condensed Bold).
#pragma once

#include <cstdint>
#include <span>

namespace zolvo {

std::span<const uint8_t> BundledFont();
std::span<const uint8_t> BundledDesignFont();

} // namespace zolvo
