// The seal spec: every field of the table given in a batch record makes the
// image its option makes; specs that cannot be read are told in one line
// with their place and exit 65, nothing written; the reader and the writer
// agree with each other and with the defaults.
#include <gtest/gtest.h>

#include "support.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "spec/fields.h"
#include "spec/spec_json.h"

namespace {

namespace fs = std::filesystem;
using zolvo::test::Files;
using zolvo::test::Outcome;
using zolvo::test::ReadBytes;
using zolvo::test::TempDir;
using zolvo::test::ZolvoRun;

// Defined ahead of kSamples because that table joins this path into its strings, and objects in
// one file are initialised in the order they stand. The font has to be installed at this path on
// the machine that runs the tests.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

// A field given as options and as a record's members; both name the same
// outputs.
struct Sample {
  // Looked up against the names in SealFields(), so it has to match the field's name exactly,
  // underscores included.
  const char *field;
  // Arguments as a shell reads them, so values with spaces, braces or '#' stand in quotes.
  std::string options;
  // Members without the outer braces, which the test adds. It may run over two lines here, since
  // the test turns line breaks into spaces before it writes the record.
  std::string record;
};

// All samples run in one directory, so each needs an output name of its own; a shared one would
// overwrite an earlier image and hide a difference. A sample that draws at random needs a seed, or
// its two images could not be compared. The records vary the JSON on purpose: a lone string or an
// array for a list, 100 or "300:2" for a smear, a number or "0x2A" for a seed.
const Sample kSamples[] = {
    {"input", "-i t.txt -o input.png", R"("input": "t.txt", "output": "input.png")"},
    {"encoding", "-i t866.txt --encoding cp866 -o enc.png",
     R"("input": "t866.txt", "encoding": "CP866", "output": "enc.png")"},
    {"line", "--line A --line B -o line.png", R"("line": ["A", "B"], "output": "line.png")"},
    {"ccw_line", "--line A --ccw-line C -o ccw.png",
     R"("line": "A", "ccw_line": ["C"], "output": "ccw.png")"},
    {"centre_line", "--centre-line X --centre-line Y -o cl.png",
     R"("centre_line": ["X", "Y"], "output": "cl.png")"},
    {"center_line", "--center-line X -o cl2.png", R"("center_line": "X", "output": "cl2.png")"},
    {"translit", "--line Café --translit -o tr.png",
     R"("line": "Café", "translit": true, "output": "tr.png")"},
    {"font", "--font " + kDejaVu + " --line Ωμέγα -o font.png",
     R"("font": ")" + kDejaVu + R"(", "line": "Ωμέγα", "output": "font.png")"},
    {"font_index", "--font " + kDejaVu + " --font-index 0 --line A -o fi.png",
     R"("font": ")" + kDejaVu + R"(", "font_index": 0, "line": "A", "output": "fi.png")"},
    {"allow_missing", "--font " + kDejaVu + " --allow-missing --line 中A -o am.png",
     R"("font": ")" + kDejaVu + R"(", "allow_missing": true, "line": "中A", "output": "am.png")"},
    {"centre", "--centre none --line A -o cn.png", R"("centre": "none", "line": "A", "output": "cn.png")"},
    {"center", "--center none -o cn2.png", R"("center": "none", "output": "cn2.png")"},
    {"picture", "--picture p8.bmp -o picture.png", R"("picture": "p8.bmp", "output": "picture.png")"},
    {"threshold", "--picture p.png --threshold 250 -o th.png",
     R"("picture": "p.png", "threshold": 250, "output": "th.png")"},
    {"invert", "--picture p.png --threshold 100 --invert -o inv.png",
     R"("picture": "p.png", "threshold": 100, "invert": true, "output": "inv.png")"},
    {"double_frame", "--double-frame -o df.png", R"("double_frame": true, "output": "df.png")"},
    {"glyph_star", "--line 'A * B' --glyph-star -o gs.png",
     R"("line": "A * B", "glyph_star": true, "output": "gs.png")"},
    {"effects", "--pattern 3 --smear 300:2 --knock-out 200 --seed 5 -o eff.png",
     R"("effects": [{"kind": "smear", "lines": 300, "tolerance": 2, "pattern": 3},
                    {"kind": "knock_out", "lines": 200, "pattern": 3}], "seed": 5, "output": "eff.png")"},
    {"smear", "--smear 300:2 --smear 100 --seed 6 -o sm.png",
     R"("smear": ["300:2", 100], "seed": 6, "output": "sm.png")"},
    {"knock_out", "--knock-out 900 --seed 7 -o ko.png", R"("knock_out": 900, "seed": 7, "output": "ko.png")"},
    {"pattern", "--pattern 2 --knock-out 900 --seed 8 -o pa.png",
     R"("knock_out": 900, "pattern": 2, "seed": 8, "output": "pa.png")"},
    {"seed", "--knock-out 900 --seed 0x2A -o seed.png",
     R"("knock_out": 900, "seed": "0x2A", "output": "seed.png")"},
    {"output", "-o out.bmp", R"("output": "out.bmp")"},
    {"background", "--background '#102030' -o bg.png", R"("background": "#102030", "output": "bg.png")"},
    {"ink", "--ink '#C00000' -o ink.png", R"("ink": "#C00000", "output": "ink.png")"},
    {"dpi", "--dpi 300 -o dpi.png", R"("dpi": 300, "output": "dpi.png")"},
    {"diameter", "--diameter 40.5 -o dia.png", R"("diameter": 40.5, "output": "dia.png")"},
    {"json_out", "--line A -o j.png --json-out j.json",
     R"("line": "A", "output": "j.png", "json_out": "j.json")"},
    {"labels", "--line A -o lab.png --labels l.txt",
     R"("line": "A", "output": "lab.png", "labels": "l.txt")"},
    {"svg_effects", "-o e.svg --knock-out 100 --seed 3 --svg-effects raster",
     R"("output": "e.svg", "knock_out": 100, "seed": 3, "svg_effects": "raster")"},
    {"realism", "--line A --realism light --seed 3 -o rl.png",
     R"("line": "A", "realism": "light", "seed": 3, "output": "rl.png")"},
    {"ink_strength", "--ink-strength 0.4 --seed 3 -o is.png",
     R"("ink_strength": 0.4, "seed": 3, "output": "is.png")"},
    {"placement_strength", "--placement-strength 1 --seed 3 -o ps.png",
     R"("placement_strength": 1, "seed": 3, "output": "ps.png")"},
    {"paper_strength", "--paper-strength 0.5 --seed 3 -o pp.png",
     R"("paper_strength": 0.5, "seed": 3, "output": "pp.png")"},
    {"capture_strength", "--capture-strength 0.3 --seed 3 -o cs.jpg",
     R"("capture_strength": 0.3, "seed": 3, "output": "cs.jpg")"},
    {"realism_set", "--realism-set rotation=-20..+20 --realism-set ink_ghost=0.3 --seed 3 -o rs.png",
     R"("realism_set": ["rotation=-20..+20", "ink_ghost=0.3"], "seed": 3, "output": "rs.png")"},
    {"rotate", "--rotate 33.5 --seed 3 -o ro.png", R"("rotate": 33.5, "seed": 3, "output": "ro.png")"},
    {"paper", "--paper p.png --realism light --seed 3 -o pa2.jpg",
     R"("paper": "p.png", "realism": "light", "seed": 3, "output": "pa2.jpg")"},
    {"page_width", "--page-width 900 --seed 3 -o pw.png",
     R"("page_width": 900, "seed": 3, "output": "pw.png")"},
    {"page_height", "--page-height 1000 --seed 3 -o ph.png",
     R"("page_height": 1000, "seed": 3, "output": "ph.png")"},
    {"print_text", "--line A --print-text t.txt --seed 3 -o print1.png",
     R"("line": "A", "print_text": "t.txt", "seed": 3, "output": "print1.png")"},
    {"print_font", "--line A --print-text t.txt --print-font " + kDejaVu + " --seed 3 -o print2.png",
     R"("line": "A", "print_text": "t.txt", "print_font": ")" + kDejaVu +
         R"(", "seed": 3, "output": "print2.png")"},
    {"print_size", "--line A --print-text t.txt --print-size 30 --seed 3 -o print3.png",
     R"("line": "A", "print_text": "t.txt", "print_size": 30, "seed": 3, "output": "print3.png")"},
    {"seals", "--line A --seals 3 --seed 3 -o seals1.png",
     R"("line": "A", "seals": 3, "seed": 3, "output": "seals1.png")"},
    {"overlap", "--line A --seals 2 --overlap --seed 3 -o seals2.png",
     R"("line": "A", "seals": 2, "overlap": true, "seed": 3, "output": "seals2.png")"},
    {"illegible_below", "--line A --realism heavy --illegible-below 0.9 --seed 3 -o ib.png --labels ib.txt",
     R"("line": "A", "realism": "heavy", "illegible_below": 0.9, "seed": 3, "output": "ib.png", "labels": "ib.txt")"},
    {"illegible",
     "--line A --knock-out 60000 --seed 3 --realism light --illegible drop -o il.png --labels il.txt",
     R"("line": "A", "knock_out": 60000, "seed": 3, "realism": "light", "illegible": "drop", "output": "il.png",
        "labels": "il.txt")"},
    {"jpeg_quality", "--jpeg-quality 40 -o jq.jpg", R"("jpeg_quality": 40, "output": "jq.jpg")"},
    {"dataset", "--line A --dataset d1 --seed 4 -o d1.png",
     R"("line": "A", "dataset": "d1", "seed": 4, "output": "d1.png")"},
    {"format", "--line A --dataset d2 --format coco --format paddleocr-rec --seed 4 -o d2.png",
     R"("line": "A", "dataset": "d2", "format": ["coco", "paddleocr-rec"], "seed": 4, "output": "d2.png")"},
    {"dataset_image", "--line A --realism light --dataset d7 --dataset-image png --seed 4 -o d7.png",
     R"("line": "A", "realism": "light", "dataset": "d7", "dataset_image": "png", "seed": 4, "output": "d7.png")"},
    {"count", "--line A --dataset d3 --count 3 --seed 4 -o d3.png",
     R"("line": "A", "dataset": "d3", "count": 3, "seed": 4, "output": "d3.png")"},
    {"split", "--line A --dataset d4 --count 4 --split 0.5 --seed 4 -o d4.png",
     R"("line": "A", "dataset": "d4", "count": 4, "split": 0.5, "seed": 4, "output": "d4.png")"},
    {"corpus",
     "--line '{corpus} * {city}' --ccw-line 'No {digits:6}' --dataset d6 --corpus t.txt --count 3 --seed 4 "
     "-o d6.png",
     R"("line": "{corpus} * {city}", "ccw_line": "No {digits:6}", "dataset": "d6", "corpus": "t.txt", "count": 3,
        "seed": 4, "output": "d6.png")"},
    {"append", "--line A --dataset d5 --append --seed 4 -o d5.png",
     R"("line": "A", "dataset": "d5", "append": true, "seed": 4, "output": "d5.png")"},
    {"png_compression", "--realism light --seed 3 --png-compression fast -o pc.png",
     R"("realism": "light", "seed": 3, "png_compression": "fast", "output": "pc.png")"},
    {"design", R"(--design '{"shape": "ellipse", "width": 40, "height": 30}' --line ACME -o dz.png)",
     R"("design": {"shape": "ellipse", "width": 40, "height": 30}, "line": "ACME", "output": "dz.png")"},
    {"shape", "--shape rectangle --centre-line ACME -o sh.png",
     R"("shape": "rectangle", "centre_line": "ACME", "output": "sh.png")"},
    {"fit",
     "--shape circle --fit shrink --line 'A NAME FAR TOO LONG FOR THE TOP OF ANY ROUND SEAL OF FORTY MM' -o "
     "fit.png",
     R"("shape": "circle", "fit": "shrink", "line": "A NAME FAR TOO LONG FOR THE TOP OF ANY ROUND SEAL OF FORTY MM", "output": "fit.png")"},
    {"polygon_points", "--shape circle --line ACME --polygon-points 8 -o ppt.png --json-out ppt.json",
     R"("shape": "circle", "line": "ACME", "polygon_points": 8, "output": "ppt.png", "json_out": "ppt.json")"},
    {"pixels", "--shape circle --line ACME --pixels 300 -o px.png",
     R"("shape": "circle", "line": "ACME", "pixels": 300, "output": "px.png")"},
};

// The files a sample reads, the same in every directory.
void WriteInputs(const TempDir &dir, const std::vector<uint8_t> &png) {
  // Read by three kinds of sample: as the seal's input, as the printed text and as the corpus.
  dir.Write("t.txt", "1\nFROM A FILE\n");
  // The bytes are CP866 with CRLF line ends and are not valid UTF-8, so the sample depends on its
  // encoding being honoured.
  dir.Write("t866.txt", "1\r\n\x8F\x90\x88\x8C\x85\x90\r\n"); // ПРИМЕР
  // The values run 0, 1, 2 along diagonals: the pixel at x = 1, y = 1 gets 2, the one at x = 2, y
  // = 1 gets 0.
  dir.Write("p8.bmp",
            zolvo::test::Bmp8(40, 30, [](int x, int y) { return static_cast<uint8_t>((x + y) % 3); }));
  // The PNG is handed in, not made here, so that both directories hold the same bytes.
  dir.Write("p.png", std::string(png.begin(), png.end()));
}

// Runs every sample twice, once as a process of its own with options and once as a line of a
// single batch, in two directories that start with the same inputs. Then the lists of files and
// the bytes of each file are compared. As the batch makes all its images in one run, a setting
// that leaked from one record into the next would show up here as well.
TEST(SealSpec, EveryFieldInARecordMakesWhatItsOptionMakes) {
  // Several samples name this font, so a machine without it stops here with a plain reason instead
  // of a row of failed runs.
  ASSERT_TRUE(fs::exists(kDejaVu));
  // Keyed by field name to find gaps: a field added to SealFields() fails the loop below until
  // kSamples has an entry for it. The samples themselves are run from the array, in its order.
  std::map<std::string, const Sample *> samples;
  for (const Sample &s : kSamples)
    samples[s.field] = &s;
  for (const zolvo::Field &f : zolvo::SealFields())
    EXPECT_TRUE(samples.count(f.name)) << f.name << ": a field without a sample here";

  // A seal drawn by the program itself serves as the PNG input, for the threshold and invert
  // samples as a picture and for the paper sample as the paper. It is made in a directory of its
  // own so that it is no part of the comparison.
  TempDir picture;
  ASSERT_EQ(ZolvoRun(picture, "--line PICTURE --centre none -o p.png").code, 0);
  const std::vector<uint8_t> png = ReadBytes(picture.path / "p.png");
  // Both runs use the same relative file names, so a name written into an output, such as a
  // label's, is the same on both sides.
  TempDir byOptions, byRecords;
  WriteInputs(byOptions, png);
  WriteInputs(byRecords, png);
  std::string records;
  for (const Sample &s : kSamples) {
    const Outcome r = ZolvoRun(byOptions, s.options);
    // An expectation and not an assertion, so one failing sample does not hide the others.
    EXPECT_EQ(r.code, 0) << s.field << ": " << r.err;
    std::string record = "{" + s.record + "}";
    // A JSON Lines file holds one record per line, while some raw strings in the table, such as
    // that of "effects", contain a line break. In those strings the break lies between members,
    // where JSON takes a space just as well.
    std::replace(record.begin(), record.end(), '\n', ' ');
    records += record + "\n";
  }
  byRecords.Write("r.jsonl", records);
  const Outcome batch = ZolvoRun(byRecords, "--batch r.jsonl --quiet");
  EXPECT_EQ(batch.code, 0) << batch.err;
  std::vector<std::string> made = Files(byRecords);
  // The record file is the one input that the options' directory lacks, so it is taken out before
  // the lists are compared. It was written above, so the search finds it.
  made.erase(std::find(made.begin(), made.end(), "r.jsonl"));
  EXPECT_EQ(made, Files(byOptions));
  for (const std::string &name : Files(byOptions)) {
    // Plain files are compared here and done with; what remains is a directory, as the data set
    // samples make.
    if (!fs::is_directory(byOptions.path / name)) {
      EXPECT_EQ(ReadBytes(byOptions.path / name), ReadBytes(byRecords.path / name)) << name;
      continue;
    }
    // A data set's directory: every file in it the same.
    size_t files = 0;
    for (const auto &e : fs::recursive_directory_iterator(byOptions.path / name)) {
      if (e.is_directory())
        continue;
      // The path below the options' directory, such as one beginning "d1/", names the matching
      // file in the records' directory.
      const fs::path relative = fs::relative(e.path(), byOptions.path);
      EXPECT_EQ(ReadBytes(e.path()), ReadBytes(byRecords.path / relative)) << relative;
      ++files;
    }
    // Without this an empty directory would pass, since the loop would have compared nothing.
    EXPECT_GT(files, 1u) << name;
  }
  EXPECT_EQ(zolvo::test::SvgInvalidity(byOptions.path / "e.svg"), "");

  // A CSV record names the same fields, repeated ones as NAME.N, and its
  // cells are read as the options read their arguments.
  TempDir csv;
  // line.1 and line.2 stand for two --line options in that order. The seed cell 0x2A is 2 * 16 +
  // 10 = 42, the number given to the option run below.
  csv.Write("r.csv", "line.1,line.2,knock_out,seed,output\nA,B,900,0x2A,c.png\n");
  ASSERT_EQ(ZolvoRun(csv, "--batch r.csv --quiet").code, 0);
  ASSERT_EQ(ZolvoRun(csv, "--line A --line B --knock-out 900 --seed 42 -o o.png").code, 0);
  EXPECT_EQ(ReadBytes(csv.path / "c.png"), ReadBytes(csv.path / "o.png"));
}

// Writes a spec as text, reads the text into another spec and expects the same value, then writes
// that again and expects the same text. The second half checks that each schema default agrees
// with a newly made SealSpec.
TEST(SealSpec, ASpecReadBackIsTheSpecWritten) {
  using zolvo::SealSpec;
  SealSpec spec;
  spec.clockwise = {"ONE", "TWO"};
  spec.centre = {"MIDDLE"};
  // Two effects of different kinds, so that both their order and their numbers have to survive the
  // trip.
  spec.effects = {{zolvo::EffectKind::Smear, 300, 2, 4}, {zolvo::EffectKind::KnockOut, 10, 0, 0}};
  // The largest seed a spec takes, 2^32 - 1; one held in a signed 32-bit number on the way would
  // come back changed.
  spec.seed = 4294967295u;
  spec.ink = {1, 2, 3};
  spec.background = zolvo::kWhite;
  spec.diameterMm = 38.25;
  spec.jsonOut = "x.json";
  spec.encoding = zolvo::TextEncoding::Cp866;
  spec.centreChoice = zolvo::CentreChoice::None;
  // The untouched spec is tried beside the filled one, because a field at its default must also
  // come back as it was.
  for (const SealSpec &written : {SealSpec{}, spec}) {
    const std::string text = zolvo::SpecText(written);
    SealSpec read;
    // With the default spec this asks something of the writer too: its text has to name the list
    // even at its default, or "GONE" would remain and the comparison below would fail.
    read.clockwise = {"GONE"}; // a spec's list replaces what was there
    zolvo::SpecState state;
    // The state holds a pointer and the reader fills the spec through it, so `read` has to live as
    // long as the state is in use.
    state.spec = &read;
    std::string error;
    ASSERT_TRUE(zolvo::ReadSpecDocument(
        std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()), "s.json", state, error))
        << error;
    EXPECT_TRUE(read == written) << text;
    EXPECT_EQ(zolvo::SpecText(read), text);
  }
  // Every field's default is the new spec's value, and the schema says so.
  const zolvo::Json schema = zolvo::Json::parse(zolvo::SealSchemaText());
  for (const zolvo::Field &f : zolvo::SealFields()) {
    // Fields of another scope are passed over, as the comparison needs a value for the field in
    // the JSON of a SealSpec.
    if (f.scope == zolvo::FieldScope::Spec) {
      EXPECT_EQ(schema["properties"][f.name]["default"], zolvo::SpecJson(SealSpec{})[f.name]) << f.name;
    }
  }
}

