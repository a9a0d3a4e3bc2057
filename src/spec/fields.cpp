#include "spec/fields.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/colour.h"
#include "engine/quote.h"
#include "engine/seal_text.h"
#include "spec/json_depth.h"
#include "spec/messages.h"

namespace zolvo {
namespace {

const char *TypeWords(const Field &f) {
  switch (f.type) {
  case FieldType::Boolean:
    return Tr("true or false");
  case FieldType::Integer:
    return Tr("a whole number");
  case FieldType::Number:
    return Tr("a number");
  case FieldType::String:
    return Tr("a string");
  case FieldType::StringList:
    return Tr("a string or a list of strings");
  case FieldType::EffectList:
    return Tr("a list of effects ({\"kind\": \"smear\", \"lines\": 400})");
  case FieldType::Object:
    return Tr("an object");
  }
  return "";
}

const char *JsonTypeWords(const Json &v) {
  if (v.is_null())
    return Tr("null");
  if (v.is_boolean())
    return Tr("true or false");
  if (v.is_number())
    return Tr("a number");
  if (v.is_string())
    return Tr("a string");
  if (v.is_array())
    return Tr("a list");
  return Tr("an object");
}

bool WrongType(const Field &f, const Json &v, FieldProblem &p) {
  p.reason = Format(Tr("must be %s, not %s"), TypeWords(f), JsonTypeWords(v));
  return false;
}

// A whole number within the field's limits.
bool WholeOf(const Field &f, const SpecState &s, const Json &v, long long &out, FieldProblem &p) {
  const long long lo = static_cast<long long>(f.minimum), hi = static_cast<long long>(f.maximum);
  bool whole = false;
  if (v.is_number_integer()) {
    out = v.get<long long>();
    whole = true;
  } else if (v.is_number_unsigned()) {
    whole = v.get<unsigned long long>() <= static_cast<unsigned long long>(hi);
    out = whole ? static_cast<long long>(v.get<unsigned long long>()) : hi;
  }
  if (!whole && !v.is_number() && !(s.textual && v.is_string()))
    return WrongType(f, v, p);
  if (!whole || out < lo || out > hi) {
    p.reason =
        Format(Tr("%s is not a whole number from %lld to %lld"), ShownValue(v, s.textual).c_str(), lo, hi);
    return false;
  }
  return true;
}

template <auto Member> bool SetFlag(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!v.is_boolean())
    return WrongType(f, v, p);
  s.spec->*Member = v.get<bool>();
  return true;
}
template <auto Member> Json GetFlag(const SealSpec &spec) { return spec.*Member; }

template <auto Member> bool SetWhole(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  long long n = 0;
  if (!WholeOf(f, s, v, n, p))
    return false;
  using T = std::remove_reference_t<decltype(s.spec->*Member)>;
  s.spec->*Member = static_cast<T>(n);
  return true;
}
template <auto Member> Json GetWhole(const SealSpec &spec) { return spec.*Member; }

// An optional number that only takes whole values (dpi).
template <auto Member> bool SetOptionalWhole(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  long long n = 0;
  if (!WholeOf(f, s, v, n, p))
    return false;
  s.spec->*Member = static_cast<double>(n);
  return true;
}
template <auto Member> Json GetOptionalWhole(const SealSpec &spec) {
  const auto &value = spec.*Member;
  return value ? Json(static_cast<long long>(*value)) : Json();
}

template <auto Member> bool SetOptionalNumber(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  double x = 0;
  bool number = v.is_number();
  if (number) {
    x = v.get<double>();
  } else if (s.textual && v.is_string()) {
    const std::string text = v.get<std::string>();
    errno = 0;
    char *end = nullptr;
    x = std::strtod(text.c_str(), &end);
    number =
        !text.empty() && errno == 0 && *end == '\0' && !std::isspace(static_cast<unsigned char>(text[0]));
  } else {
    return WrongType(f, v, p);
  }
  const bool above = f.exclusiveMinimum ? x > f.minimum : x >= f.minimum;
  if (!number || !std::isfinite(x) || !above || x > f.maximum) {
    const bool millimetres = f.argument && std::strcmp(f.argument, "MM") == 0;
    p.reason = Format(millimetres ? Tr("%s is not a size in millimetres (a number above %g, at most %g)")
                      : f.exclusiveMinimum ? Tr("%s is not a number above %g, at most %g")
                                           : Tr("%s is not a number from %g to %g"),
                      ShownValue(v, s.textual).c_str(), f.minimum, f.maximum);
    return false;
  }
  s.spec->*Member = x;
  return true;
}
template <auto Member> Json GetOptionalNumber(const SealSpec &spec) {
  const auto &value = spec.*Member;
  return value ? Json(*value) : Json();
}

bool TextOf(const Field &f, const Json &v, std::string &out, FieldProblem &p) {
  if (!v.is_string())
    return WrongType(f, v, p);
  out = v.get<std::string>();
  if (out.size() < static_cast<size_t>(f.minimum)) {
    p.reason = f.argument && std::strcmp(f.argument, "FILE") == 0 ? Tr("the file name is empty")
                                                                  : Tr("the text is empty");
    return false;
  }
  return true;
}

template <auto Member> bool SetText(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  std::string text;
  if (!TextOf(f, v, text, p))
    return false;
  s.spec->*Member = std::move(text);
  return true;
}
template <auto Member> Json GetText(const SealSpec &spec) {
  const auto &value = spec.*Member;
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>)
    return value;
  else
    return value ? Json(*value) : Json();
}

template <auto Member> bool SetLines(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!v.is_array() && !v.is_string())
    return WrongType(f, v, p);
  std::vector<std::string> &lines = s.spec->*Member;
  if (s.stale.erase(&lines) || s.replaceLists)
    lines.clear();
  // One line, or a list of them.
  const Json items = v.is_array() ? v : Json::array({v});
  for (size_t i = 0; i < items.size(); ++i) {
    p.at = v.is_array() ? Format("[%zu]", i) : "";
    if (!items[i].is_string()) {
      p.reason = Format(Tr("must be a string, not %s"), JsonTypeWords(items[i]));
      return false;
    }
    if (static_cast<int>(lines.size()) >= f.repeat) {
      p.reason = Format(Tr("given more than %d times; a group holds at most %d lines"), f.repeat, f.repeat);
      return false;
    }
    lines.push_back(items[i].get<std::string>());
  }
  p.at.clear();
  return true;
}
template <auto Member> Json GetLines(const SealSpec &spec) { return spec.*Member; }

