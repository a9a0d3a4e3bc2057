/*
 * Moves a SealSpec between its forms by walking the rows of the field table: JSON in and out, a
 * command line, a JSON Schema and a dump of the rows. ReadSpecDocument checks the raw bytes (size,
 * UTF-8, nesting), parses them, checks for repeated keys and the version, then hands the object to
 * TakeJsonFields, which finds the row of a key and lets TakeField store the value. It fills a copy
 * of the caller's spec, so a failed read leaves that spec as it was. The writers go the other way,
 * through the rows' get functions.
 */
#include "spec/spec_json.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/quote.h"
#include "spec/json_depth.h"
#include "spec/messages.h"

namespace zolvo {
namespace {

// The first byte that is not part of well-formed UTF-8, or npos.
size_t FirstBadUtf8(std::span<const uint8_t> bytes) {
  // The lead byte gives n, the number of continuation bytes, and the top bits of the code point;
  // each continuation byte adds six more. For C3 A9, n is 1 and cp starts as 3, then becomes (3 <<
  // 6) | 0x29 = 0xE9.
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t c = bytes[i];
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07u;
    } else {
      // A continuation byte with no lead before it (0x80..0xBF) or a byte from 0xF8 up cannot
      // begin a character.
      return i;
    }
    // The length is tested before the byte is read, so a sequence cut off by the end of the input
    // is reported at its lead byte and not read past.
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= bytes.size() || (bytes[i + k] & 0xC0) != 0x80)
        return i;
      cp = (cp << 6) | (bytes[i + k] & 0x3Fu);
    }
    // The least code point that needs n continuation bytes. It refuses overlong forms: C0 AF
    // decodes to 0x2F, below 0x80. Surrogates and values above 0x10FFFF are refused with them.
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += n + 1;
  }
  return std::string::npos;
}

// Line and column (from 1, columns in characters) of a byte's place.
void PlaceOf(std::span<const uint8_t> bytes, size_t at, size_t &line, size_t &column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < at && i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else if ((bytes[i] & 0xC0) != 0x80) {
      ++column;
    }
  }
}

// The JSON Schema name of a type. Both kinds of list are "array" here, which is why FieldTableText
// names those two itself.
const char *TypeName(FieldType type) {
  switch (type) {
  case FieldType::Boolean:
    return "boolean";
  case FieldType::Integer:
    return "integer";
  case FieldType::Number:
    return "number";
  case FieldType::String:
    return "string";
  case FieldType::StringList:
  case FieldType::EffectList:
    return "array";
  case FieldType::Object:
    return "object";
  }
  return "";
}

const char *GroupName(OptionGroup group) {
  switch (group) {
  case OptionGroup::Spec:
    return "spec";
  case OptionGroup::Text:
    return "text";
  case OptionGroup::Centre:
    return "centre";
  case OptionGroup::Effects:
    return "effects";
  case OptionGroup::Realism:
    return "realism";
  case OptionGroup::Output:
    return "output";
  case OptionGroup::Batch:
    return "batch";
  case OptionGroup::Other:
    return "other";
  }
  return "";
}

// A null word list gives an empty array; otherwise the list must end in a null pointer, which is
// what stops the loop.
Json Words(const Field &f) {
  Json words = Json::array();
  for (const char *const *w = f.words; w && *w; ++w)
    words.push_back(*w);
  return words;
}