// The command line made from a spec makes that spec again, and a shell
// reads its words back as they were.
TEST(SealSpec, TheCommandLineOfASpecMakesTheSpec) {
  zolvo::SealSpec spec;
  // Characters a shell would act on: single quotes inside a word, and stars that would be expanded
  // to file names if left bare.
  spec.clockwise = {"ACME 'QUOTED' * LONDON *", "No 1"};
  // Unquoted or in double quotes, the shell would put in the home directory and run `x` as a
  // command.
  spec.counterClockwise = {"$HOME `x`"};
  // The last numbers are 2, 2 and 9: one value shared by two runs and then changed. The command
  // line has to give the third effect its own value without disturbing the first two.
  spec.effects = {{zolvo::EffectKind::KnockOut, 900, 0, 2},
                  {zolvo::EffectKind::Smear, 200, 3, 2},
                  {zolvo::EffectKind::Smear, 100, 1, 9}};
  spec.seed = 42;
  spec.ink = {0xC0, 0, 0};
  spec.background = zolvo::kWhite;
  spec.diameterMm = 40.5;
  spec.doubleFrame = true;
  spec.centreChoice = zolvo::CentreChoice::None;
  // The space would split the name into two arguments if it were not quoted.
  spec.output = "my seal.png";
  for (const zolvo::SealSpec &s : {zolvo::SealSpec{}, spec}) {
    const std::string line = zolvo::CommandLineOf(s);
    TempDir dir;
    // CommandLineOf begins with "zolvo ", six characters that are cut off because ZolvoRun starts
    // the program itself. --print-spec makes the run print the spec it understood instead of
    // drawing it, which gives the text to compare.
    const Outcome r = ZolvoRun(dir, line.substr(std::string("zolvo ").size()) + " --print-spec");
    ASSERT_EQ(r.code, 0) << line << "\n" << r.err;
    EXPECT_EQ(r.out, zolvo::SpecText(s)) << line;
  }
  // The defaults are left out, so an untouched spec comes down to its output name.
  EXPECT_EQ(zolvo::CommandLineOf(zolvo::SealSpec{}), "zolvo -o seal.png");
}