const char *const kEncodingWords[] = {"utf-8", "cp866", nullptr};
bool SetEncoding(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!v.is_string())
    return WrongType(f, v, p);
  std::string name = v.get<std::string>();
  for (char &c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "utf-8" || name == "utf8") {
    s.spec->encoding = TextEncoding::Utf8;
  } else if (name == "cp866" || name == "ibm866" || name == "866") {
    s.spec->encoding = TextEncoding::Cp866;
  } else {
    p.reason =
        Format(Tr("%s is not an encoding zolvo reads; use utf-8 or cp866"), ShownValue(v, s.textual).c_str());
    return false;
  }
  return true;
}
Json GetEncoding(const SealSpec &spec) { return spec.encoding == TextEncoding::Cp866 ? "cp866" : "utf-8"; }

const char *const kCentreWords[] = {"emblem", "none", nullptr};
bool SetCentre(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!v.is_string())
    return WrongType(f, v, p);
  const std::string word = v.get<std::string>();
  if (word == "emblem") {
    s.spec->centreChoice = CentreChoice::Emblem;
  } else if (word == "none") {
    s.spec->centreChoice = CentreChoice::None;
  } else {
    p.reason = Format(Tr("%s is not a centre; use emblem or none (--picture FILE and --centre-line TEXT "
                         "give the others)"),
                      ShownValue(v, s.textual).c_str());
    return false;
  }
  return true;
}
Json GetCentre(const SealSpec &spec) {
  switch (spec.centreChoice) {
  case CentreChoice::Unset:
    return Json();
  case CentreChoice::Emblem:
    return "emblem";
  case CentreChoice::None:
    return "none";
  }
  return Json();
}

Json GetInk(const SealSpec &spec) {
  return ColourText(Rgba{spec.ink.red, spec.ink.green, spec.ink.blue, spec.inkAlpha});
}

// A colour as people write it (engine/colour.h), for the schema: a name,
// or hexadecimal digits.
const char *const kColourPattern = "^([A-Za-z]+|#[0-9A-Fa-f]{3,4}|#?[0-9A-Fa-f]{6}|#?[0-9A-Fa-f]{8})$";
bool SetInk(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!v.is_string())
    return WrongType(f, v, p);
  const std::optional<Rgba> colour = ParseColour(v.get<std::string>());
  if (!colour) {
    p.reason = Format(Tr("%s is not a colour; use a CSS colour name (such as red), #RGB, #RRGGBB or "
                         "#RRGGBBAA (AA the opacity), such as %s"),
                      ShownValue(v, s.textual).c_str(), GetInk(SealSpec{}).get<std::string>().c_str());
    return false;
  }
  s.spec->ink = Rgb{colour->red, colour->green, colour->blue};
  s.spec->inkAlpha = colour->alpha;
  return true;
}

bool SetBackground(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!v.is_string())
    return WrongType(f, v, p);
  const std::optional<Rgba> colour = ParseColour(v.get<std::string>());
  if (!colour) {
    p.reason = Format(Tr("%s is not a background; use none (or transparent), a CSS colour name (such as "
                         "white), #RGB, #RRGGBB or #RRGGBBAA"),
                      ShownValue(v, s.textual).c_str());
    return false;
  }
  if (colour->alpha == 0) {
    s.spec->background.reset();
    s.spec->backgroundAlpha = 255;
  } else {
    s.spec->background = Rgb{colour->red, colour->green, colour->blue};
    s.spec->backgroundAlpha = colour->alpha;
  }
  return true;
}
Json GetBackground(const SealSpec &spec) {
  if (!spec.background)
    return "transparent";
  if (*spec.background == kWhite && spec.backgroundAlpha == 255)
    return "white";
  const Rgb &c = *spec.background;
  return ColourText(Rgba{c.red, c.green, c.blue, spec.backgroundAlpha});
}

const char *const kSvgEffectsWords[] = {"refuse", "raster", nullptr};
bool SetSvgEffects(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!v.is_string())
    return WrongType(f, v, p);
  const std::string word = v.get<std::string>();
  if (word != "raster" && word != "refuse") {
    p.reason = Format(Tr("%s is not a way to show effects in an SVG; use raster (or refuse, the default)"),
                      ShownValue(v, s.textual).c_str());
    return false;
  }
  s.spec->svgEffectsRaster = word == "raster";
  return true;
}
Json GetSvgEffects(const SealSpec &spec) { return spec.svgEffectsRaster ? "raster" : "refuse"; }

// A designed seal's fields, taken whole (a spec, a record, --design JSON)
// over those set so far.
bool SetDesign(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  Json value = v;
  if (s.textual && v.is_string()) {
    value = Json::parse(v.get<std::string>(), nullptr, false);
    if (value.is_discarded()) {
      p.reason = Format(Tr("%s: not JSON: %s"), f.name, ShownValue(v, true).c_str());
      return false;
    }
  }
  if (!value.is_object())
    return WrongType(f, v, p);
  DesignFields fields = s.spec->design ? *s.spec->design : DesignFields{};
  if (!ReadDesignJson(value, fields, p.at, p.reason)) {
    // An option's message names the field inside the object itself.
    if (s.textual) {
      p.reason = std::string(f.name) + p.at + ": " + p.reason;
      p.at.clear();
    }
    return false;
  }
  s.spec->design = fields;
  return true;
}
Json GetDesign(const SealSpec &spec) { return spec.design ? DesignJson(*spec.design) : Json(); }

// Options for a designed seal's most used fields: each makes the seal a
// designed one.
const char *const kShapeWords[] = {"circle", "ellipse", "rectangle", "triangle", nullptr};
const char *const kFitWords[] = {"error", "shrink", nullptr};

