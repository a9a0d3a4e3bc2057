// The Python module's engine: libzolvo's entry points for classic seals,
// and the program's own command line run in the process for designed seals
// and data sets. Everything slow runs with the GIL released,
// so that threads render at once; what crosses into Python is handed over
// without copying where it can be.
#include <png.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <nlohmann/json.hpp>
#include <zolvo/zolvo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "cli/modern_options.h"
#include "cli/modern_run.h"
#include "design/presets.h"
#include "platform/files.h"

namespace py = pybind11;

namespace {

// The files a spec names, shared by every seal rendered with them.
struct PyFiles {
  std::shared_ptr<const zolvo::Files> files = std::make_shared<zolvo::Files>();
};

struct PySeal {
  std::shared_ptr<const zolvo::Seal> seal;
  zolvo::Spec spec;
  std::shared_ptr<const zolvo::Files> files;
  uint32_t seed = 0;
  std::map<std::string, py::bytes> made; // the image files made so far, by format
};

[[noreturn]] void Raise(const zolvo::Error &error, const py::object &specError) {
  py::object raised = specError(error.Message(), error.path, error.reason);
  PyErr_SetObject(specError.ptr(), raised.ptr());
  throw py::error_already_set();
}

py::bytes Bytes(const std::vector<uint8_t> &bytes) {
  return py::bytes(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// A NumPy array over bytes the seal owns: no copy; the array keeps the
// seal alive.
py::array ArrayOver(const std::shared_ptr<const zolvo::Seal> &seal, const std::vector<uint8_t> &bytes,
                    std::vector<py::ssize_t> shape) {
  auto *owner = new std::shared_ptr<const zolvo::Seal>(seal);
  py::capsule base(owner, [](void *p) { delete static_cast<std::shared_ptr<const zolvo::Seal> *>(p); });
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t stride = 1;
  for (size_t i = shape.size(); i-- > 0;) {
    strides[i] = stride;
    stride *= shape[i];
  }
  return py::array(py::dtype::of<uint8_t>(), shape, strides, const_cast<uint8_t *>(bytes.data()), base);
}

// Renders with the GIL released; the seal, or the error raised.
std::shared_ptr<const zolvo::Seal> RenderOrRaise(const zolvo::Spec &spec, const zolvo::Files &files,
                                                 const zolvo::RenderOptions &options,
                                                 const py::object &specError) {
  std::shared_ptr<zolvo::Seal> seal;
  zolvo::Error error;
  {
    py::gil_scoped_release release;
    zolvo::SealResult made = zolvo::Render(spec, files, options);
    if (made.seal)
      seal = std::make_shared<zolvo::Seal>(std::move(*made.seal));
    else
      error = std::move(made.error);
  }
  if (!seal)
    Raise(error, specError);
  return seal;
}

// An image decoded from PNG bytes: its RGBA pixels and, for a PNG of 256
// palette entries (a designed seal's, whose entry is the ink's coverage),
// the coverage.
struct DecodedPng {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba, coverage;
  std::string error;
};

struct PngSource {
  const uint8_t *data;
  size_t size, at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
  if (n > source->size - source->at)
    png_error(png, "the PNG ends early");
  std::memcpy(out, source->data + source->at, n);
  source->at += n;
}

// The palette's indices, one byte a pixel, when it is such a PNG.
bool PaletteIndices(const std::vector<uint8_t> &bytes, std::vector<uint8_t> &indices) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  PngSource source{bytes.data(), bytes.size()};
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadFromMemory);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  indices.resize(static_cast<size_t>(width) * height);
  for (png_uint_32 y = 0; y < height; ++y)
    png_read_row(png, indices.data() + static_cast<size_t>(y) * width, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

DecodedPng DecodePng(const std::vector<uint8_t> &bytes, bool coverage) {
  DecodedPng out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    out.error = image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width), out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    out.error = image.message;
    return out;
  }
  if (coverage && !PaletteIndices(bytes, out.coverage))
    out.coverage.clear();
  return out;
}

// A file in a data set's label documents sorts by its numbers, then its
// text: "crops/..._2.png" before "crops/..._10.png".
struct NaturalLess {
  bool operator()(const std::string &a, const std::string &b) const {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
        size_t ei = i, ej = j;
        while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
          ++ei;
        while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
          ++ej;
        std::string x = a.substr(i, ei - i), y = b.substr(j, ej - j);
        x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
        y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
        if (x.size() != y.size())
          return x.size() < y.size();
        if (x != y)
          return x < y;
        i = ei, j = ej;
      } else {
        if (a[i] != b[j])
          return a[i] < b[j];
        ++i, ++j;
      }
    }
    return a.size() - i < b.size() - j;
  }
};

using Json = nlohmann::ordered_json;

std::string Dump(const Json &j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

Json Parse(const std::string &text, const char *what) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    throw py::value_error(std::string("not a ") + what + " document");
  return j;
}