// The schema of a field's value.
Json SchemaOf(const Field &f) {
  // Collects in kinds the forms the field's value may take. A single form is merged into the
  // description, several go under "anyOf".
  Json s;
  if (f.help)
    s["description"] = FieldHelp(f);
  // The row keeps its limits as doubles. For an Integer they are written again as whole numbers,
  // so that the schema says 1 and not 1.0.
  const auto number = [&](Json &t) {
    t["minimum"] = f.minimum;
    if (f.exclusiveMinimum) {
      // In draft 2020-12 exclusiveMinimum is a number that stands in place of minimum, not a flag
      // beside it.
      t.erase("minimum");
      t["exclusiveMinimum"] = f.minimum;
    }
    t["maximum"] = f.maximum;
    if (f.type == FieldType::Integer) {
      t["minimum"] = static_cast<long long>(f.minimum);
      t["maximum"] = static_cast<long long>(f.maximum);
    }
  };
  std::vector<Json> kinds;
  // These two are told by name because their type alone does not describe what they take: a line
  // count, for smear also a string such as "8:5" (lines and tolerance), or an array mixing those
  // forms.
  if (std::strcmp(f.name, "smear") == 0 || std::strcmp(f.name, "knock_out") == 0) {
    Json one = Json::array();
    Json lines{{"type", "integer"}};
    number(lines);
    one.push_back(lines);
    if (std::strcmp(f.name, "smear") == 0)
      one.push_back(Json{{"type", "string"}, {"pattern", "^[0-9]+(:[0-9]+)?$"}});
    Json list{{"type", "array"}, {"items", {{"anyOf", one}}}};
    for (const Json &k : one)
      kinds.push_back(k);
    kinds.push_back(list);
  } else {
    switch (f.type) {
    case FieldType::Boolean:
      kinds.push_back({{"type", "boolean"}});
      break;
    case FieldType::Integer: {
      Json t{{"type", "integer"}};
      number(t);
      // An Integer row with a pattern takes a string of that form as well as the number.
      kinds.push_back(t);
      if (f.pattern)
        kinds.push_back({{"type", "string"}, {"pattern", f.pattern}});
      break;
    }
    case FieldType::Number: {
      Json t{{"type", "number"}};
      number(t);
      kinds.push_back(t);
      break;
    }
    case FieldType::String:
      // Words and a pattern can both be given and are then alternatives. The plain string, with
      // its least length from minimum, is offered only when there is neither, since it would let
      // through what they exclude.
      if (f.words)
        kinds.push_back({{"enum", Words(f)}});
      if (f.pattern)
        kinds.push_back({{"type", "string"}, {"pattern", f.pattern}});
      if (!f.words && !f.pattern) {
        Json t{{"type", "string"}};
        if (f.minimum > 0)
          t["minLength"] = static_cast<long long>(f.minimum);
        kinds.push_back(t);
      }
      break;
    case FieldType::StringList:
      // A single string may stand for a list of one.
      kinds.push_back({{"type", "string"}});
      kinds.push_back({{"type", "array"}, {"items", {{"type", "string"}}}, {"maxItems", f.repeat}});
      break;
    case FieldType::Object:
      kinds.push_back(f.schema ? f.schema() : Json{{"type", "object"}});
      break;
    case FieldType::EffectList: {
      // Calls SchemaOf again for the rows of one effect, so their help and limits come from the
      // table too.
      Json properties = Json::object();
      for (const Field &e : EffectFields()) {
        Json p = SchemaOf(e);
        properties[e.name] = p;
      }
      kinds.push_back({{"type", "array"},
                       {"items",
                        {{"type", "object"},
                         {"required", {"kind", "lines"}},
                         {"additionalProperties", false},
                         {"properties", properties}}}});
      break;
    }
    }
  }
  // Null is one more form: a nullable number becomes an "anyOf" of the number and null.
  if (f.nullable)
    kinds.push_back({{"type", "null"}});
  if (kinds.size() == 1)
    s.update(kinds[0]);
  else
    s["anyOf"] = kinds;
  // Forms get no default, as they have no value of their own in a spec. An effect list without
  // effects is written as [] whether DefaultOf gives null or an empty array.
  const Json d = DefaultOf(f);
  if (f.scope == FieldScope::Spec && !(f.type == FieldType::EffectList && d.empty()))
    s["default"] = d;
  else if (f.scope == FieldScope::Spec)
    s["default"] = Json::array();
  return s;
}

} // namespace

bool TakeJsonFields(const Json &object, SpecState &state, std::string &path, std::string &reason) {
  if (!object.is_object()) {
    path.clear();
    reason = Tr("not a JSON object ({\"line\": [...], \"output\": ...})");
    return false;
  }
  // A pattern stands for all the effects of the object, wherever it is.
  std::vector<std::pair<std::string, const Json *>> items;
  // Pointers to the object's own values, so nothing is copied; they hold as long as the object,
  // which is not changed here.
  for (const auto &[key, value] : object.items())
    items.emplace_back(key, &value);
  // The partition is stable, so the other fields are still taken in the order they were written.
  // In {"smear": 4, "pattern": 2} the pattern is taken first and is there when smear needs it.
  std::stable_partition(items.begin(), items.end(), [](const auto &item) { return item.first == "pattern"; });
  for (const auto &[key, value] : items) {
    // A record may say which version of the spec it is a part of.
    if (key == "version") {
      // Compared as a double, so that a huge unsigned number stays huge and does not wrap into the
      // range. A good version is then passed over, because it sets nothing in the spec.
      if (!value->is_number_integer() || value->get<double>() < 1 ||
          value->get<double>() > kSealSpecVersion) {
        path = key;
        reason = Format(Tr("%s is not a version this zolvo reads (%d)"), ShownValue(*value, false).c_str(),
                        kSealSpecVersion);
        return false;
      }
      continue;
    }
    const Field *field = FindField(key);
    path = key;
    if (!field) {
      path = QuoteForMessage(key);
      reason = Tr("not a field of a seal spec (docs/seal.schema.json lists them)");
      return false;
    }
    // A null leaves the field as the state already has it. Only a Boolean that is not nullable
    // hands its null on to TakeField.
    if (value->is_null() && (field->nullable || field->type != FieldType::Boolean))
      continue;
    // The problem's place is added to the key, as "line" and "[2]" make "line[2]". Fields before
    // the failing one have already been stored, so a caller that wants all or nothing must pass a
    // copy, as ReadSpecDocument does.
    FieldProblem problem;
    if (!TakeField(*field, state, *value, problem)) {
      path += problem.at;
      reason = problem.reason;
      return false;
    }
  }
  path.clear();
  return true;
}