// An object field's value given as text (an option, a CSV cell) is read as
// JSON; text that is no JSON, or nests too deep, stays text for the field
// to refuse.
TEST(SealSpec, AnObjectFieldsTextIsJson) {
  // The type is the one member set; the others keep the zero values that the braces give them.
  zolvo::Field object{};
  object.type = zolvo::FieldType::Object;
  EXPECT_EQ(zolvo::ValueOfText(object, R"({"shape": "oval"})"), zolvo::Json({{"shape", "oval"}}));
  // A bare word is no JSON, so it comes back as a JSON string, which is not an object.
  EXPECT_EQ(zolvo::ValueOfText(object, "oval"), zolvo::Json("oval"));
  // A hundred arrays one inside the other are well-formed JSON, so it is the depth alone that
  // keeps this as text.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  EXPECT_EQ(zolvo::ValueOfText(object, deep.c_str()), zolvo::Json(deep));
}

// A spec that cannot be read: one line with the file, the field or the
// place, the reason; exit 65; nothing written.
TEST(SealSpec, BadSpecsAreOneLineWithTheirPlace) {
  // Longer than a message will quote: the case that uses it expects the first 60 characters and
  // then an ellipsis.
  const std::string longInk(200, 'x');
  struct Case {
    std::string spec;
    std::string message; // after "zolvo: bad.json"
  } cases[] = {
      {R"({"version": 1, "colour": "red"})",
       ": colour: not a field of a seal spec (docs/seal.schema.json lists them)"},
      {R"({"version": 1, "threshold": "x"})", ": threshold: must be a whole number, not a string"},
      {R"({"version": 1, "threshold": 300})", ": threshold: 300 is not a whole number from 0 to 255"},
      {R"({"version": 1, "diameter": 0})",
       ": diameter: 0 is not a size in millimetres (a number above 0, at most 10000)"},
      {R"({"version": 1, "line": ["1", "2", "3", "4", "5", "6"]})",
       ": line[5]: given more than 5 times; a group holds at most 5 lines"},
      {R"({"version": 1, "ccw_line": ["a", 2]})", ": ccw_line[1]: must be a string, not a number"},
      {R"({"version": 1, "effects": [{"kind": "smear", "lines": 70000}]})",
       ": effects[0].lines: 70000 is not a whole number from 0 to 65535"},
      {R"({"version": 1, "effects": [{"kind": "smear", "lines": 1}, {"kind": "blur", "lines": 1}]})",
       ": effects[1].kind: \"blur\" is not an effect; use smear or knock_out"},
      {R"({"version": 1, "effects": [{"kind": "smear", "lines": 1, "width": 3}]})",
       ": effects[0].width: not a field of an effect (kind, lines, tolerance, pattern)"},
      {R"({"version": 1, "seed": "0x1FFFFFFFF"})",
       ": seed: \"0x1FFFFFFFF\" is not a whole number from 0 to 4294967295"},
      {R"({"version": 1, "picture": ""})", ": picture: the file name is empty"},
      {R"({"version": 2})", ": version: 2 is newer than this zolvo reads (1); a newer zolvo reads it"},
      {R"({"line": ["A"]})", ": no \"version\"; a seal spec begins {\"version\": 1, ...}"},
      {R"(["version", 1])", ": a seal spec is a JSON object ({\"version\": 1, ...})"},
      {R"({"version": 1, "ink": "#000000", "ink": "#FFFFFF"})",
       ": \"ink\": given twice; name each field once"},
      {"{\"version\": 1,\n \"line\": [\"\xFF\"]}",
       ":2:12: not UTF-8 text (the byte 0xFF); a seal spec is JSON in UTF-8"},
      {"{\"version\": 1,\n \"line\": [}", ":2:11: not JSON: unexpected '}'; expected '[', '{', or a literal"},
      {R"({"version": 1, "ink": ")" + longInk + R"("})",
       ": ink: \"" + std::string(60, 'x') +
           "…\" is not a colour; use a CSS colour name (such as red), #RGB, #RRGGBB or #RRGGBBAA (AA the "
           "opacity), such as #0404D4"},
      {R"({"version": 1, "ink": "\u001b[2J"})",
       ": ink: \"\\x1b[2J\" is not a colour; use a CSS colour name (such as red), #RGB, #RRGGBB or #RRGGBBAA "
       "(AA the opacity), such as #0404D4"},
      {R"({"version": 1, "line": [")" + std::string(1 << 20, 'x') + R"("]})",
       ": over the limit of 1 MiB for a seal spec"},
      {R"({"version": 1, "\u001b[2J": 1})",
       ": \\x1b[2J: not a field of a seal spec (docs/seal.schema.json lists them)"},
  };
  // Places come in two forms. A fault in a field is told by its path with indexes from 0, so the
  // sixth line is line[5]. A fault in the text is told as line and column from 1: in ` "line": ["`
  // on the second line the bracket is column 10 and the quote column 11, so the bad byte after it
  // is at 2:12. A control character in a value or a name is shown as an escape such as \x1b and
  // not sent to the terminal.
  for (const Case &c : cases) {
    TempDir dir;
    dir.Write("bad.json", c.spec);
    // Two outputs are asked for, so that the check of the directory below would notice either of
    // them written before the spec was refused.
    const Outcome r = ZolvoRun(dir, "--spec bad.json -o out.png --json-out out.json");
    EXPECT_EQ(r.code, 65) << c.spec;
    // The whole of the error output is compared, its one line end included, so a second message or
    // a warning fails the case.
    EXPECT_EQ(r.err, "zolvo: bad.json" + c.message + "\n") << c.spec;
    EXPECT_EQ(Files(dir), std::vector<std::string>{"bad.json"}) << c.spec;
  }
  // The same faults in options are usage errors; a spec that is not there
  // cannot be read.
  TempDir dir;
  EXPECT_EQ(ZolvoRun(dir, "--threshold 300").code, 64);
  const Outcome missing = ZolvoRun(dir, "--spec none.json");
  // The exit codes tell the cases apart as sysexits does: 64 for wrong usage, 65 for bad data, 66
  // for an input that cannot be opened.
  EXPECT_EQ(missing.code, 66);
  // The last part is the system's own text for a missing file, so the comparison depends on the
  // run's messages being in English.
  EXPECT_EQ(missing.err, "zolvo: none.json: cannot read the seal spec: No such file or directory\n");
  EXPECT_TRUE(Files(dir).empty());
}

// Each pair of runs reaches the same seal by two ways, from a saved spec with options after it and
// from options alone, and compares the images byte for byte.
TEST(SealSpec, OptionsAfterASpecChangeItsFields) {
  TempDir dir;
  // The arguments after the options are the environment, the standard input and the standard
  // output of the run. The printed spec is kept as acme.json in the test's directory, where the
  // runs below read it.
  ASSERT_EQ(ZolvoRun(dir, "--line ACME --line 'No 1' --knock-out 500 --seed 4 -o acme.png --print-spec",
                     "LC_ALL=C.UTF-8", "</dev/null", ">acme.json")
                .code,
            0);
  EXPECT_FALSE(fs::exists(dir.path / "acme.png")); // --print-spec makes no image
  // The spec already names acme.png as its output; the later -o has to win, as --ink does over the
  // spec's ink.
  ASSERT_EQ(ZolvoRun(dir, "--spec acme.json --ink '#C00000' -o red.png").code, 0);
  ASSERT_EQ(
      ZolvoRun(dir, "--line ACME --line 'No 1' --knock-out 500 --seed 4 --ink '#C00000' -o red2.png").code,
      0);
  EXPECT_EQ(ReadBytes(dir.path / "red.png"), ReadBytes(dir.path / "red2.png"));
  // A list option after the spec replaces the spec's list; the next adds to it.
  ASSERT_EQ(ZolvoRun(dir, "--spec acme.json --line OTHER --line TWO --smear 50 -o other.png").code, 0);
  // What should be left of acme.json is its seed, 4, which is why this run gives it. The two lines
  // and the knock-out of 500 are replaced, the latter because --smear begins the list of effects
  // anew.
  ASSERT_EQ(ZolvoRun(dir, "--line OTHER --line TWO --smear 50 --seed 4 -o other2.png").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "other.png"), ReadBytes(dir.path / "other2.png"));
  // Standard input holds a spec too.
  ASSERT_EQ(ZolvoRun(dir, "--spec - -o stdin.png", "LC_ALL=C.UTF-8", "<acme.json").code, 0);
  // The same spec is read by name, so that the comparison covers just the way it came in, "-"
  // being standard input.
  ASSERT_EQ(ZolvoRun(dir, "--spec acme.json -o file.png").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "stdin.png"), ReadBytes(dir.path / "file.png"));
}

} // namespace