// The COCO documents of a data set's shards as the one document of the
// whole run: images in their order, numbered again from 1, each with its
// annotations, numbered on.
std::string MergeCoco(const std::vector<std::string> &texts) {
  struct Image {
    Json image;
    std::vector<Json> annotations;
  };
  std::map<std::string, Image, NaturalLess> images;
  Json out;
  for (const std::string &text : texts) {
    Json doc = Parse(text, "COCO");
    if (out.is_null())
      out = doc;
    std::map<long, std::string> names;
    for (Json &image : doc["images"]) {
      const std::string name = image.at("file_name").get<std::string>();
      names[image.at("id").get<long>()] = name;
      images[name].image = std::move(image);
    }
    for (Json &a : doc["annotations"])
      images[names.at(a.at("image_id").get<long>())].annotations.push_back(std::move(a));
  }
  out["images"] = Json::array();
  out["annotations"] = Json::array();
  long id = 0, annotation = 0;
  for (auto &[name, image] : images) {
    image.image["id"] = ++id;
    out["images"].push_back(std::move(image.image));
    for (Json &a : image.annotations) {
      a["id"] = ++annotation;
      a["image_id"] = id;
      out["annotations"].push_back(std::move(a));
    }
  }
  return Dump(out);
}

// The ICDAR 2023 documents of the shards as one: images in their order.
std::string MergeIcdar(const std::vector<std::string> &texts) {
  std::map<std::string, Json, NaturalLess> images;
  for (const std::string &text : texts) {
    const Json doc = Parse(text, "ICDAR 2023");
    for (const auto &[key, value] : doc.items())
      images[key] = value;
  }
  Json out = Json::object();
  for (auto &[key, value] : images)
    out[key] = std::move(value);
  return Dump(out);
}

} // namespace