bool ReadSpecDocument(std::span<const uint8_t> bytes, const std::string &name, SpecState &state,
                      std::string &error) {
  size_t line = 0, column = 0;
  // Comes first because it bounds the work of the scans and the parse below. A document of exactly
  // 1 MiB is still accepted.
  if (bytes.size() > kSealSpecLimit) {
    error = Format(Tr("%s: over the limit of %zu MiB for a seal spec"), name.c_str(), kSealSpecLimit >> 20);
    return false;
  }
  // Looked for before the parse so that the message can name the byte itself. All bytes before it
  // are well-formed, so PlaceOf counts whole characters.
  if (const size_t bad = FirstBadUtf8(bytes); bad != std::string::npos) {
    PlaceOf(bytes, bad, line, column);
    error = Format(Tr("%s:%zu:%zu: not UTF-8 text (the byte 0x%02X); a seal spec is JSON in UTF-8"),
                   name.c_str(), line, column, bytes[bad]);
    return false;
  }
  const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  if (JsonNestsDeeperThan(text)) {
    error = Format(Tr("%s: nested more than %d levels deep; a seal spec nests a few"), name.c_str(),
                   kMaxJsonDepth);
    return false;
  }
  // Keys given twice: JSON leaves them to the reader, which would take
  // the last; a spec names each field once.
  std::vector<std::vector<std::string>> keys;
  std::string twice;
  // Keeps a stack with one list of keys for each open object, so a key is compared only with its
  // neighbours: {"a": {"x": 1}, "b": {"x": 2}} passes, {"a": 1, "a": 2} sets twice to "a". Only
  // the first repeat is remembered, and returning true keeps the parsed value in the document.
  const Json::parser_callback_t notice = [&](int, Json::parse_event_t event, Json &parsed) {
    if (event == Json::parse_event_t::object_start) {
      keys.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      if (!keys.empty())
        keys.pop_back();
    } else if (event == Json::parse_event_t::key && !keys.empty()) {
      const std::string key = parsed.get<std::string>();
      if (std::find(keys.back().begin(), keys.back().end(), key) != keys.back().end()) {
        if (twice.empty())
          twice = key;
      } else {
        keys.back().push_back(key);
      }
    }
    return true;
  };
  Json document;
  try {
    document = Json::parse(bytes.begin(), bytes.end(), notice);
  } catch (const Json::parse_error &e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5:
    // syntax error while parsing value - invalid literal; last read: 'x'"
    std::string what = e.what();
    // Cuts the library's message down to its reason. The example above loses the part up to
    // "column 5: ", then "; last read" and what follows, then the part up to " - ", which leaves
    // "invalid literal". A cut whose mark is not found is left out.
    if (const size_t colon = what.find(": "); colon != std::string::npos)
      what.erase(0, colon + 2);
    if (const size_t last = what.find("; last read"); last != std::string::npos)
      what.erase(last);
    if (const size_t dash = what.find(" - "); dash != std::string::npos)
      what.erase(0, dash + 3);
    // The exception counts bytes from 1 and PlaceOf from 0; a byte of 0 is kept at the start of
    // the text rather than wrapping round.
    PlaceOf(bytes, e.byte > 0 ? e.byte - 1 : 0, line, column);
    // The reason stands without the quotes of a value.
    const std::string shown = ShownValue(what);
    error = Format(Tr("%s:%zu:%zu: not JSON: %s"), name.c_str(), line, column,
                   shown.substr(1, shown.find_last_of('\'') - 1).c_str());
    return false;
  } catch (const Json::exception &e) {
    error = Format(Tr("%s: not JSON: %s"), name.c_str(), e.what());
    return false;
  }
  if (!document.is_object()) {
    error = Format(Tr("%s: a seal spec is a JSON object ({\"version\": %d, ...})"), name.c_str(),
                   kSealSpecVersion);
    return false;
  }
  // A repeat at any depth stops the read, before a value is taken.
  if (!twice.empty()) {
    error = Format(Tr("%s: %s: given twice; name each field once"), name.c_str(),
                   ShownValue(Json(twice), false).c_str());
    return false;
  }
  if (!document.contains("version")) {
    error = Format(Tr("%s: no \"version\"; a seal spec begins {\"version\": %d, ...}"), name.c_str(),
                   kSealSpecVersion);
    return false;
  }
  const Json &version = document["version"];
  // A version written 1.0 is a floating-point number to the parser and is refused here, as is an
  // integer too large for 64 bits.
  if (!version.is_number_integer()) {
    error = Format(Tr("%s: version: must be a whole number, not %s"), name.c_str(),
                   ShownValue(version, false).c_str());
    return false;
  }
  // The parser stores numbers without a minus sign as unsigned. Read as long long, one above the
  // signed range would turn negative and not count as too new, so the two kinds are compared
  // apart.
  const bool tooNew = version.is_number_unsigned() ? version.get<unsigned long long>() > kSealSpecVersion
                                                   : version.get<long long>() > kSealSpecVersion;
  if (tooNew) {
    error = Format(Tr("%s: version: %s is newer than this zolvo reads (%d); a newer zolvo reads it"),
                   name.c_str(), ShownValue(version, false).c_str(), kSealSpecVersion);
    return false;
  }
  if (version.get<double>() < 1) {
    error = Format(Tr("%s: version: %s is not a version; the first is 1"), name.c_str(),
                   ShownValue(version, false).c_str());
    return false;
  }
  // The copied state would still point to the caller's spec, so it is given a local one. That one
  // is moved into place only after the last check. Values here are JSON and not text, and a list
  // in the file replaces the list the spec held.
  SpecState reading = state;
  reading.textual = false;
  reading.replaceLists = true;
  SealSpec spec = *state.spec;
  reading.spec = &spec;
  std::string path, reason;
  if (!TakeJsonFields(document, reading, path, reason)) {
    error = Format("%s: %s: %s", name.c_str(), path.c_str(), reason.c_str());
    return false;
  }
  // Still set after the last field when no effect took the pattern. The flag was copied with the
  // state, so a pattern already waiting there counts too.
  if (reading.patternPending) {
    error = Format(Tr("%s: pattern: no smear or knock_out follows it (give each effect its pattern in "
                      "\"effects\")"),
                   name.c_str());
    return false;
  }
  *state.spec = std::move(spec);
  state.pattern = reading.pattern;
  return true;
}

