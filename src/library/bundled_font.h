// The bundled glyph font, "script", compiled into the library.
#pragma once

#include <cstdint>
#include <span>

namespace zolvo {

std::span<const uint8_t> BundledFont();

} // namespace zolvo
