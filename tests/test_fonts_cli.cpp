// Fonts, ground truth and vector images as a user asks for them: Unicode
// lettering from outline fonts, unusable fonts refused with their reason
// and no image left behind, characters without a glyph named by place, the
// JSON beside the image valid and true to it, and the SVG drawing what the
// PNG shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using zolvo::test::Outcome;
using zolvo::test::Quote;
using zolvo::test::ReadBytes;
using zolvo::test::Shell;
using zolvo::test::TempDir;
using zolvo::test::ZolvoRun;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
const std::string kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const fs::path kSource(ZOLVO_SOURCE_DIR);

nlohmann::json ReadJson(const fs::path &p) {
  const std::vector<uint8_t> bytes = ReadBytes(p);
  return nlohmann::json::parse(bytes.begin(), bytes.end());
}

size_t NonSpace(const std::u32string &s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char32_t c) { return c != U' '; }));
}

bool Have(const std::string &path) {
  if (fs::exists(path))
    return true;
  ADD_FAILURE() << path << " is not installed (.ci/run installs fonts-dejavu-core and fonts-noto-cjk)";
  return false;
}

TEST(FontsCli, LatinGreekCyrillicAndCjkLetteringFromOutlineFonts) {
  if (!Have(kDejaVu) || !Have(kNotoCjk))
    return;
  struct Case {
    std::string font;
    std::u32string counted; // the lines' characters, for the glyph count
    std::string args;
  };
  const Case cases[] = {
      {kDejaVu, U"ACME TRADING LIMITEDLONDON", "--line 'ACME TRADING LIMITED' --line 'LONDON'"},
      {kDejaVu, U"ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑΣΦΡΑΓΙΣ", "--line 'ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ' --centre-line 'ΣΦΡΑΓΙΣ'"},
      {kDejaVu, U"ОБЩЕСТВО С ОГРАНИЧЕННОЙмосква", "--line 'ОБЩЕСТВО С ОГРАНИЧЕННОЙ' --ccw-line 'москва'"},
      {kNotoCjk, U"中华人民共和国北京市", "--line '中华人民共和国' --line '北京市'"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    const Outcome r =
        ZolvoRun(dir, "--font " + Quote(c.font) + " " + c.args + " -o seal.png --json-out seal.json");
    ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err, "");
    const nlohmann::json truth = ReadJson(dir.path / "seal.json");
    EXPECT_EQ(truth["glyphs"].size(), NonSpace(c.counted)) << c.args;
    for (const auto &g : truth["glyphs"])
      EXPECT_FALSE(g["ink_box"].is_null()) << c.args << " " << g["char"];
  }
}