// The version is not a row of the table and is put in by hand, first because ordered_json keeps
// the order of insertion. Forms are left out: their get has no value to give.
Json SpecJson(const SealSpec &spec) {
  Json out;
  out["version"] = kSealSpecVersion;
  for (const Field &f : SealFields())
    if (f.scope == FieldScope::Spec)
      out[f.name] = f.get(spec);
  return out;
}

std::string SpecText(const SealSpec &spec) { return SpecJson(spec).dump(2) + "\n"; }

namespace {

// A word as a POSIX shell reads it back: as it is when it holds only
// letters, digits and marks the shell leaves alone, otherwise in single
// quotes.
std::string ShellWord(const std::string &word) {
  // An empty word must be quoted or it would vanish from the command line. The cast is needed
  // because isalnum is undefined for negative values, which bytes above 0x7F are where char is
  // signed.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_./:,+=@%-", c);
  });
  if (plain)
    return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, stands escaped, and
  // opens it again: it's becomes 'it'\''s'.
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Prefers the short name. The row must have a short name or an option; CommandLineOf passes over
// rows without an option before it calls this.
std::string OptionWords(const Field &f) {
  std::string words = f.shortName ? std::string("-") + f.shortName : std::string("--") + f.option;
  return words;
}

} // namespace

std::string CommandLineOf(const SealSpec &spec) {
  std::string line = "zolvo";
  const SealSpec fresh;
  for (const Field &f : SealFields()) {
    if (f.scope != FieldScope::Spec)
      continue;
    const Json value = f.get(spec);
    // The output is written even at its default, so the command names the file it makes.
    if (value == f.get(fresh) && std::strcmp(f.name, "output") != 0)
      continue;
    if (f.type == FieldType::EffectList) {
      // A --pattern holds for the effects after it, so it is written only where the pattern
      // changes. Runs with patterns 2, 2 and 5, when the default is another, give --pattern 2, two
      // effects, --pattern 5 and the third.
      uint8_t pattern = EffectRun{}.pattern;
      for (const EffectRun &run : spec.effects) {
        if (run.pattern != pattern) {
          line += Format(" --pattern %d", run.pattern);
          pattern = run.pattern;
        }
        // The tolerance is left out when it is the default of 3: 8 lines give --smear 8, with a
        // tolerance of 5 they give --smear 8:5.
        if (run.kind == EffectKind::Smear)
          line += run.tolerance == kDefaultSmearTolerance
                      ? Format(" --smear %d", run.lineCount)
                      : Format(" --smear %d:%d", run.lineCount, run.tolerance);
        else
          line += Format(" --knock-out %d", run.lineCount);
      }
      continue;
    }
    if (!f.option || value.is_null())
      continue;
    // A switch takes no argument, so only true can be written.
    if (f.type == FieldType::Boolean) {
      if (value.get<bool>())
        line += " " + OptionWords(f);
      continue;
    }
    // A list repeats its option for each item: "A B" and "C" give the option with 'A B' and again
    // with C. Strings are taken raw, because dump would put JSON quotes round them; other values
    // are written as JSON.
    const Json items = value.is_array() ? value : Json::array({value});
    for (const Json &item : items)
      line +=
          " " + OptionWords(f) + " " + ShellWord(item.is_string() ? item.get<std::string>() : item.dump());
  }
  return line;
}

