#include "formats/encode_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace zolvo {
namespace {

// The library reports errors by calling error_exit, which must not return:
// it jumps back to the call that started the work, with the words kept.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf back;
  char words[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto *manager = reinterpret_cast<ErrorManager *>(info->err);
  manager->base.format_message(info, manager->words);
  std::longjmp(manager->back, 1);
}

// Warnings (a file cut short, corrupt data) are counted, not printed.
void CountWarnings(j_common_ptr info, int level) {
  if (level < 0)
    ++info->err->num_warnings;
}

// The work under the error manager: a function without objects that need
// destructors between setjmp and longjmp.
bool EncodeInto(const RgbImage &image, int quality, uint32_t pixelsPerMetre, int fullChromaFrom,
                unsigned char **buffer, unsigned long *size, char *words) {
  jpeg_compress_struct info;
  ErrorManager manager;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = ErrorExit;
  manager.words[0] = 0;
  if (setjmp(manager.back)) {
    jpeg_destroy_compress(&info);
    std::snprintf(words, JMSG_LENGTH_MAX, "%s", manager.words);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  info.dct_method = JDCT_ISLOW;
  jpeg_set_quality(&info, quality, TRUE);
  if (pixelsPerMetre != 0) {
    info.density_unit = 2; // dots per centimetre
    const unsigned perCm = (pixelsPerMetre + 50) / 100;
    info.X_density = info.Y_density = static_cast<UINT16>(perCm > 65535 ? 65535 : perCm);
  }
  if (quality >= fullChromaFrom)
    for (int c = 0; c < 3; ++c)
      info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  // Sixteen rows a call: the library's work for a row of blocks at once.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[16];
    const JDIMENSION n =
        info.image_height - info.next_scanline < 16 ? info.image_height - info.next_scanline : 16;
    for (JDIMENSION i = 0; i < n; ++i)
      rows[i] = const_cast<JSAMPROW>(image.pixels.data() +
                                     static_cast<size_t>(info.next_scanline + i) * image.width * 3);
    jpeg_write_scanlines(&info, rows, n);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool DecodeInto(const uint8_t *bytes, size_t size, bool smoothChroma, std::vector<uint8_t> &pixels,
                int &width, int &height, char *words) {
  jpeg_decompress_struct info;
  ErrorManager manager;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = ErrorExit;
  manager.base.emit_message = CountWarnings;
  manager.words[0] = 0;
  if (setjmp(manager.back)) {
    jpeg_destroy_decompress(&info);
    std::snprintf(words, JMSG_LENGTH_MAX, "%s", manager.words);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (static_cast<uint64_t>(info.image_width) * info.image_height > kMaxDecodedPixels) {
    jpeg_destroy_decompress(&info);
    std::snprintf(words, JMSG_LENGTH_MAX, "the image is %u x %u pixels, more than %llu in all",
                  info.image_width, info.image_height, static_cast<unsigned long long>(kMaxDecodedPixels));
    return false;
  }
  info.out_color_space = JCS_RGB;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = smoothChroma ? TRUE : FALSE;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  // Every row is decoded into it: no need to clear it first.
  pixels.resize(static_cast<size_t>(width) * height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION n =
        info.output_height - info.output_scanline < 16 ? info.output_height - info.output_scanline : 16;
    for (JDIMENSION i = 0; i < n; ++i)
      rows[i] = pixels.data() + static_cast<size_t>(info.output_scanline + i) * width * 3;
    jpeg_read_scanlines(&info, rows, n);
  }
  // A file cut short decodes as far as it goes, the rest grey; a data
  // corruption warning counts as a fault.
  const bool damaged = manager.base.num_warnings > 0;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (damaged) {
    std::snprintf(words, JMSG_LENGTH_MAX, "the JPEG data is damaged or cut short");
    return false;
  }
  return true;
}

} // namespace

bool LooksLikeJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool EncodeJpeg(const RgbImage &image, int quality, std::vector<uint8_t> &out, std::string &error,
                uint32_t pixelsPerMetre, int fullChromaFrom) {
  if (image.width <= 0 || image.height <= 0) {
    error = "an empty image cannot be a JPEG";
    return false;
  }
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  char words[JMSG_LENGTH_MAX] = {0};
  const bool ok = EncodeInto(image, quality < 1 ? 1 : (quality > 100 ? 100 : quality), pixelsPerMetre,
                             fullChromaFrom, &buffer, &size, words);
  if (ok)
    out.assign(buffer, buffer + size);
  else
    error = words;
  std::free(buffer);
  return ok;
}

bool DecodeJpeg(std::span<const uint8_t> bytes, RgbImage &out, std::string &error) {
  if (!LooksLikeJpeg(bytes)) {
    error = "not a JPEG file";
    return false;
  }
  char words[JMSG_LENGTH_MAX] = {0};
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  if (!DecodeInto(bytes.data(), bytes.size(), true, pixels, width, height, words)) {
    error = words;
    return false;
  }
  out = RgbImage{width, height, std::move(pixels)};
  return true;
}

bool RecompressJpeg(RgbImage &image, int quality, std::string &error) {
  if (image.width <= 0 || image.height <= 0)
    return true;
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  char words[JMSG_LENGTH_MAX] = {0};
  int width = 0, height = 0;
  const bool ok = EncodeInto(image, quality < 1 ? 1 : (quality > 100 ? 100 : quality), 0, kFullChromaQuality,
                             &buffer, &size, words) &&
                  DecodeInto(buffer, size, false, image.pixels, width, height, words);
  std::free(buffer);
  if (!ok)
    error = words;
  return ok;
}

} // namespace zolvo
