// The table of the seal spec's fields: for each its name (the JSON key, the
// batch record's field and CSV column), its option, its JSON type and
// limits, whether it repeats, its help, and how it is read into and written
// from a SealSpec. Its default is the SealSpec's initial value. The spec
// reader and writer, the options and --help, the batch records, the schema
// and the page's table all come from these rows: a new field is a new row
// (and what it does).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string>

#include "spec/seal_spec.h"

namespace zolvo {

using Json = nlohmann::ordered_json;

// Object: a JSON object the row reads and writes itself, its schema from
// the row too (a part of the seal with fields of its own).
enum class FieldType { Boolean, Integer, Number, String, StringList, EffectList, Object };

// Spec: a field of the spec. Form: another way to give spec fields, as an
// option and in a record (--smear, --pattern, American spellings); it is
// not written.
enum class FieldScope { Spec, Form };

enum class OptionGroup { Spec, Text, Centre, Effects, Realism, Output, Batch, Other };

struct Field;

// One reading of fields into a spec: options one after the other, a record,
// or a spec file.
struct SpecState {
  SealSpec *spec = nullptr;
  uint8_t pattern = 9;          // the pattern the next effect takes
  bool patternPending = false;  // a pattern no effect has taken yet
  bool thresholdGiven = false;  // a threshold was given, which only a picture takes
  bool invertGiven = false;     // so was invert
  bool textual = false;         // values come as text (options, CSV): shown as 'text' in reasons
  bool replaceLists = false;    // a list's value replaces the list (a spec file) rather than adding to it
  std::set<const void *> stale; // lists a spec file filled, replaced by the next option that adds to them
};

// Where in a field's value a problem lies ("[2]", "[0].lines"), and why.
struct FieldProblem {
  std::string at;
  std::string reason;
};

struct Field {
  const char *name;     // snake_case: the spec's key, the record's field
  const char *option;   // the long option without "--"; null: none
  char shortName;       // 0: none
  const char *argument; // the option's argument in --help ("FILE"); null: a switch
  OptionGroup group;
  FieldScope scope;
  FieldType type;
  double minimum, maximum;  // Integer, Number: the limits; String: the least length (maximum unused)
  bool exclusiveMinimum;    // Number: above minimum, not at it
  int repeat;               // StringList: at most this many
  bool nullable;            // null means "not set"
  const char *const *words; // String: the words it takes (null-ended), or null
  const char *pattern;      // String: the form it takes, as a regular expression for the schema
  const char *help;         // English; translated when shown
  // Takes a JSON value into the state; false with the problem.
  bool (*set)(const Field &field, SpecState &state, const Json &value, FieldProblem &problem);
  // The spec's value, as written; null for a form.
  Json (*get)(const SealSpec &spec);
  // Object: the schema of its value (null: any object).
  Json (*schema)() = nullptr;
};

std::span<const Field> SealFields();
// The fields of one effect in "effects".
std::span<const Field> EffectFields();

// The row of a field by its name ("ccw_line"; "ccw-line" too), or null.
const Field *FindField(const std::string &name);
// The row of a long option, or null.
const Field *FindOptionField(const std::string &option);

// The default of a field: its value in a new spec.
Json DefaultOf(const Field &field);

// A value given as text (an option's argument, a CSV cell; null for a
// switch) as the JSON value the field takes.
Json ValueOfText(const Field &field, const char *text);

// Takes a field's value; on a problem returns false with it.
bool TakeField(const Field &field, SpecState &state, const Json &value, FieldProblem &problem);

// The value as a message shows it (QuoteForMessage): text in single
// quotes, JSON as written.
std::string ShownValue(const std::string &text);
std::string ShownValue(const Json &value, bool textual);

// A field's help as shown (translated), its {range}, {default} and
// {repeat} (and {FIELD.range}, {FIELD.default} of another field, an
// effect's among them) written from the table.
std::string FieldHelp(const Field &field);

// The ten patterns of the effects' lines, by number.
std::span<const char *const> PatternNames();

} // namespace zolvo
