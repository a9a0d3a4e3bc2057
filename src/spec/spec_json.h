// The seal spec as a JSON document, read and written by the field table;
// its JSON Schema and the table for the page, made from the same rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "spec/fields.h"

namespace zolvo {

// Takes the fields of a JSON object into the state (a record's fields, or
// a spec's). A record's "pattern" is that of all its effects, wherever it
// stands. False with path (the field's, such as "line[2]") and the reason.
bool TakeJsonFields(const Json &object, SpecState &state, std::string &path, std::string &reason);

// Reads a spec document (name is the file's, for the messages) into the
// state, its fields over those the state holds. False with one line of
// error: "NAME:LINE:COLUMN: reason" or "NAME: field: reason".
bool ReadSpecDocument(std::span<const uint8_t> bytes, const std::string &name, SpecState &state,
                      std::string &error);

// The spec as JSON: "version" and then every field in the table's order.
Json SpecJson(const SealSpec &spec);
// The same, pretty-printed, ending in a line end.
std::string SpecText(const SealSpec &spec);

// The command line that makes the spec's seal: "zolvo", then an option for
// every field that differs from its default, in the table's order, each
// word quoted for a POSIX shell where it needs it.
std::string CommandLineOf(const SealSpec &spec);

// The JSON Schema (draft 2020-12) of a spec document, ending in a line end.
std::string SealSchemaText();
// The table of fields as the page reads it, ending in a line end.
std::string FieldTableText();

} // namespace zolvo
