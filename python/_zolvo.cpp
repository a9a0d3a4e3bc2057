// The Python module's engine: libzolvo's entry points, rendering with the
// GIL released so that threads render at once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <zolvo/zolvo.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

struct PySeal {
  std::shared_ptr<zolvo::Seal> seal;
  zolvo::Spec spec;
  zolvo::Files files;
  uint32_t seed = 0;
};

// Renders; the error's path and reason, or the seal.
std::shared_ptr<zolvo::Seal> RenderOrRaise(const zolvo::Spec &spec, const zolvo::Files &files,
                                           const zolvo::RenderOptions &options, const py::object &specError) {
  zolvo::SealResult made;
  {
    py::gil_scoped_release release;
    made = zolvo::Render(spec, files, options);
  }
  if (!made.seal) {
    py::object error = specError(made.error.Message(), made.error.path, made.error.reason);
    PyErr_SetObject(specError.ptr(), error.ptr());
    throw py::error_already_set();
  }
  return std::make_shared<zolvo::Seal>(std::move(*made.seal));
}

py::bytes Bytes(const std::vector<uint8_t> &bytes) {
  return py::bytes(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

} // namespace

PYBIND11_MODULE(_zolvo, m) {
  m.doc() = "zolvo's engine (libzolvo); use the zolvo package";
  m.attr("__version__") = zolvo::LibraryVersion();
  // render(spec_json, seed, files, spec_error) -> the seal
  m.def("render", [](const std::string &json, std::optional<uint32_t> seed,
                     const std::map<std::string, py::bytes> &resources, const py::object &specError) {
    zolvo::SpecResult parsed;
    {
      py::gil_scoped_release release;
      parsed = zolvo::ParseSpec(json);
    }
    if (!parsed.spec) {
      py::object error = specError(parsed.error.Message(), parsed.error.path, parsed.error.reason);
      PyErr_SetObject(specError.ptr(), error.ptr());
      throw py::error_already_set();
    }
    PySeal out;
    out.spec = *parsed.spec;
    for (const auto &[name, bytes] : resources) {
      const std::string b = bytes;
      out.files.files[name] = std::vector<uint8_t>(b.begin(), b.end());
    }
    zolvo::RenderOptions options;
    options.seed = seed;
    out.seal = RenderOrRaise(out.spec, out.files, options, specError);
    out.seed = out.seal->seed;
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
                               py::array_t<uint8_t> a({s.seal->height, s.seal->width, 4});
                               std::copy(s.seal->rgba.begin(), s.seal->rgba.end(), a.mutable_data());
                               return a;
                             })
      // file(format, spec_error) -> bytes of the image file in that format
      .def("file",
           [](const PySeal &s, const std::string &format, const py::object &specError) {
             zolvo::RenderOptions options;
             options.seed = s.seed;
             options.format = format;
             options.truth = false;
             return Bytes(RenderOrRaise(s.spec, s.files, options, specError)->image);
           })
      // label(image_name, spec_error) -> the PaddleOCR label line
      .def("label", [](const PySeal &s, const std::string &imageName, const py::object &specError) {
        zolvo::RenderOptions options;
        options.seed = s.seed;
        options.truth = false;
        options.label = true;
        options.imageName = imageName;
        return RenderOrRaise(s.spec, s.files, options, specError)->label;
      });
  m.def("formats", &zolvo::ImageFormatNames);
}
