// libFuzzer target for the batch's record readers: an input whose first
// byte is even is one JSON Lines record, any other a CSV file whose first
// record is the header. Every record is turned into a seal's options the
// way a batch does; a record that reads must name its output.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/batch.h"

namespace {

void Check(bool holds) {
  if (!holds)
    std::abort();
}

void Options(const zolvo::RecordFields &fields, long number) {
  zolvo::ModernOptions base;
  base.seed = 7;
  zolvo::ModernOptions out;
  std::string error;
  if (zolvo::RecordOptions(base, fields, number, out, error)) {
    Check(!out.output.empty() && out.output != "-");
    Check(out.seed.has_value());
  } else {
    Check(!error.empty());
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    Options(zolvo::FieldsOfJsonRecord(text), 1);
    return 0;
  }
  size_t at = 0;
  const std::function<int()> next = [&]() {
    return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1;
  };
  zolvo::CsvReader reader;
  std::vector<std::string> header, cells;
  long line = 0, number = 0;
  std::string error;
  bool first = true;
  while (zolvo::ReadCsvRecord(reader, next, cells, line, error)) {
    Check(line >= 1 && line <= reader.line);
    if (first) {
      header = cells;
      first = false;
      continue;
    }
    zolvo::RecordFields fields;
    if (error.empty())
      fields = zolvo::FieldsOfCsvRecord(header, cells);
    else
      fields.error = error;
    Options(fields, ++number);
  }
  return 0;
}
