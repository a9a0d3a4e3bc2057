// Seals in bulk: one seal for every record of a JSON Lines or CSV file,
// composed by several threads at once in one process, the fonts opened once
// and shared.
//
// A record is a part of a seal spec: any field of the table (spec/fields.h),
// named as in a spec ("line", "ccw_line", "font", "double_frame", "smear",
// "knock_out", "pattern", "seed", "output", "json_out", "effects", ...; "_"
// or "-" between words) with the spec's types, and the options of the
// command line come before them. Records are read as
// they are needed, so memory does not grow with the file; what a record says
// (its errors, its warnings) comes out in the order of the records, each
// with its line number, and so do the lines of --labels.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/modern_run.h"

namespace zolvo {

// The most bytes a record may hold (a line of JSON Lines, a CSV record);
// a longer one is a bad record, read to its end but kept no further.
inline constexpr size_t kMaxRecordBytes = size_t{1} << 20;

// A record as the fields it gives: a JSON object, its values typed as a
// spec's (JSON Lines) or text to be read as options are (CSV).
struct RecordFields {
  Json object = Json::object();
  bool textual = false;
  std::string error; // why the record cannot be read ("" when it can)
};

// A line of JSON Lines as fields: a partial seal spec, every field of
// docs/seal.schema.json with its type.
RecordFields FieldsOfJsonRecord(const std::string &line);

// A CSV record under its header as fields: a column names a field, NAME.N
// (and the older lineN, ccwN, centreN) the Nth of a repeated field; an
// empty cell gives nothing, a switch takes true/false, yes/no or 1/0, the
// other cells are read as the field's option reads its argument, and
// "effects" holds JSON.
RecordFields FieldsOfCsvRecord(const std::vector<std::string> &header, const std::vector<std::string> &cells);

// True with the reason when a CSV header names a column that is no field.
bool CsvHeaderProblem(const std::vector<std::string> &header, std::string &reason);

// The options of record `number` (from 1): the command line's, then the
// record's fields. A record without a seed of its own takes the command
// line's seed plus its number (when the command line gives one). The
// record's pattern, wherever it stands, is that of all its effects. False with
// error set when a field is unknown, has a wrong value, or the record names
// no output.
bool RecordOptions(const ModernOptions &base, const RecordFields &record, long number, ModernOptions &out,
                   std::string &error);

// Splits CSV text (RFC 4180: commas, fields in double quotes with "" for a
// quote and line ends inside them, CR LF or LF between records) one record
// at a time: next() gives the next byte or -1. False at the end. line is
// the line the record starts on. A UTF-8 byte order mark in front of the
// first record is skipped.
struct CsvReader {
  long line = 1;
  bool ended = false;
  bool started = false;
  std::string ahead; // bytes read while looking for the byte order mark
};
bool ReadCsvRecord(CsvReader &reader, const std::function<int()> &next, std::vector<std::string> &cells,
                   long &line, std::string &error);

// Runs the whole batch the options name; the exit code (65 when any record
// failed).
int RunBatch(const ModernOptions &options, const ModernEnvironment &env);

} // namespace zolvo
