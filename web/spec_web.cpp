// The seal spec as the page sees it: a spec document read by the field
// table (with the reader's own messages) and written back as the command
// line's --print-spec writes it, and the table itself, from which the page
// takes its fields' limits, defaults and option spellings.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <span>
#include <string>

#include "spec/fields.h"
#include "spec/spec_json.h"

namespace zolvo {
namespace {

using emscripten::val;

// A spec document's text, named name in messages: {ok, text: the spec as
// seal.json holds it, truth: the spec as a ground truth records it,
// command: the command line that makes its seal} or {ok: false, error: one
// line}.
val ReadSpec(const std::string &text, const std::string &name) {
  SealSpec spec;
  SpecState state;
  state.spec = &spec;
  std::string error;
  const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
  val out = val::object();
  if (!ReadSpecDocument(std::span<const uint8_t>(bytes, text.size()), name, state, error)) {
    out.set("ok", false);
    out.set("error", error);
    return out;
  }
  out.set("ok", true);
  out.set("text", SpecText(spec));
  // As the command line's ground truth records it: without the places of
  // the descriptions, so that run again it writes over none.
  SealSpec made = spec;
  made.jsonOut.reset();
  made.labelsFile.reset();
  out.set("truth", SpecJson(made).dump());
  out.set("command", CommandLineOf(spec));
  return out;
}

std::string FieldTable() { return FieldTableText(); }

} // namespace
} // namespace zolvo

EMSCRIPTEN_BINDINGS(zolvo_spec) {
  emscripten::function("readSpec", &zolvo::ReadSpec);
  emscripten::function("fieldTable", &zolvo::FieldTable);
}