bool SetDesignField(const Field &f, SpecState &s, const Json &v, FieldProblem &p, const char *key) {
  Json value = v;
  if (f.type == FieldType::Integer) {
    long long n = 0;
    if (!WholeOf(f, s, v, n, p))
      return false;
    value = n;
  } else if (!v.is_string()) {
    return WrongType(f, v, p);
  }
  DesignFields fields = s.spec->design ? *s.spec->design : DesignFields{};
  std::string at;
  if (!ReadDesignJson(Json{{key, value}}, fields, at, p.reason))
    return false;
  s.spec->design = fields;
  return true;
}
bool SetShape(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  return SetDesignField(f, s, v, p, "shape");
}
bool SetFit(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  return SetDesignField(f, s, v, p, "fit");
}
bool SetPolygonPoints(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  return SetDesignField(f, s, v, p, "polygon_points");
}
bool SetPixels(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  return SetDesignField(f, s, v, p, "pixels");
}

// The seed: a whole number, or a string of one as ZOLVO_SEED takes it
// (decimal, or 0x and hexadecimal digits).
bool SetSeed(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (v.is_string()) {
    const std::string text = v.get<std::string>();
    errno = 0;
    char *end = nullptr;
    const unsigned long long seed = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || errno != 0 || *end != '\0' ||
        seed > static_cast<unsigned long long>(f.maximum)) {
      p.reason = Format(Tr("%s is not a whole number from %lld to %lld"), ShownValue(v, s.textual).c_str(),
                        static_cast<long long>(f.minimum), static_cast<long long>(f.maximum));
      return false;
    }
    s.spec->seed = static_cast<uint32_t>(seed);
    return true;
  }
  long long n = 0;
  if (!WholeOf(f, s, v, n, p))
    return false;
  s.spec->seed = static_cast<uint32_t>(n);
  return true;
}
Json GetSeed(const SealSpec &spec) { return spec.seed ? Json(*spec.seed) : Json(); }

// A word of the field's list.
bool WordOf(const Field &f, const SpecState &s, const Json &v, std::string &word, FieldProblem &p) {
  if (!v.is_string())
    return WrongType(f, v, p);
  word = v.get<std::string>();
  std::string list;
  for (const char *const *w = f.words; *w; ++w) {
    if (word == *w)
      return true;
    list += std::string(list.empty() ? "" : w[1] ? ", " : Tr(" or ")) + *w;
  }
  p.reason = Format(Tr("%s is not one of %s"), ShownValue(v, s.textual).c_str(), list.c_str());
  return false;
}
template <auto Member> bool SetWord(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  std::string word;
  if (!WordOf(f, s, v, word, p))
    return false;
  s.spec->*Member = word;
  return true;
}
// The same, or null for none given.
template <auto Member> bool SetOptionalWord(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (v.is_null()) {
    (s.spec->*Member).reset();
    return true;
  }
  std::string word;
  if (!WordOf(f, s, v, word, p))
    return false;
  s.spec->*Member = word;
  return true;
}
template <auto Member> Json GetWord(const SealSpec &spec) { return spec.*Member; }

// A number that always has a value.
template <auto Member> bool SetNumber(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  SealSpec scratch;
  SpecState inner = s;
  inner.spec = &scratch;
  scratch.rotate.reset();
  if (!SetOptionalNumber<&SealSpec::rotate>(f, inner, v, p))
    return false;
  s.spec->*Member = *scratch.rotate;
  return true;
}
template <auto Member> Json GetNumber(const SealSpec &spec) { return spec.*Member; }

// Realism parameters given a value or a range: NAME=VALUE or
// NAME=LOW..HIGH. The names and limits are checked where the impression is
// made; here only the form.
bool SetRealismSet(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  std::vector<std::string> &list = s.spec->realismSet;
  if (s.stale.erase(&list) || s.replaceLists)
    list.clear();
  if (!v.is_array() && !v.is_string())
    return WrongType(f, v, p);
  const Json items = v.is_array() ? v : Json::array({v});
  for (size_t i = 0; i < items.size(); ++i) {
    p.at = v.is_array() ? Format("[%zu]", i) : "";
    if (!items[i].is_string()) {
      p.reason = Format(Tr("must be a string, not %s"), JsonTypeWords(items[i]));
      return false;
    }
    const std::string text = items[i].get<std::string>();
    if (text.find('=') == std::string::npos || text.front() == '=' || text.back() == '=') {
      p.reason = Format(Tr("%s is not NAME=VALUE or NAME=LOW..HIGH (such as rotation=-10..+10)"),
                        ShownValue(items[i], s.textual).c_str());
      return false;
    }
    if (static_cast<int>(list.size()) >= f.repeat) {
      p.reason = Format(Tr("given more than %d times"), f.repeat);
      return false;
    }
    list.push_back(text);
  }
  p.at.clear();
  return true;
}

// The fields of one effect.
const char *const kEffectKindWords[] = {"smear", "knock_out", nullptr};
bool NoSet(const Field &, SpecState &, const Json &, FieldProblem &) { return false; }

const Field kEffectFields[] = {
    {"kind", nullptr, 0, nullptr, OptionGroup::Effects, FieldScope::Spec, FieldType::String, 0, 0, false, 0,
     false, kEffectKindWords, nullptr,
     N_("smear (ink carried along the lines) or knock_out (ink taken away)"), NoSet, nullptr},
    {"lines", nullptr, 0, nullptr, OptionGroup::Effects, FieldScope::Spec, FieldType::Integer, 0, 65535,
     false, 0, false, nullptr, nullptr, N_("how many random lines the effect walks"), NoSet, nullptr},
    {"tolerance", nullptr, 0, nullptr, OptionGroup::Effects, FieldScope::Spec, FieldType::Integer, 0, 255,
     false, 0, false, nullptr, nullptr,
     N_("smear: the pixels inked after each ink pixel met (default {default}); knock_out: unused"), NoSet,
     nullptr},
    {"pattern", nullptr, 0, nullptr, OptionGroup::Effects, FieldScope::Spec, FieldType::Integer, 0, 9, false,
     0, false, nullptr, nullptr,
     N_("where the lines lie ({range}, as --pattern; default {default}, anywhere)"), NoSet, nullptr},
};
const Field &kEffectLines = kEffectFields[1];
const Field &kEffectTolerance = kEffectFields[2];
const Field &kEffectPattern = kEffectFields[3];

