// libpng writing into memory: the write and flush callbacks of
// png_set_write_fn for a std::vector<uint8_t> as its I/O pointer.
#pragma once

#include <cstdint>
#include <png.h>
#include <vector>

namespace zolvo {

inline void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline void NoPngFlush(png_structp) {}

} // namespace zolvo
