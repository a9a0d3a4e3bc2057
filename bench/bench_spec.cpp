// One seal from its options and from its seal spec, side by side: the
// examples of the README's quick start, each parsed from its command line
// and made, and read from the spec --print-spec writes for it and made.
// Both make the seal through RenderSeal(const SealSpec &, ...); what
// differs is reading the options or the JSON document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/modern_options.h"
#include "cli/modern_run.h"
#include "spec/spec_json.h"

namespace zolvo {
namespace {

// The README's quick-start seals (the text file as the examples' seal.txt).
const std::vector<std::vector<std::string>> kExamples = {
    {"--line", "ACME TRADING LIMITED * LONDON *", "--line", "COMPANY No 01234567", "--centre-line", "FOR",
     "--centre-line", "DOCUMENTS", "--diameter", "40", "-o", "acme.png"},
    {"--line", "ACME TRADING LIMITED * LONDON *", "--pattern", "2", "--knock-out", "1500", "--pattern", "9",
     "--smear", "200:3", "--seed", "42", "-o", "worn.png"},
    {"--line", "ACME TRADING LIMITED * LONDON *", "--centre-line", "No 42", "-o", "s.png", "--json-out",
     "s.json"},
    {"--line", "ACME TRADING LIMITED * LONDON *", "--centre-line", "No 42", "--diameter", "40", "-o",
     "s.svg"},
};

ParseResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "zolvo");
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseModernCommandLine(static_cast<int>(args.size()), argv.data());
}

ModernEnvironment Environment() {
  static const std::string dir = [] {
    char name[] = "/tmp/zolvo-bench-XXXXXX";
    return std::string(mkdtemp(name));
  }();
  if (chdir(dir.c_str()) != 0)
    std::abort();
  ModernEnvironment env;
  env.dataDir = ZOLVO_DATA_DIR;
  env.localeCharset = "UTF-8";
  env.flushEachFile = false;
  return env;
}

void FromOptions(benchmark::State &state) {
  const ModernEnvironment env = Environment();
  const std::vector<std::string> &args = kExamples[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    const ParseResult parsed = Parse(args);
    if (!parsed.ok || RunSingleSeal(parsed.options, env) != 0)
      state.SkipWithError("the example failed");
  }
}

void FromSpec(benchmark::State &state) {
  const ModernEnvironment env = Environment();
  const std::string text = SpecText(Parse(kExamples[static_cast<size_t>(state.range(0))]).options);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  for (auto _ : state) {
    ModernOptions options;
    SpecState reading;
    reading.spec = &options;
    std::string error;
    if (!ReadSpecDocument(bytes, "spec.json", reading, error) || RunSingleSeal(options, env) != 0)
      state.SkipWithError("the example failed");
  }
}

BENCHMARK(FromOptions)->DenseRange(0, static_cast<int>(kExamples.size()) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(FromSpec)->DenseRange(0, static_cast<int>(kExamples.size()) - 1)->Unit(benchmark::kMillisecond);

// The reading alone, without the seal: the options, the spec.
void ReadOptions(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Parse(kExamples[1]));
}
void ReadSpec(benchmark::State &state) {
  const std::string text = SpecText(Parse(kExamples[1]).options);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  for (auto _ : state) {
    ModernOptions options;
    SpecState reading;
    reading.spec = &options;
    std::string error;
    benchmark::DoNotOptimize(ReadSpecDocument(bytes, "spec.json", reading, error));
  }
}
BENCHMARK(ReadOptions);
BENCHMARK(ReadSpec);

} // namespace
} // namespace zolvo