TEST(FontsCli, UnusableFontsAreRefusedWithTheReasonAndNoImage) {
  const fs::path corpus = kSource / "fuzz" / "corpus" / "font";
  struct Case {
    std::string font;
    std::string index;
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {(corpus / "not-a-font.txt").string(), "0", 65, "not a usable font: it is not a font file"},
      {(corpus / "empty.bin").string(), "0", 65, "not a usable font: the file is empty\n"},
      {(corpus / "cut-half.ttf").string(), "0", 65, "not a usable font: the file ends at byte 410"},
      {(corpus / "bitmap-only.bdf").string(), "0", 65, "bitmaps only, no outlines"},
      {(corpus / "sample.ttc").string(), "2", 65, "--font-index 2: the file holds 2 faces, numbered 0 to 1"},
      {(corpus / "sample.ttf").string(), "1", 65, "--font-index 1: the file holds one face"},
      {"no-such-font.ttf", "0", 66, "cannot read the font: No such file or directory"},
      {".", "0", 66, "cannot read the font: Is a directory"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    const Outcome r =
        ZolvoRun(dir, "--font " + Quote(c.font) + " --font-index " + c.index + " --line AB -o seal.png");
    EXPECT_EQ(r.code, c.code) << c.font << ": " << r.err;
    EXPECT_NE(r.err.find("zolvo: " + c.font + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "seal.png")) << c.font;
  }
  // The sample font has "A" but not "B".
  TempDir dir;
  const std::string sample = Quote((corpus / "sample.ttf").string());
  EXPECT_EQ(ZolvoRun(dir, "--font " + sample + " --line AAA -o seal.png").code, 0);
}

TEST(FontsCli, EveryCharacterWithoutAGlyphIsNamedByItsPlace) {
  if (!Have(kDejaVu))
    return;
  TempDir dir;
  dir.Write("seal.txt", "1\nAB中\n0\n1\n文 C\n");
  const std::string args = "--font " + Quote(kDejaVu) + " -i seal.txt --line 'x本y' -o seal.png";
  const Outcome refused = ZolvoRun(dir, args);
  EXPECT_EQ(refused.code, 65);
  EXPECT_EQ(refused.err,
            "zolvo: " + kDejaVu +
                ": no glyph in DejaVu Sans Condensed Bold for '中' (U+4E2D, seal.txt:2:3), '本' "
                "(U+672C, --line 1, column 2), '文' (U+6587, seal.txt:5:1); --allow-missing draws "
                "them blank\n");
  EXPECT_FALSE(fs::exists(dir.path / "seal.png"));
  const Outcome allowed = ZolvoRun(dir, args + " --allow-missing --json-out seal.json");
  EXPECT_EQ(allowed.code, 0) << allowed.err;
  EXPECT_NE(allowed.err.find("zolvo: warning: seal.txt:2:3: '中' (U+4E2D): no glyph in DejaVu Sans Condensed "
                             "Bold, drawn blank\n"),
            std::string::npos)
      << allowed.err;
  const nlohmann::json truth = ReadJson(dir.path / "seal.json");
  int blank = 0;
  for (const auto &g : truth["glyphs"])
    if (g["drawn_as"] == "blank") {
      ++blank;
      EXPECT_TRUE(g["ink_box"].is_null());
    }
  EXPECT_EQ(blank, 3);
}

TEST(FontsCli, TheClassicFontNamedByFontDrawsTheSameBytes) {
  TempDir dir;
  const std::string script = Quote((kSource / "data" / "script").string());
  ASSERT_EQ(ZolvoRun(dir, "--line 'ПЕЧАТЬ * ТЕСТ' --centre-line 'ЦЕНТР' -o bundled.bmp").code, 0);
  ASSERT_EQ(
      ZolvoRun(dir, "--font " + script + " --line 'ПЕЧАТЬ * ТЕСТ' --centre-line 'ЦЕНТР' -o named.bmp").code,
      0);
  EXPECT_EQ(ReadBytes(dir.path / "bundled.bmp"), ReadBytes(dir.path / "named.bmp"));
  const Outcome index = ZolvoRun(dir, "--font " + script + " --font-index 1 --line A -o x.bmp");
  EXPECT_EQ(index.code, 65);
  EXPECT_NE(index.err.find("a classic glyph font has one face"), std::string::npos) << index.err;
}

TEST(FontsCli, GroundTruthAndLabelsBesideTheImage) {
  if (Shell("python3 -c 'import jsonschema' 2>/dev/null").code != 0)
    GTEST_SKIP() << "python3-jsonschema is not installed";
  TempDir dir;
  const std::string common =
      "--line 'ZOLVO * TRUTH' --ccw-line 'ONE' --double-frame --knock-out 200 --pattern 0 "
      "--smear 50:2 --seed 7 --labels labels.txt";
  ASSERT_EQ(ZolvoRun(dir, common + " -o a.png --json-out a.json").code, 0);
  ASSERT_EQ(ZolvoRun(dir, "--centre-line 'MID' --labels labels.txt -o b.png").code, 0);
  const nlohmann::json a = ReadJson(dir.path / "a.json");
  EXPECT_EQ(a["image"]["file"], "a.png");
  EXPECT_EQ(a["rings"][0]["kind"], "outer_frame");
  ASSERT_EQ(a["effects"].size(), 2u);
  EXPECT_EQ(a["effects"][0]["kind"], "knock_out");
  EXPECT_EQ(a["effects"][0]["walked"].size(), 200u);
  EXPECT_EQ(a["effects"][1]["tolerance"], 2);
  EXPECT_GT(a["ink_pixels"]["before_effects"], 0);
  EXPECT_NE(a["ink_pixels"]["before_effects"], a["ink_pixels"]["after_effects"]);
  const std::string check =
      "python3 -c 'import json, sys, jsonschema\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "jsonschema.validators.validator_for(schema)(schema).validate(json.load(open(sys.argv[2])))' " +
      Quote((kSource / "docs" / "ground-truth.schema.json").string()) + " " +
      Quote((dir.path / "a.json").string()) + " 2>&1";
  const zolvo::test::ShellResult valid = Shell(check);
  EXPECT_EQ(valid.code, 0) << valid.out;
  // One label line an image, appended.
  const std::vector<uint8_t> bytes = ReadBytes(dir.path / "labels.txt");
  const std::vector<std::string> lines = zolvo::test::Lines(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 6), "a.png\t");
  const nlohmann::json regions = nlohmann::json::parse(lines[0].substr(6));
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0]["transcription"], "ZOLVO * TRUTH");
  EXPECT_EQ(regions[1]["transcription"], "ONE");
  EXPECT_EQ(nlohmann::json::parse(lines[1].substr(6))[0]["transcription"], "MID");
}