bool SetEffects(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!v.is_array())
    return WrongType(f, v, p);
  std::vector<EffectRun> &effects = s.spec->effects;
  if (s.stale.erase(&effects) || s.replaceLists)
    effects.clear();
  SpecState inner = s;
  inner.textual = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const Json &item = v[i];
    p.at = Format("[%zu]", i);
    if (!item.is_object()) {
      p.reason = Format(Tr("must be an effect ({\"kind\": \"smear\", \"lines\": 400}), not %s"),
                        JsonTypeWords(item));
      return false;
    }
    for (const auto &entry : item.items()) {
      const std::string &key = entry.key();
      if (std::none_of(std::begin(kEffectFields), std::end(kEffectFields),
                       [&](const Field &e) { return key == e.name; })) {
        p.at += "." + key;
        p.reason = Tr("not a field of an effect (kind, lines, tolerance, pattern)");
        return false;
      }
    }
    EffectRun run;
    long long n = 0;
    if (!item.contains("kind") || !item.contains("lines")) {
      p.reason = Tr("an effect needs its \"kind\" and its \"lines\"");
      return false;
    }
    const Json &kind = item["kind"];
    if (!kind.is_string() || (kind != "smear" && kind != "knock_out")) {
      p.at += ".kind";
      p.reason = Format(Tr("%s is not an effect; use smear or knock_out"), ShownValue(kind, false).c_str());
      return false;
    }
    run.kind = kind == "smear" ? EffectKind::Smear : EffectKind::KnockOut;
    if (!WholeOf(kEffectLines, inner, item["lines"], n, p)) {
      p.at += ".lines";
      return false;
    }
    run.lineCount = static_cast<uint16_t>(n);
    run.tolerance = run.kind == EffectKind::Smear ? kDefaultSmearTolerance : 0;
    if (item.contains("tolerance")) {
      if (!WholeOf(kEffectTolerance, inner, item["tolerance"], n, p)) {
        p.at += ".tolerance";
        return false;
      }
      run.tolerance = static_cast<uint8_t>(n);
    }
    run.pattern = s.pattern;
    if (item.contains("pattern")) {
      if (!WholeOf(kEffectPattern, inner, item["pattern"], n, p)) {
        p.at += ".pattern";
        return false;
      }
      run.pattern = static_cast<uint8_t>(n);
    }
    effects.push_back(run);
  }
  p.at.clear();
  s.patternPending = false;
  return true;
}
Json GetEffects(const SealSpec &spec) {
  Json list = Json::array();
  for (const EffectRun &run : spec.effects)
    list.push_back(Json{{"kind", run.kind == EffectKind::Smear ? "smear" : "knock_out"},
                        {"lines", run.lineCount},
                        {"tolerance", run.tolerance},
                        {"pattern", run.pattern}});
  return list;
}

// --smear LINES[:TOL] and --knock-out LINES: one effect more, with the
// pattern given before it; a record's field may hold a list of them.
void AddEffect(SpecState &s, EffectKind kind, long long lines, long long tolerance) {
  if (s.stale.erase(&s.spec->effects))
    s.spec->effects.clear();
  EffectRun run;
  run.kind = kind;
  run.lineCount = static_cast<uint16_t>(lines);
  run.tolerance = static_cast<uint8_t>(tolerance);
  run.pattern = s.pattern;
  s.spec->effects.push_back(run);
  s.patternPending = false;
}

bool AddEffects(SpecState &s, const Json &v, FieldProblem &p, EffectKind kind) {
  const bool list = v.is_array();
  const Json items = list ? v : Json::array({v});
  for (size_t i = 0; i < items.size(); ++i) {
    const Json &item = items[i];
    p.at = list ? Format("[%zu]", i) : "";
    long long lines = 0, tolerance = kind == EffectKind::Smear ? kDefaultSmearTolerance : 0;
    if (item.is_string() && kind == EffectKind::Smear) {
      const std::string text = item.get<std::string>();
      const size_t colon = text.find(':');
      SpecState asText = s;
      asText.textual = true;
      if (!WholeOf(kEffectLines, asText, ValueOfText(kEffectLines, text.substr(0, colon).c_str()), lines, p))
        return false;
      if (colon != std::string::npos &&
          !WholeOf(kEffectTolerance, asText, ValueOfText(kEffectTolerance, text.substr(colon + 1).c_str()),
                   tolerance, p)) {
        p.reason = Format(Tr("tolerance: %s"), p.reason.c_str());
        return false;
      }
    } else if (item.is_number() || (item.is_string() && s.textual)) {
      if (!WholeOf(kEffectLines, s, item, lines, p))
        return false;
    } else {
      p.reason = Format(Tr("must be %s, not %s"),
                        kind == EffectKind::Smear ? Tr("a number of lines, \"LINES:TOL\", or a list of them")
                                                  : Tr("a number of lines, or a list of them"),
                        JsonTypeWords(item));
      return false;
    }
    AddEffect(s, kind, lines, tolerance);
  }
  p.at.clear();
  return true;
}
bool SetSmear(const Field &, SpecState &s, const Json &v, FieldProblem &p) {
  return AddEffects(s, v, p, EffectKind::Smear);
}
bool SetKnockOut(const Field &, SpecState &s, const Json &v, FieldProblem &p) {
  return AddEffects(s, v, p, EffectKind::KnockOut);
}
bool SetPattern(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  long long n = 0;
  if (!WholeOf(f, s, v, n, p))
    return false;
  s.pattern = static_cast<uint8_t>(n);
  s.patternPending = true;
  return true;
}

bool SetInvert(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!SetFlag<&SealSpec::invert>(f, s, v, p))
    return false;
  s.invertGiven = s.spec->invert; // asked for: false asks nothing of a picture
  return true;
}

bool SetThreshold(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  if (!SetWhole<&SealSpec::threshold>(f, s, v, p))
    return false;
  s.thresholdGiven = true;
  return true;
}

const char *const kPatternNames[] = {N_("from a point outwards"),
                                     N_("top"),
                                     N_("bottom"),
                                     N_("right"),
                                     N_("left"),
                                     N_("top right"),
                                     N_("top left"),
                                     N_("bottom right"),
                                     N_("bottom left"),
                                     N_("anywhere")};