std::string SealSchemaText() {
  Json schema;
  schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
  schema["title"] = "zolvo seal spec";
  schema["description"] =
      "Everything one seal needs besides the files it names. Made by zolvo --print-spec, read by zolvo "
      "--spec; a batch record holds any of its fields. Generated from zolvo's table of fields.";
  schema["type"] = "object";
  schema["required"] = {"version"};
  // Matches TakeJsonFields, which refuses a key it has no row for.
  schema["additionalProperties"] = false;
  Json properties;
  properties["version"] = {{"description", "The spec format: 1."},
                           {"type", "integer"},
                           {"minimum", 1},
                           {"maximum", kSealSpecVersion}};
  // Forms are included, unlike in SpecJson, because a document may use them even though they are
  // never written.
  for (const Field &f : SealFields())
    properties[f.name] = SchemaOf(f);
  schema["properties"] = properties;
  return schema.dump(2) + "\n";
}

std::string FieldTableText() {
  // Makes one row for both tables below. What a field lacks is written as null, while the limits,
  // the least length and the repeat appear only for the types that use them.
  const auto row = [](const Field &f) {
    Json r;
    r["name"] = f.name;
    r["option"] = f.option ? Json(std::string("--") + f.option) : Json();
    r["short"] = f.shortName ? Json(std::string("-") + f.shortName) : Json();
    r["argument"] = f.argument ? Json(f.argument) : Json();
    r["group"] = GroupName(f.group);
    r["scope"] = f.scope == FieldScope::Spec ? "spec" : "form";
    r["type"] = f.type == FieldType::StringList   ? "strings"
                : f.type == FieldType::EffectList ? "effects"
                                                  : TypeName(f.type);
    if (f.type == FieldType::Object && f.schema)
      r["schema"] = f.schema();
    if (f.type == FieldType::Integer || f.type == FieldType::Number) {
      // The limits stay doubles here, so an integer's limit of 1 is written 1.0.
      r["minimum"] = f.minimum;
      r["maximum"] = f.maximum;
      r["exclusive_minimum"] = f.exclusiveMinimum;
    }
    if (f.type == FieldType::String)
      r["min_length"] = static_cast<long long>(f.minimum);
    if (f.type == FieldType::StringList)
      r["repeat"] = f.repeat;
    r["nullable"] = f.nullable;
    r["words"] = f.words ? Words(f) : Json();
    r["pattern"] = f.pattern ? Json(f.pattern) : Json();
    r["default"] = DefaultOf(f);
    r["help"] = f.help ? Json(FieldHelp(f)) : Json();
    return r;
  };
  Json table;
  table["version"] = kSealSpecVersion;
  table["fields"] = Json::array();
  for (const Field &f : SealFields())
    table["fields"].push_back(row(f));
  table["effect_fields"] = Json::array();
  for (const Field &f : EffectFields())
    table["effect_fields"].push_back(row(f));
  table["patterns"] = Json::array();
  for (const char *name : PatternNames())
    table["patterns"].push_back(name);
  return table.dump(2) + "\n";
}

} // namespace zolvo
