// Renders a seal spec (a JSON file), classic or designed, to a PNG through
// the installed library. Each FILE after them is handed over under the
// name it is given, for a spec that names it (a font, a picture, a paper).
// Usage: render_spec SPEC.json OUTPUT.png [FILE...]
#include <zolvo/zolvo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_spec SPEC.json OUTPUT.png [FILE...]\n");
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string json{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "render_spec: %s: cannot read it\n", argv[1]);
    return 66;
  }
  const zolvo::SpecResult parsed = zolvo::ParseSpec(json);
  if (!parsed.spec) {
    std::fprintf(stderr, "render_spec: %s: %s\n", argv[1], parsed.error.Message().c_str());
    return 65;
  }
  zolvo::Files files;
  for (int i = 3; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    std::vector<uint8_t> &bytes = files.files[argv[i]];
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    if (!file.good() && !file.eof()) {
      std::fprintf(stderr, "render_spec: %s: cannot read it\n", argv[i]);
      return 66;
    }
  }
  zolvo::RenderOptions options;
  options.format = "png";
  options.truth = false;
  const zolvo::SealResult made = zolvo::Render(*parsed.spec, files, options);
  if (!made.seal) {
    std::fprintf(stderr, "render_spec: %s: %s\n", argv[1], made.error.Message().c_str());
    return 65;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char *>(made.seal->image.data()),
            static_cast<std::streamsize>(made.seal->image.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "render_spec: %s: cannot write it\n", argv[2]);
    return 74;
  }
  std::printf("zolvo %s: %d x %d\n", zolvo::LibraryVersion(), made.seal->width, made.seal->height);
  return 0;
}