constexpr auto T = OptionGroup::Text;
constexpr auto C = OptionGroup::Centre;
constexpr auto E = OptionGroup::Effects;
constexpr auto O = OptionGroup::Output;
constexpr auto R = OptionGroup::Realism;
constexpr auto B = OptionGroup::Batch;
constexpr auto Spec = FieldScope::Spec;
constexpr auto Form = FieldScope::Form;
constexpr auto Bool = FieldType::Boolean;
constexpr auto Int = FieldType::Integer;
constexpr auto Num = FieldType::Number;
constexpr auto Str = FieldType::String;
constexpr auto Lines = FieldType::StringList;
constexpr double kMaxSeed = 4294967295.0;

// Rows without a help text are not listed by --help (other spellings).
//  name, option, short, argument, group, scope, type, minimum, maximum, exclusive minimum, repeat, nullable,
//  words, pattern, help, set, get
const char *const kRealismWords[] = {"none", "light", "medium", "heavy", nullptr};
const char *const kPngCompressionWords[] = {"fast", "default", "small", nullptr};
const char *const kIllegibleWords[] = {"mark", "drop", nullptr};
const char *const kDatasetImageWords[] = {"jpeg", "png", nullptr};
const char *const kDatasetFormatWords[] = {"paddleocr-det", "paddleocr-rec", "total-text", "ctw1500",
                                           "coco",          "icdar2023",     nullptr};

// The data-set formats, each one of the words.
bool SetDatasetFormats(const Field &f, SpecState &s, const Json &v, FieldProblem &p) {
  const size_t before = s.spec->datasetFormats.size();
  if (!SetLines<&SealSpec::datasetFormats>(f, s, v, p))
    return false;
  for (size_t i = before; i < s.spec->datasetFormats.size(); ++i)
    if (std::none_of(f.words, f.words + 6, [&](const char *w) { return s.spec->datasetFormats[i] == w; })) {
      p.reason =
          Format(Tr("%s is not a data-set format; use paddleocr-det, paddleocr-rec, total-text, ctw1500, "
                    "coco or icdar2023"),
                 QuoteForMessage(s.spec->datasetFormats[i]).c_str());
      return false;
    }
  return true;
}