PYBIND11_MODULE(_zolvo, m) {
  m.doc() = "zolvo's engine (libzolvo); use the zolvo package";
  // A seal's pixels are a few MB. Left to glibc, each such buffer is a
  // mapping of its own, unmapped when the seal goes and faulted in afresh
  // by the next: threads rendering at once then wait on the process's
  // memory map lock, and the pages' zeroing is spent again every seal. Kept
  // in the allocator's arenas they are reused. The variable GLIBC_TUNABLES
  // set leaves the allocator to it.
  if (!std::getenv("GLIBC_TUNABLES"))
    zolvo::KeepFreedImageMemory();
  m.attr("__version__") = zolvo::LibraryVersion();

  py::class_<PyFiles>(m, "Files").def(py::init([](const py::dict &resources) {
    auto files = std::make_shared<zolvo::Files>();
    for (const auto &[name, bytes] : resources) {
      const std::string_view b = py::bytes(py::reinterpret_borrow<py::object>(bytes));
      files->files[py::str(name)] = std::vector<uint8_t>(b.begin(), b.end());
    }
    PyFiles out;
    out.files = std::move(files);
    return out;
  }));

  // render(spec_json, seed, files, spec_error, format, coverage) -> the
  // seal, with the image file of that format made in the same pass ("" none)
  // and its coverage when asked for. A designed seal raises NotImplementedError.
  m.def("render", [](const std::string &json, std::optional<uint32_t> seed, const PyFiles &files,
                     const py::object &specError, const std::string &format, bool coverage) {
    PySeal out;
    out.files = files.files;
    zolvo::RenderOptions options;
    options.seed = seed;
    options.format = format;
    options.coverage = coverage;
    // Read and rendered in one stretch without the GIL.
    zolvo::Error error;
    bool designed = false;
    {
      py::gil_scoped_release release;
      zolvo::SpecResult parsed = zolvo::ParseSpec(json);
      if (!parsed.spec) {
        error = std::move(parsed.error);
      } else if (zolvo::IsDesigned(*parsed.spec)) {
        designed = true;
      } else {
        out.spec = std::move(*parsed.spec);
        zolvo::SealResult made = zolvo::Render(out.spec, *out.files, options);
        if (made.seal)
          out.seal = std::make_shared<zolvo::Seal>(std::move(*made.seal));
        else
          error = std::move(made.error);
      }
    }
    if (designed)
      throw py::type_error("designed");
    if (!out.seal)
      Raise(error, specError);
    out.seed = out.seal->seed;
    if (!format.empty())
      out.made.emplace(format, Bytes(out.seal->image));
    return out;
  });
  py::class_<PySeal>(m, "Seal")
      .def_property_readonly("width", [](const PySeal &s) { return s.seal->width; })
      .def_property_readonly("height", [](const PySeal &s) { return s.seal->height; })
      .def_property_readonly("seed", [](const PySeal &s) { return s.seed; })
      .def_property_readonly("truth_json", [](const PySeal &s) { return s.seal->truth; })
      .def_property_readonly("warnings", [](const PySeal &s) { return s.seal->warnings; })
      .def_property_readonly("image",
                             [](const PySeal &s) {
                               return ArrayOver(s.seal, s.seal->rgba, {s.seal->height, s.seal->width, 4});
                             })
      .def_property_readonly("coverage",
                             [](const PySeal &s) -> py::object {
                               if (s.seal->coverage.empty())
                                 return py::none();
                               return ArrayOver(s.seal, s.seal->coverage, {s.seal->height, s.seal->width});
                             })
      // file(format, spec_error) -> bytes of the image file in that format
      .def("file",
           [](PySeal &s, const std::string &format, const py::object &specError) -> py::bytes {
             if (const auto it = s.made.find(format); it != s.made.end())
               return it->second;
             zolvo::RenderOptions options;
             options.seed = s.seed;
             options.format = format;
             options.truth = false;
             py::bytes bytes = Bytes(RenderOrRaise(s.spec, *s.files, options, specError)->image);
             s.made.emplace(format, bytes);
             return bytes;
           })
      // label(image_name, spec_error) -> the PaddleOCR label line
      .def("label", [](const PySeal &s, const std::string &imageName, const py::object &specError) {
        zolvo::RenderOptions options;
        options.seed = s.seed;
        options.truth = false;
        options.label = true;
        options.imageName = imageName;
        return RenderOrRaise(s.spec, *s.files, options, specError)->label;
      });
  m.def("formats", &zolvo::ImageFormatNames);

  // run(arguments, data_dir) -> (exit code, what it said): the program's
  // modern command line, in this process, its messages kept.
  m.def("run", [](const std::vector<std::string> &arguments, const std::string &dataDir) {
    std::string said;
    int code = 0;
    {
      py::gil_scoped_release release;
      std::mutex saying;
      zolvo::ModernEnvironment env;
      env.dataDir = dataDir;
      env.localeCharset = "UTF-8";
      env.freshSeed = [] { return static_cast<uint32_t>(std::random_device{}()); };
      env.say = [&](const std::string &line) {
        const std::lock_guard<std::mutex> hold(saying);
        said += line;
        said += '\n';
      };
      std::vector<std::string> args{"zolvo"};
      args.insert(args.end(), arguments.begin(), arguments.end());
      std::vector<char *> argv;
      for (std::string &a : args)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      // The options are read by getopt, whose state is the process's: one
      // thread at a time; the runs themselves at once.
      static std::mutex reading;
      zolvo::ParseResult parsed;
      {
        const std::lock_guard<std::mutex> hold(reading);
        parsed = zolvo::ParseModernCommandLine(static_cast<int>(args.size()), argv.data());
      }
      if (!parsed.ok) {
        zolvo::SayLine(env, parsed.error);
        code = parsed.exitCode;
      } else if (parsed.options.action != zolvo::Action::Run) {
        zolvo::SayLine(env, "only a seal or a data set is made here");
        code = 64;
      } else {
        code = parsed.options.batchFile ? zolvo::RunBatch(parsed.options, env)
                                        : zolvo::RunSingleSeal(parsed.options, env);
      }
    }
    return py::make_tuple(code, said);
  });

  // decode_png(bytes, coverage) -> (rgba array, coverage array or None)
  m.def("decode_png", [](const py::bytes &png, bool coverage) {
    const std::string_view view = png;
    std::vector<uint8_t> bytes(view.begin(), view.end());
    auto decoded = std::make_shared<zolvo::Seal>();
    std::string error;
    {
      py::gil_scoped_release release;
      DecodedPng d = DecodePng(bytes, coverage);
      decoded->width = d.width, decoded->height = d.height;
      decoded->rgba = std::move(d.rgba);
      decoded->coverage = std::move(d.coverage);
      error = std::move(d.error);
    }
    if (!error.empty())
      throw py::value_error("the PNG cannot be read: " + error);
    const std::shared_ptr<const zolvo::Seal> seal = decoded;
    py::object cover = py::none();
    if (!seal->coverage.empty())
      cover = ArrayOver(seal, seal->coverage, {seal->height, seal->width});
    return py::make_tuple(ArrayOver(seal, seal->rgba, {seal->height, seal->width, 4}), cover);
  });

  // presets() -> [(name, JSON text)], in name order
  m.def("presets", [] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const zolvo::Preset &p : zolvo::BuiltInPresets())
      out.emplace_back(std::string(p.name), std::string(p.text));
    return out;
  });

  // merge_documents(kind, texts) -> the shards' label documents as one
  m.def("merge_documents", [](const std::string &kind, const std::vector<std::string> &texts) {
    if (kind == "coco")
      return MergeCoco(texts);
    if (kind == "icdar2023")
      return MergeIcdar(texts);
    throw py::value_error("no label document \"" + kind + "\"");
  });
}