namespace {

// A field over a preset, as the options after --preset give it and as the
// JSON of a seal spec or a batch record gives it.
struct PresetSample {
  // Goes into the names of the files made for the sample (o-, s- and r- with .png, and the .json),
  // so it has to be different for each sample.
  const char *name;
  std::string options;
  // The spec file gets a version member put before these and the batch record an output after
  // them, so neither may be given here.
  std::string json; // members of an object, without the braces
};

// The samples that draw at random carry a seed, or the three images could differ by chance. The
// design sample sets just one member, to check that what it does to the preset's own design is the
// same by all three ways.
const PresetSample kPresetSamples[] = {
    {"line", "--line 'ACME TRADING'", R"("line": ["ACME TRADING"])"},
    {"ccw_line", "--ccw-line 'No 12'", R"("ccw_line": "No 12")"},
    {"centre_line", "--centre-line ACME", R"("centre_line": ["ACME"])"},
    {"ink", "--ink '#C00000'", R"("ink": "#C00000")"},
    {"knock_out", "--knock-out 900 --seed 5", R"("knock_out": 900, "seed": 5)"},
    {"realism", "--realism light --seed 2", R"("realism": "light", "seed": 2)"},
    {"design", R"(--design '{"borders": [{"width": 0.5}]}')", R"("design": {"borders": [{"width": 0.5}]})"},
};

// For every preset: each field given as an option, in a seal spec read
// after the preset and in a batch record makes the same image, or the same
// complaint where the preset has no room for the text.
TEST(SealSpec, AFieldOverAPresetIsTheSameAsOptionSpecOrRecord) {
  TempDir list;
  const Outcome presets = ZolvoRun(list, "--list-presets");
  ASSERT_EQ(presets.code, 0);
  size_t checked = 0;
  // Each line of the listing begins with a preset's name, which ends at the first space or, with
  // nothing after it, at the line's end. The step goes to the character after the next line break,
  // so the loop ends once the last line's break is passed.
  for (size_t start = 0; start < presets.out.size(); start = presets.out.find('\n', start) + 1) {
    const std::string preset = presets.out.substr(start, presets.out.find_first_of(" \n", start) - start);
    SCOPED_TRACE(preset);
    TempDir dir;
    // A preset whose font is not installed makes nothing any way.
    if (ZolvoRun(dir, "--preset " + preset + " -o plain.png").code != 0)
      continue;
    // The records are gathered for one batch in the order of kPresetSamples, and `refused` gets
    // one entry per sample, made or not. The index thus joins sample, complaint and record line
    // further down.
    std::string records;
    std::vector<std::string> refused; // the options' complaint, "" where made
    for (const PresetSample &s : kPresetSamples) {
      SCOPED_TRACE(s.name);
      const std::string name = s.name;
      const Outcome option = ZolvoRun(dir, "--preset " + preset + " " + s.options + " -o o-" + name + ".png");
      dir.Write(name + ".json", "{\"version\": 1, " + s.json + "}");
      const Outcome spec =
          ZolvoRun(dir, "--preset " + preset + " --spec " + name + ".json -o s-" + name + ".png");
      EXPECT_EQ(spec.code, option.code) << spec.err;
      // The complaints must be equal in full, so when the preset has no room for a text the
      // message is the same whether an option or a spec file gave it.
      EXPECT_EQ(spec.err, option.err);
      if (option.code == 0) {
        EXPECT_EQ(ReadBytes(dir.path / ("o-" + name + ".png")), ReadBytes(dir.path / ("s-" + name + ".png")));
      }
      // Cuts the message after its first ": ", taking off the program's name, because the batch
      // puts the record's place before the reason instead.
      refused.push_back(option.code == 0 ? "" : option.err.substr(option.err.find(": ") + 2));
      records += "{" + s.json + ", \"output\": \"r-" + name + ".png\"}\n";
    }
    dir.Write("r.jsonl", records);
    // The exit code is not checked, since some of the records may rightly be refused; the loop
    // below looks at each record by itself.
    const Outcome batch = ZolvoRun(dir, "--preset " + preset + " --batch r.jsonl --quiet");
    size_t made = 0;
    for (size_t i = 0; i < std::size(kPresetSamples); ++i) {
      const std::string name = kPresetSamples[i].name;
      if (!refused[i].empty()) {
        // Records count from 1 and the index from 0, so the complaint about the second sample is
        // looked for after "r.jsonl:2: ".
        EXPECT_NE(batch.err.find("r.jsonl:" + std::to_string(i + 1) + ": " + refused[i]), std::string::npos)
            << name << ": " << batch.err;
        continue;
      }
      // The option's image already equals the spec's, so comparing it with the record's covers all
      // three ways.
      EXPECT_EQ(ReadBytes(dir.path / ("o-" + name + ".png")), ReadBytes(dir.path / ("r-" + name + ".png")))
          << name << ": " << batch.err;
      ++made;
    }
    // Being refused alike counts as agreement above, so a preset that refused everything would
    // pass; at least four of the seven samples have to make an image.
    EXPECT_GE(made, 4u);
    ++checked;
  }
  // Presets that cannot be drawn here are skipped without a failure, so this keeps the test from
  // passing after comparing few or none.
  EXPECT_GE(checked, 6u);
}

} // namespace