// A label line names its image as seen from the label file's directory, as
// PaddleOCR's loaders join the two; a name the line cannot hold is refused.
TEST(FontsCli, LabelsNameTheImageFromTheLabelFilesDirectory) {
  TempDir dir;
  fs::create_directories(dir.path / "out");
  fs::create_directories(dir.path / "labels");
  fs::create_directory_symlink(dir.path / "out", dir.path / "link");
  struct Case {
    std::string from; // the directory zolvo runs in, under dir
    std::string output, labels, named;
  };
  const Case cases[] = {
      {".", "out/1.png", "out/train.txt", "1.png"},
      {".", "out/2.png", "labels/train.txt", "../out/2.png"},
      {".", (dir.path / "out" / "3.png").string(), "labels/train.txt", "../out/3.png"},
      {"out", "../4.png", "../labels/train.txt", "../4.png"},
      {".", "link/5.png", "out/train.txt", "5.png"},
      {".", "6.png", "labels/../out/train.txt", "../6.png"},
  };
  for (const Case &c : cases) {
    fs::remove(dir.path / "out" / "train.txt");
    fs::remove(dir.path / "labels" / "train.txt");
    const Outcome r = ZolvoRun(dir, "--line A -o " + Quote(c.output) + " --labels " + Quote(c.labels),
                               "cd " + Quote(c.from) + " && LC_ALL=C.UTF-8");
    ASSERT_EQ(r.code, 0) << c.output << "\n" << r.err;
    const std::vector<uint8_t> bytes = ReadBytes(dir.path / c.from / c.labels);
    const std::string line(bytes.begin(), bytes.end());
    EXPECT_EQ(line.substr(0, line.find('\t')), c.named) << c.output << " " << c.labels;
  }
  // To standard output, as seen from here.
  const Outcome out = ZolvoRun(dir, "--line A -o out/7.png --labels -");
  EXPECT_EQ(out.out.substr(0, 10), "out/7.png\t");
  // A tab or a line end in the name would break the line.
  for (const std::string name : {"a\tb.png", "a\nb.png", "a\rb.png"}) {
    const Outcome r = ZolvoRun(dir, "--line A -o " + Quote(name) + " --labels t.txt");
    EXPECT_EQ(r.code, 64) << name;
    EXPECT_NE(r.err.find("would break the line of the label file (--labels)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find_first_of("\t\r"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / name));
    EXPECT_FALSE(fs::exists(dir.path / "t.txt"));
    EXPECT_EQ(ZolvoRun(dir, "--line A -o " + Quote(name)).code, 0) << "without labels the name is fine";
  }
  // So is it in a batch record, which fails alone.
  dir.Write("b.jsonl", "{\"line\": [\"A\"], \"output\": \"out/t\\tab.png\"}\n"
                       "{\"line\": [\"B\"], \"output\": \"out/8.png\"}\n");
  const Outcome batch = ZolvoRun(dir, "--batch b.jsonl --labels out/b.txt");
  EXPECT_EQ(batch.code, 65) << batch.err;
  EXPECT_NE(batch.err.find("b.jsonl:1: out/t\\tab.png: a tab or a line end"), std::string::npos) << batch.err;
  const std::vector<uint8_t> labels = ReadBytes(dir.path / "out" / "b.txt");
  EXPECT_EQ(std::string(labels.begin(), labels.end()).substr(0, 6), "8.png\t");
}

// The share of pixels in which the SVG, rasterised at 768 x 768, and the PNG
// differ (-1 when the tools are missing).
double SvgDifference(const TempDir &dir, const std::string &svg, const std::string &png) {
  const std::string d = Quote(dir.path.string()) + "/";
  const zolvo::test::ShellResult r =
      Shell("cd " + Quote(dir.path.string()) + " && rsvg-convert -w 768 -h 768 " + svg +
            " -o r.png && convert r.png -background white -flatten -colorspace gray -threshold 50% r.pbm && "
            "convert " +
            png +
            " -background white -flatten -colorspace gray -threshold 50% p.pbm && "
            "compare -metric AE r.pbm p.pbm null: 2>&1");
  (void)d;
  if (r.code > 1)
    return -1;
  return std::stod(r.out) / (768.0 * 768.0);
}

TEST(FontsCli, TheSvgDrawsWhatThePngShows) {
  if (Shell("command -v rsvg-convert >/dev/null && command -v compare >/dev/null").code != 0)
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) or ImageMagick is not installed";
  if (!Have(kDejaVu))
    return;
  const std::string font = "--font " + Quote(kDejaVu);
  const std::string seals[] = {
      font + " --line 'ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ * ΣΦΡΑΓΙΣ' --line 'ΑΘΗΝΑ' --ccw-line 'ΕΝΑ' --centre-line 'ΜΕΣΗ'",
      "--line 'ACME * LONDON' --double-frame", // the emblem and the classic font, traced
      font + " --line 'Ж' --picture " +
          Quote((kSource / "fuzz" / "corpus" / "picture" / "rose-palette.bmp").string()),
  };
  for (const std::string &seal : seals) {
    TempDir dir;
    ASSERT_EQ(ZolvoRun(dir, seal + " --ink '#000000' -o s.png").code, 0) << seal;
    const Outcome svg = ZolvoRun(dir, seal + " --ink '#000000' --diameter 40 -o s.svg");
    ASSERT_EQ(svg.code, 0) << seal << "\n" << svg.err;
    const std::vector<uint8_t> text = ReadBytes(dir.path / "s.svg");
    const std::string s(text.begin(), text.end());
    EXPECT_NE(s.find("<circle"), std::string::npos);
    EXPECT_NE(s.find("mm\" height="), std::string::npos) << "the print size as millimetres";
    EXPECT_EQ(zolvo::test::SvgInvalidity(dir.path / "s.svg"), "") << seal;
    const double share = SvgDifference(dir, "s.svg", "s.png");
    EXPECT_GE(share, 0) << seal;
    EXPECT_LT(share, 0.006) << seal;
    std::printf("[ svg vs png ] %.4f%% of the pixels differ: %s\n", 100 * share, seal.c_str());
  }
}

TEST(FontsCli, EffectsInAnSvgOnlyAsRaster) {
  TempDir dir;
  const std::string seal = "--line 'WORN SEAL' --knock-out 800 --smear 300:4 --seed 11 --ink '#000000'";
  const Outcome refused = ZolvoRun(dir, seal + " -o s.svg");
  EXPECT_EQ(refused.code, 64);
  EXPECT_NE(refused.err.find("--svg-effects raster"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(dir.path / "s.svg"));
  ASSERT_EQ(ZolvoRun(dir, seal + " --svg-effects raster -o s.svg").code, 0);
  EXPECT_EQ(zolvo::test::SvgInvalidity(dir.path / "s.svg"), "");
  ASSERT_EQ(ZolvoRun(dir, seal + " -o s.png").code, 0);
  if (Shell("command -v rsvg-convert >/dev/null && command -v compare >/dev/null").code != 0)
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) or ImageMagick is not installed";
  const double share = SvgDifference(dir, "s.svg", "s.png");
  EXPECT_GE(share, 0);
  EXPECT_LT(share, 0.006);
}

// The ids of the elements of an SVG, in document order, and whether each
// group holds something.
struct SvgIds {
  std::vector<std::string> ids;
  std::vector<std::string> emptyGroups;
};

SvgIds IdsOf(const std::string &svg) {
  SvgIds out;
  for (size_t at = 0; (at = svg.find(" id=\"", at)) != std::string::npos;) {
    at += 5;
    const std::string id = svg.substr(at, svg.find('"', at) - at);
    if (id.size() > 1 && id[0] == 'g' && std::isdigit(static_cast<unsigned char>(id[1])))
      continue; // an outline's definition
    out.ids.push_back(id);
    const size_t tag = svg.rfind('<', at);
    const size_t next = svg.find('<', svg.find('>', at));
    if (svg.compare(tag, 3, "<g ") == 0 && svg.compare(next, 4, "</g>") == 0)
      out.emptyGroups.push_back(id);
  }
  return out;
}

// Every SVG is SVG 1.1 (xlink:href, so that Inkscape and other SVG 1.1
// readers find its images) and holds each ring, line and the centre as a
// group a designer can select.
TEST(FontsCli, EverySvgIsSvg11WithAGroupForEachRingLineAndTheCentre) {
  if (!Have(kDejaVu))
    return;
  const std::string font = "--font " + Quote(kDejaVu);
  const std::string picture = Quote((kSource / "fuzz" / "corpus" / "picture" / "rose-palette.bmp").string());
  struct Case {
    std::string args;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"--line 'ACME * LONDON' --line 'No 1' --ccw-line 'BACK' --double-frame --background white",
       {"paper", "seal", "outer-frame", "inner-frame", "inner-ring", "centre", "line-cw-1", "line-cw-2",
        "line-ccw-1"}},
      {font + " --line 'ΑΘΗΝΑ * ΕΝΑ' --centre-line 'ΜΕΣΗ' --centre-line 'B' --diameter 40",
       {"seal", "frame", "inner-ring", "centre", "line-centre-1", "line-centre-2", "line-cw-1"}},
      {font + " --line 'Ж' --ccw-line 'Я' --picture " + picture,
       {"seal", "frame", "inner-ring", "centre", "line-cw-1", "line-ccw-1"}},
      {"--centre none --line 'WORN' --knock-out 300 --smear 100:3 --seed 5 --svg-effects raster",
       {"worn", "knocked-out", "seal", "frame", "inner-ring", "line-cw-1", "added-ink"}},
  };
  for (const Case &c : cases) {
    TempDir dir;
    const Outcome r = ZolvoRun(dir, c.args + " -o s.svg");
    ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(zolvo::test::SvgInvalidity(dir.path / "s.svg"), "") << c.args;
    const std::vector<uint8_t> bytes = ReadBytes(dir.path / "s.svg");
    const std::string svg(bytes.begin(), bytes.end());
    for (size_t at = 0; (at = svg.find("href=", at)) != std::string::npos; ++at)
      EXPECT_EQ(svg.substr(at - 6, 6), "xlink:") << c.args;
    const SvgIds ids = IdsOf(svg);
    EXPECT_EQ(ids.ids, c.ids) << c.args;
    EXPECT_EQ(ids.emptyGroups, std::vector<std::string>{}) << c.args;
  }
}

} // namespace