const Field kFields[] = {
    {"input", "input", 'i', "FILE", T, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("read the seal text (counts and lines, as in the classic form) from FILE; - is standard input"),
     SetText<&SealSpec::inputFile>, GetText<&SealSpec::inputFile>},
    {"encoding", "encoding", 0, "NAME", T, Spec, Str, 0, 0, false, 0, false, kEncodingWords, nullptr,
     N_("the input file's encoding: utf-8 (the default; LF, CR LF or CR line ends) or cp866 (a classic file "
        "as "
        "it stands)"),
     SetEncoding, GetEncoding},
    {"line", "line", 0, "TEXT", T, Spec, Lines, 0, 0, false, kMaxGroupLines, false, nullptr, nullptr,
     N_("a line laid clockwise round the seal, outermost first (up to {repeat})"),
     SetLines<&SealSpec::clockwise>, GetLines<&SealSpec::clockwise>},
    {"ccw_line", "ccw-line", 0, "TEXT", T, Spec, Lines, 0, 0, false, kMaxGroupLines, false, nullptr, nullptr,
     N_("a line laid counter-clockwise (up to {repeat})"), SetLines<&SealSpec::counterClockwise>,
     GetLines<&SealSpec::counterClockwise>},
    {"centre_line", "centre-line", 0, "TEXT", T, Spec, Lines, 0, 0, false, kMaxGroupLines, false, nullptr,
     nullptr, N_("a line of text across the centre, top first (up to {repeat}); the centre then holds text"),
     SetLines<&SealSpec::centre>, GetLines<&SealSpec::centre>},
    {"center_line", "center-line", 0, "TEXT", T, Form, Lines, 0, 0, false, kMaxGroupLines, false, nullptr,
     nullptr, nullptr, SetLines<&SealSpec::centre>, nullptr},
    {"translit", "translit", 0, nullptr, T, Spec, Bool, 0, 0, false, 0, false, nullptr, nullptr,
     N_("write characters the font lacks as iconv transliterates them (e with an accent as e), and say "
        "which"),
     SetFlag<&SealSpec::transliterate>, GetFlag<&SealSpec::transliterate>},
    {"font", "font", 0, "FILE", T, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("draw the letters from FILE: a TrueType or OpenType font (.ttf, .otf, .ttc), the text then Unicode, "
        "or a classic glyph font of 57375 bytes"),
     SetText<&SealSpec::fontFile>, GetText<&SealSpec::fontFile>},
    {"font_index", "font-index", 0, "N", T, Spec, Int, 0, 65535, false, 0, false, nullptr, nullptr,
     N_("the face of a font collection (.ttc) to use, from 0"), SetWhole<&SealSpec::fontIndex>,
     GetWhole<&SealSpec::fontIndex>},
    {"allow_missing", "allow-missing", 0, nullptr, T, Spec, Bool, 0, 0, false, 0, false, nullptr, nullptr,
     N_("draw characters the font has no glyph for blank, and list them as a warning"),
     SetFlag<&SealSpec::allowMissing>, GetFlag<&SealSpec::allowMissing>},
    {"centre", "centre", 0, "KIND", C, Spec, Str, 0, 0, false, 0, true, kCentreWords, nullptr,
     N_("emblem (the default: the built-in state coat of arms) or none"), SetCentre, GetCentre},
    {"center", "center", 0, "KIND", C, Form, Str, 0, 0, false, 0, true, kCentreWords, nullptr, nullptr,
     SetCentre, nullptr},
    {"picture", "picture", 0, "FILE", C, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("a picture in the centre: an 8-bit BMP (even palette indices are ink) or a PNG; on a designed seal a "
        "PNG "
        "or an uncompressed BMP, scaled into its box"),
     SetText<&SealSpec::pictureFile>, GetText<&SealSpec::pictureFile>},
    {"threshold", "threshold", 0, "LEVEL", C, Spec, Int, 0, 255, false, 0, false, nullptr, nullptr,
     N_("PNG picture: pixels at least half opaque and darker than LEVEL ({range}, default {default}) are "
        "ink"),
     SetThreshold, GetWhole<&SealSpec::threshold>},
    {"invert", "invert", 0, nullptr, C, Spec, Bool, 0, 0, false, 0, false, nullptr, nullptr,
     N_("PNG picture: the pixels at least as light as the threshold are ink instead (a light logo on a "
        "dark ground)"),
     SetInvert, GetFlag<&SealSpec::invert>},
    {"double_frame", "double-frame", 0, nullptr, C, Spec, Bool, 0, 0, false, 0, false, nullptr, nullptr,
     N_("a double outer frame"), SetFlag<&SealSpec::doubleFrame>, GetFlag<&SealSpec::doubleFrame>},
    {"glyph_star", "glyph-star", 0, nullptr, C, Spec, Bool, 0, 0, false, 0, false, nullptr, nullptr,
     N_("draw '*' from its glyph, not as a round dot"), SetFlag<&SealSpec::glyphStar>,
     GetFlag<&SealSpec::glyphStar>},
    {"effects", nullptr, 0, nullptr, E, Spec, FieldType::EffectList, 0, 0, false, 0, false, nullptr, nullptr,
     N_("the effects in their order, each {\"kind\": \"smear\" or \"knock_out\", \"lines\": N, "
        "\"tolerance\": N, \"pattern\": N}"),
     SetEffects, GetEffects},
    {"smear", "smear", 0, "LINES[:TOL]", E, Form, Int, 0, 65535, false, 0, false, nullptr, nullptr,
     N_("smear the ink along LINES random lines ({range}), carrying TOL pixels ({tolerance.range}, default "
        "{tolerance.default})"),
     SetSmear, nullptr},
    {"knock_out", "knock-out", 0, "LINES", E, Form, Int, 0, 65535, false, 0, false, nullptr, nullptr,
     N_("knock the ink out along LINES random lines ({range})"), SetKnockOut, nullptr},
    {"pattern", "pattern", 0, "N", E, Form, Int, 0, 9, false, 0, false, nullptr, nullptr,
     N_("where the lines of the effects after it lie: {patterns}"), SetPattern, nullptr},
    {"seed", "seed", 0, "N", E, Spec, Int, 0, kMaxSeed, false, 0, true, nullptr,
     "^(0[xX][0-9A-Fa-f]+|[0-9]+)$",
     N_("seed the random lines ({range}) as ZOLVO_SEED does for the dialogue; default: a fresh seed"),
     SetSeed, GetSeed},
    {"output", "output", 'o', "FILE", O, Spec, Str, 1, 0, false, 0, false, nullptr, nullptr,
     N_("write the image to FILE (default {default}): .png, .bmp or .svg (a vector image); - writes PNG to "
        "standard output"),
     SetText<&SealSpec::output>, GetText<&SealSpec::output>},
    {"background", "background", 0, "COLOUR", O, Spec, Str, 0, 0, false, 0, false, nullptr, kColourPattern,
     N_("the paper: none or transparent (the default; a BMP keeps the classic near-white), or a colour as "
        "--ink takes it"),
     SetBackground, GetBackground},
    {"ink", "ink", 0, "COLOUR", O, Spec, Str, 0, 0, false, 0, false, nullptr, kColourPattern,
     N_("the ink: a CSS colour name (red), #RGB, #RRGGBB or #RRGGBBAA, AA its opacity (default {default}, "
        "the classic blue)"),
     SetInk, GetInk},
    {"dpi", "dpi", 0, "N", O, Spec, Int, 1, 100000, false, 0, true, nullptr, nullptr,
     N_("write the print resolution N dots per inch into the image"), SetOptionalWhole<&SealSpec::dpi>,
     GetOptionalWhole<&SealSpec::dpi>},
    {"diameter", "diameter", 0, "MM", O, Spec, Num, 0, 10000, true, 0, true, nullptr, nullptr,
     N_("write the print resolution at which the outer ring measures MM millimetres across"),
     SetOptionalNumber<&SealSpec::diameterMm>, GetOptionalNumber<&SealSpec::diameterMm>},
    {"json_out", "json-out", 0, "FILE", O, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("write the ground truth beside the image: every ring, line and glyph as drawn, as JSON "
        "(docs/ground-truth.schema.json); - is standard output"),
     SetText<&SealSpec::jsonOut>, GetText<&SealSpec::jsonOut>},
    {"labels", "labels", 0, "FILE", O, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("append the image's text regions to FILE as one line of PaddleOCR's detection labels; - is "
        "standard output"),
     SetText<&SealSpec::labelsFile>, GetText<&SealSpec::labelsFile>},
    {"svg_effects", "svg-effects", 0, "HOW", O, Spec, Str, 0, 0, false, 0, false, kSvgEffectsWords, nullptr,
     N_("effects with an .svg output: raster carries the worn pixels as an embedded mask"), SetSvgEffects,
     GetSvgEffects},
    {"design", "design", 0, "JSON", O, Spec, FieldType::Object, 0, 0, false, 0, true, nullptr, nullptr,
     N_("a designed seal: its shape, size, borders and how its lines lie, as a JSON object "
        "(docs/seal.schema.json); the lines then go along the top (--line) and the bottom (--ccw-line)"),
     SetDesign, GetDesign, DesignSchema},
    {"shape", "shape", 0, "SHAPE", O, Form, Str, 0, 0, false, 0, false, kShapeWords, nullptr,
     N_("a designed seal of that shape: circle, ellipse, rectangle or triangle"), SetShape, nullptr},
    {"fit", "fit", 0, "HOW", O, Form, Str, 0, 0, false, 0, false, kFitWords, nullptr,
     N_("a designed seal's text too long for its place: error (the default) or shrink its letters"), SetFit,
     nullptr},
    {"polygon_points", "polygon-points", 0, "N", O, Form, Int, 0, 1000, false, 0, false, nullptr, nullptr,
     N_("a designed seal's ground truth: N points to each line's polygon (even, 4 or more)"),
     SetPolygonPoints, nullptr},
    {"pixels", "pixels", 0, "N", O, Form, Int, 64, 16384, false, 0, false, nullptr, nullptr,
     N_("a designed seal's image N pixels wide ({range}; its height in proportion), whatever the dpi"),
     SetPixels, nullptr},
    {"realism", "realism", 0, "LEVEL", R, Spec, Str, 0, 0, false, 0, false, kRealismWords, nullptr,
     N_("a realistic impression on paper: none (the default: the seal as drawn), light, medium or heavy"),
     SetWord<&SealSpec::realism>, GetWord<&SealSpec::realism>},
    {"ink_strength", "ink-strength", 0, "S", R, Spec, Num, 0, 1, false, 0, true, nullptr, nullptr,
     N_("how uneven the ink is, 0..1 (density, pressure, grain, bleed, blotches, a ghost, a part missing); "
        "default: the level's"),
     SetOptionalNumber<&SealSpec::inkStrength>, GetOptionalNumber<&SealSpec::inkStrength>},
    {"placement_strength", "placement-strength", 0, "S", R, Spec, Num, 0, 1, false, 0, true, nullptr, nullptr,
     N_("how far the seal is turned, tilted, scaled and moved on the page, 0..1; default: the level's"),
     SetOptionalNumber<&SealSpec::placementStrength>, GetOptionalNumber<&SealSpec::placementStrength>},
    {"paper_strength", "paper-strength", 0, "S", R, Spec, Num, 0, 1, false, 0, true, nullptr, nullptr,
     N_("how much tone, fibre and texture the generated paper has, 0..1; default: the level's"),
     SetOptionalNumber<&SealSpec::paperStrength>, GetOptionalNumber<&SealSpec::paperStrength>},
    {"capture_strength", "capture-strength", 0, "S", R, Spec, Num, 0, 1, false, 0, true, nullptr, nullptr,
     N_("how much the capture blurs, adds noise, bends the tones, loses resolution and compresses, 0..1; "
        "default: the level's"),
     SetOptionalNumber<&SealSpec::captureStrength>, GetOptionalNumber<&SealSpec::captureStrength>},
    {"realism_set", "realism-set", 0, "NAME=V", R, Spec, Lines, 0, 0, false, 64, false, nullptr, nullptr,
     N_("give one realism parameter a value or a range each seal draws from: NAME=VALUE or NAME=LOW..HIGH "
        "(rotation=-10..+10); the README lists the names"),
     SetRealismSet, GetLines<&SealSpec::realismSet>},
    {"rotate", "rotate", 0, "DEG", R, Spec, Num, -360, 360, false, 0, true, nullptr, nullptr,
     N_("turn the seal by DEG degrees, clockwise as the image is seen, about its centre"),
     SetOptionalNumber<&SealSpec::rotate>, GetOptionalNumber<&SealSpec::rotate>},
    {"paper", "paper", 0, "FILE", R, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("lay the seal on FILE, a PNG or JPEG (a scanned document, a form), which gives the image its size; "
        "generated (the default) makes paper"),
     SetText<&SealSpec::paper>, GetText<&SealSpec::paper>},
    {"page_width", "page-width", 0, "PX", R, Spec, Int, 1, 16384, false, 0, true, nullptr, nullptr,
     N_("generated paper: the page's width in pixels (default: the seal's and a quarter)"),
     SetOptionalWhole<&SealSpec::pageWidth>, GetOptionalWhole<&SealSpec::pageWidth>},
    {"page_height", "page-height", 0, "PX", R, Spec, Int, 1, 16384, false, 0, true, nullptr, nullptr,
     N_("generated paper: the page's height in pixels (default: the seal's and a quarter)"),
     SetOptionalWhole<&SealSpec::pageHeight>, GetOptionalWhole<&SealSpec::pageHeight>},
    {"print_text", "print-text", 0, "FILE", R, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("print lines of text on the page behind and across the seal, drawn from FILE (UTF-8, one line of "
        "text a line), the seal's ink laid over them"),
     SetText<&SealSpec::printText>, GetText<&SealSpec::printText>},
    {"print_font", "print-font", 0, "FILE", R, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("the font of --print-text's lines (default: the bundled sans)"), SetText<&SealSpec::printFont>,
     GetText<&SealSpec::printFont>},
    {"print_size", "print-size", 0, "PX", R, Spec, Int, 4, 512, false, 0, true, nullptr, nullptr,
     N_("the size of --print-text's letters, pixels per em of the page (default: a 56th of its height)"),
     SetOptionalWhole<&SealSpec::printSize>, GetOptionalWhole<&SealSpec::printSize>},
    {"seals", "seals", 0, "N", R, Spec, Int, 1, 64, false, 0, true, nullptr, nullptr,
     N_("impressions of the seal on one page (default 1), each placed and inked on its own, apart where the "
        "page has room for them"),
     SetOptionalWhole<&SealSpec::seals>, GetOptionalWhole<&SealSpec::seals>},
    {"overlap", "overlap", 0, nullptr, R, Spec, Bool, 0, 0, false, 0, false, nullptr, nullptr,
     N_("let several impressions of the seal lie over each other"), SetFlag<&SealSpec::overlap>,
     GetFlag<&SealSpec::overlap>},
    {"illegible_below", "illegible-below", 0, "SHARE", R, Spec, Num, 0, 1, false, 0, false, nullptr, nullptr,
     N_("a line whose share of surviving ink is below SHARE is illegible (default 0.5)"),
     SetNumber<&SealSpec::illegibleBelow>, GetNumber<&SealSpec::illegibleBelow>},
    {"illegible", "illegible", 0, "HOW", R, Spec, Str, 0, 0, false, 0, false, kIllegibleWords, nullptr,
     N_("illegible lines in the labels: mark (the default: ###, the don't-care mark) or drop"),
     SetWord<&SealSpec::illegible>, GetWord<&SealSpec::illegible>},
    {"jpeg_quality", "jpeg-quality", 0, "Q", O, Spec, Int, 1, 100, false, 0, false, nullptr, nullptr,
     N_("the quality of a .jpg image, 1..100 (default 90)"), SetWhole<&SealSpec::jpegQuality>,
     GetWhole<&SealSpec::jpegQuality>},
    {"png_compression", "png-compression", 0, "HOW", O, Spec, Str, 0, 0, false, 0, true, kPngCompressionWords,
     nullptr,
     N_("how hard a realistic PNG is compressed: fast, default or small (a data set's images are fast, "
        "another's default, unless given)"),
     SetOptionalWord<&SealSpec::pngCompression>, GetText<&SealSpec::pngCompression>},
    {"dataset", "dataset", 0, "DIR", B, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("make a data set in DIR: --count seals, their images under DIR/images, the label files of each "
        "--format in DIR, written last"),
     SetText<&SealSpec::dataset>, GetText<&SealSpec::dataset>},
    {"format", "format", 0, "NAME", B, Spec, Lines, 0, 0, false, 6, false, kDatasetFormatWords, nullptr,
     N_("a data set's label format (repeatable): paddleocr-det (the default), paddleocr-rec, total-text, "
        "ctw1500, coco or icdar2023"),
     SetDatasetFormats, GetLines<&SealSpec::datasetFormats>},
    {"dataset_image", "dataset-image", 0, "KIND", B, Spec, Str, 0, 0, false, 0, true, kDatasetImageWords,
     nullptr,
     N_("a data set's image files: jpeg (.jpg, --jpeg-quality; the default for realistic seals) or png "
        "(.png, "
        "--png-compression; the default without realism)"),
     SetOptionalWord<&SealSpec::datasetImage>, GetText<&SealSpec::datasetImage>},
    {"count", "count", 0, "N", B, Spec, Int, 1, 1000000, false, 0, false, nullptr, nullptr,
     N_("the seals of a data set, 1..1000000 (default 1), each seeded one more than the one before"),
     SetWhole<&SealSpec::count>, GetWhole<&SealSpec::count>},
    {"split", "split", 0, "SHARE", B, Spec, Num, 0, 1, false, 0, false, nullptr, nullptr,
     N_("a data set's share of training seals, the rest validation (default 1), the same for a seed"),
     SetNumber<&SealSpec::split>, GetNumber<&SealSpec::split>},
    {"append", "append", 0, nullptr, B, Spec, Bool, 0, 0, false, 0, false, nullptr, nullptr,
     N_("add a data set's records to the label files there, leaving out images they name already"),
     SetFlag<&SealSpec::append>, GetFlag<&SealSpec::append>},
    {"corpus", "corpus", 0, "FILE", B, Spec, Str, 1, 0, false, 0, true, nullptr, nullptr,
     N_("a data set's texts, one a line (UTF-8): a data set's lines are templates, where {corpus} is a line "
        "of FILE, {city} a city, {digits:N} N digits, {date} a date and {{ a brace; when no line names "
        "{corpus}, the first line along the top is drawn from FILE"),
     SetText<&SealSpec::corpus>, GetText<&SealSpec::corpus>},
};

} // namespace

