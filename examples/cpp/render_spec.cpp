// Renders a seal spec (a JSON file) to a PNG through the installed library.
// Usage: render_spec SPEC.json OUTPUT.png
#include <zolvo/zolvo.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_spec SPEC.json OUTPUT.png\n");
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
  zolvo::RenderOptions options;
  options.format = "png";
  options.truth = false;
  const zolvo::SealResult made = zolvo::Render(*parsed.spec, {}, options);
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