std::span<const Field> SealFields() { return kFields; }
std::span<const Field> EffectFields() { return kEffectFields; }
std::span<const char *const> PatternNames() { return kPatternNames; }

const Field *FindField(const std::string &name) {
  std::string key = name;
  std::replace(key.begin(), key.end(), '-', '_');
  for (const Field &f : kFields)
    if (key == f.name)
      return &f;
  return nullptr;
}

const Field *FindOptionField(const std::string &option) {
  for (const Field &f : kFields)
    if (f.option && option == f.option)
      return &f;
  return nullptr;
}

Json DefaultOf(const Field &field) {
  if (&field == &kEffectTolerance)
    return kDefaultSmearTolerance;
  if (&field == &kEffectPattern)
    return EffectRun{}.pattern;
  if (field.get)
    return field.get(SealSpec{});
  return Json();
}

std::string FieldHelp(const Field &field) {
  if (!field.help)
    return "";
  const std::string help = Tr(field.help);
  std::string out;
  for (size_t at = 0; at < help.size();) {
    const size_t open = help.find('{', at), close = help.find('}', open);
    if (open == std::string::npos || close == std::string::npos) {
      out += help.substr(at);
      break;
    }
    out += help.substr(at, open - at);
    std::string key = help.substr(open + 1, close - open - 1);
    const Field *row = &field;
    if (const size_t dot = key.find('.'); dot != std::string::npos) {
      const std::string name = key.substr(0, dot);
      row = FindField(name);
      for (const Field &e : kEffectFields)
        if (name == e.name)
          row = &e;
      key.erase(0, dot + 1);
    }
    if (row && key == "range") {
      out += Format("%lld..%lld", static_cast<long long>(row->minimum), static_cast<long long>(row->maximum));
    } else if (row && key == "default") {
      const Json value = DefaultOf(*row);
      out += value.is_string() ? value.get<std::string>() : value.dump();
    } else if (row && key == "repeat") {
      out += std::to_string(row->repeat);
    } else if (key == "patterns") {
      // The effect patterns by number as --pattern takes them, 1 to 9 and
      // then 0, the default one said so.
      const long long fallback = DefaultOf(kEffectPattern).get<long long>();
      for (int n = 1; n <= 10; ++n) {
        const int pattern = n % 10;
        out += Format("%s%d %s%s", n > 1 ? ", " : "", pattern, Tr(kPatternNames[pattern]),
                      pattern == fallback ? Tr(" (the default)") : "");
      }
    } else {
      out += help.substr(open, close - open + 1); // a brace of the text itself
    }
    at = close + 1;
  }
  return out;
}

Json ValueOfText(const Field &field, const char *text) {
  if (!text)
    return true;
  // A list of effects or an object is written as JSON; text that is no
  // JSON stays text, for the field to refuse.
  if (field.type == FieldType::EffectList || field.type == FieldType::Object) {
    Json value =
        JsonNestsDeeperThan(text) ? Json(Json::value_t::discarded) : Json::parse(text, nullptr, false);
    return value.is_discarded() ? Json(std::string(text)) : value;
  }
  if (field.type == FieldType::Integer) {
    // Decimal digits with an optional sign; anything else stays text, for
    // the field to refuse (or, as the seed does, to read).
    const char *p = *text == '+' || *text == '-' ? text + 1 : text;
    if (*p && std::all_of(p, p + std::strlen(p),
                          [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      errno = 0;
      const long long n = std::strtoll(text, nullptr, 10);
      if (errno == 0)
        return n;
    }
  }
  return std::string(text);
}

bool TakeField(const Field &field, SpecState &state, const Json &value, FieldProblem &problem) {
  problem = {};
  return field.set(field, state, value, problem);
}

std::string ShownValue(const std::string &text) { return "'" + QuoteForMessage(text) + "'"; }

std::string ShownValue(const Json &value, bool textual) {
  // Text from a command line or a CSV cell is shown as it was given.
  if (textual && value.is_string())
    return ShownValue(value.get<std::string>());
  if (textual && value.is_number())
    return ShownValue(value.dump());
  if (value.is_string())
    return "\"" + QuoteForMessage(value.get<std::string>()) + "\"";
  return QuoteForMessage(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace zolvo
