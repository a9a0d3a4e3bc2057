// Designed seals from the command line: each preset makes its PNG, SVG and
// PDF and comes back the same through --print-spec and --spec; bad design
// fields are one line with the field and exit 65; lines along the top and
// the bottom lie apart; realism and the classic effects on designed seals,
// in data sets and single runs.
#include <gtest/gtest.h>

#include "support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using zolvo::test::Outcome;
using zolvo::test::ReadBytes;
using zolvo::test::TempDir;
using zolvo::test::ZolvoRun;

const char *const kPresets[] = {"classic", "ru-company", "cn-company", "cn-invoice",
                                "jp-name", "notary",     "date-stamp", "eu-rect"};

TEST(DesignCli, PresetsAreListedOneALineNameFirst) {
  TempDir dir;
  const Outcome r = ZolvoRun(dir, "--list-presets");
  ASSERT_EQ(r.code, 0) << r.err;
  size_t lines = 0;
  for (const char *name : kPresets) {
    EXPECT_NE(("\n" + r.out).find(std::string("\n") + name + " "), std::string::npos) << name;
    ++lines;
  }
  EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), lines);
  EXPECT_EQ(r.out.rfind("classic ", 0), 0u);
}

TEST(DesignCli, EachPresetComesBackThroughItsSpecAndMakesEveryFormat) {
  TempDir dir;
  for (const char *name : kPresets) {
    SCOPED_TRACE(name);
    const std::string n = name;
    const Outcome made = ZolvoRun(dir, "--preset " + n + " -o " + n + ".png");
    if (made.code != 0 && made.err.find("cannot read the font") != std::string::npos)
      continue; // its CJK font is not installed here
    ASSERT_EQ(made.code, 0) << made.err;
    ASSERT_EQ(ZolvoRun(dir, "--preset " + n + " --print-spec > " + n + ".json").code, 0);
    ASSERT_EQ(ZolvoRun(dir, "--spec " + n + ".json -o " + n + "-again.png").code, 0);
    EXPECT_EQ(ReadBytes(dir.path / (n + ".png")), ReadBytes(dir.path / (n + "-again.png")));
    if (n == "classic")
      continue;
    for (const char *suffix : {".svg", ".pdf", ".bmp"}) {
      const Outcome r = ZolvoRun(dir, "--preset " + n + " -o " + n + suffix);
      EXPECT_EQ(r.code, 0) << suffix << ": " << r.err;
    }
    const std::vector<uint8_t> pdf = ReadBytes(dir.path / (n + ".pdf"));
    ASSERT_GT(pdf.size(), 5u);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
  }
  // Options after the preset change its fields: its lines are replaced.
  ASSERT_EQ(ZolvoRun(dir, "--preset notary --line 'NOTARY' --print-spec > n.json").code, 0);
  const auto spec = nlohmann::json::parse(ReadBytes(dir.path / "n.json"));
  EXPECT_EQ(spec["line"], nlohmann::json::array({"NOTARY"}));
}

TEST(DesignCli, BadDesignFieldsAreNamedWithExit65) {
  TempDir dir;
  const struct {
    std::string options, message;
    int code;
  } cases[] = {
      {R"(--design '{"top": [{"span": 400}]}' --line ACME)", "design.top[0].span: 400 is not within", 64},
      {R"(--design '{"borders": [{"style": "wavy"}]}')", "design.borders[0].style: must be", 64},
      {"--shape hexagon", "--shape", 64},
      {"--shape circle --polygon-points 7", "7 is not an even number", 64},
      {R"(--design '{"top": [{"size": 0.001}]}' --line ACME)", "the letter size 0.001 mm is below one pixel",
       65},
      {"--shape circle --line 'A NAME FAR TOO LONG FOR THE TOP OF ANY ROUND SEAL OF FORTY MILLIMETRES ACROSS "
       "IT'",
       "line 1 is too long for its span of 250°", 65},
      {"--shape circle --dpi 20", "pixels is not within 64..16384 pixels a side", 65},
      {"--preset nothing", "no such preset", 64},
      {"--shape circle --picture notapicture.txt", "not a BMP or PNG picture", 65},
      {R"(--shape ellipse --design '{"frame": "classic"}')", "frame: the classic frame is round", 65},
      {R"(--design '{"borders": [{"ink": "blurple"}]}')",
       "design.borders[0].ink: must be a colour: a CSS name, #RGB, #RRGGBB or #RRGGBBAA", 64},
      {R"(--design '{"top": [{"weight": 9}]}' --line ACME)", "design.top[0].weight: 9 is not within -5..5",
       64},
      {R"(--design '{"top": [{"size": 3, "size_px": 40}]}' --line ACME)",
       "design.top[0].size_px: give the size in millimetres (size) or in pixels (size_px), not both", 64},
      {"--shape circle --pixels 20", "--pixels: '20' is not a whole number from 64 to 16384", 64},
      {R"(--design '{"pixels": 30}')", "30 x 30 pixels is not within 64..16384", 65},
      {R"(--design '{"top": [{"size_px": 0.5}]}' --line ACME)", "is below one pixel", 65},
      {"--shape circle --picture missing.png", "cannot read the picture", 66},
      {R"(--design '{"centre": [{"kind": "picture"}]}')", "centre item 1: no picture for it", 65},
      {R"(--design '{"centre": [{"kind": "emblem", "size": 0}]}')", "design.centre[0].size: 0 is not within",
       64},
      {"--shape circle --realism-set rotaton=5", "no realism parameter is named rotaton", 64},
      {"--shape circle --paper /etc/passwd", "the paper cannot be used", 65},
      {"--shape circle --print-text missing.txt", "cannot read the printed text", 66},
      {"--shape circle --print-text notapicture.txt --print-font notapicture.txt",
       "the printed text's font cannot be used", 65},
  };
  {
    FILE *f = std::fopen((dir.path / "notapicture.txt").c_str(), "w");
    std::fputs("plain text, no picture\n", f);
    std::fclose(f);
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome r = ZolvoRun(dir, c.options + " -o bad.png");
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "bad.png"));
  }
  // The same too long line fits in smaller letters with --fit shrink.
  EXPECT_EQ(ZolvoRun(dir,
                     "--shape circle --fit shrink --line 'A NAME FAR TOO LONG FOR THE TOP OF ANY ROUND SEAL "
                     "OF FORTY MILLIMETRES ACROSS IT' -o ok.png")
                .code,
            0);
}

TEST(DesignCli, SizesInPixelsGiveThoseOfTheImageAndItsLetters) {
  TempDir dir;
  const struct {
    std::string options;
    int width, height;
  } cases[] = {
      {"--shape circle --pixels 500", 500, 500},
      {"--preset cn-invoice --pixels 802 --dpi 100", 802, 602},
      {"--preset eu-rect --pixels 1162", 1162, 482},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome r = ZolvoRun(dir, c.options + R"( --design '{"top": [{"size_px": 40}]}' --line ACME )" +
                                        "-o s.png --json-out s.json");
    if (r.code != 0 && r.err.find("cannot read the font") != std::string::npos)
      continue; // its CJK font is not installed here
    ASSERT_EQ(r.code, 0) << r.err;
    const auto truth = nlohmann::json::parse(ReadBytes(dir.path / "s.json"));
    EXPECT_EQ(truth["image"]["width"], c.width);
    EXPECT_EQ(truth["image"]["height"], c.height);
    // The capitals 40 pixels high: a glyph's cell from its base to its top
    // (or to its ink, where that overshoots).
    const auto &quad = truth["lines"][0]["glyphs"][0]["quad"];
    EXPECT_NEAR(std::hypot(quad[3][0].get<double>() - quad[0][0].get<double>(),
                           quad[3][1].get<double>() - quad[0][1].get<double>()),
                40.2, 0.25);
  }
}

TEST(DesignCli, TopAndBottomLinesLieApartInTheGroundTruth) {
  TempDir dir;
  const Outcome r = ZolvoRun(dir, "--shape circle --line 'ACME TRADING LIMITED' --ccw-line LONDON -o s.png "
                                  "--json-out s.json --labels l.txt --polygon-points 16");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto truth = nlohmann::json::parse(ReadBytes(dir.path / "s.json"));
  ASSERT_EQ(truth["lines"].size(), 2u);
  EXPECT_EQ(truth["spec"]["line"], nlohmann::json::array({"ACME TRADING LIMITED"}));
  EXPECT_EQ(truth["lines"][0]["transcription"], "ACME TRADING LIMITED");
  EXPECT_EQ(truth["lines"][1]["place"], "bottom");
  for (const auto &line : truth["lines"])
    EXPECT_EQ(line["polygon"].size(), 16u);
  // The top line's polygon lies above the middle, the bottom one's below.
  for (const auto &p : truth["lines"][0]["polygon"])
    EXPECT_LT(p[1].get<double>(), truth["image"]["height"].get<double>() * 0.75);
  for (const auto &p : truth["lines"][1]["polygon"])
    EXPECT_GT(p[1].get<double>(), truth["image"]["height"].get<double>() * 0.6);
  const std::vector<uint8_t> labels = ReadBytes(dir.path / "l.txt");
  EXPECT_EQ(std::string(labels.begin(), labels.begin() + 6), "s.png\t");
}

} // namespace

#include <png.h>

namespace {

// Grey levels of a PNG file (0 black .. 255 white), or empty.
std::vector<uint8_t> GreyOfPng(const std::vector<uint8_t> &file, int &width, int &height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
    return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return grey;
}

// Grey levels of a binary PGM file.
std::vector<uint8_t> GreyOfPgm(const std::vector<uint8_t> &file, int &width, int &height) {
  std::string head(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
  int maxval = 0, used = 0;
  if (std::sscanf(head.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &used) != 3 || maxval != 255)
    return {};
  return {file.begin() + used + 1, file.end()};
}

// At 4096 pixels the PNG has grey edges, and the SVG rasterised by
// rsvg-convert and the PDF by pdftoppm differ from it only along edges.
TEST(DesignCli, VectorsDifferFromThePixelsOnlyAtEdges) {
  TempDir dir;
  const std::string seal =
      "--shape circle --line 'ACME TRADING LIMITED' --ccw-line LONDON --centre-line 'FOR "
      "DOCUMENTS' --ink '#000000' --background white --dpi 2600 -o ";
  for (const char *suffix : {".png", ".svg", ".pdf"})
    ASSERT_EQ(ZolvoRun(dir, seal + "s" + suffix).code, 0) << suffix;
  int w = 0, h = 0;
  const std::vector<uint8_t> png = GreyOfPng(ReadBytes(dir.path / "s.png"), w, h);
  ASSERT_FALSE(png.empty());
  EXPECT_GT(w, 4090);
  const auto grey = std::count_if(png.begin(), png.end(), [](uint8_t v) { return v > 0 && v < 255; });
  EXPECT_GT(grey, w * 20) << "no smooth edges";
  const std::string size = std::to_string(w);
  ASSERT_EQ(std::system(("cd '" + dir.path.string() + "' && rsvg-convert -b white -w " + size + " -h " +
                         size + " s.svg -o svg.png && pdftoppm -r 2600 -gray -singlefile s.pdf pdf")
                            .c_str()),
            0);
  int sw = 0, sh = 0, pw = 0, ph = 0;
  const std::vector<uint8_t> svg = GreyOfPng(ReadBytes(dir.path / "svg.png"), sw, sh);
  const std::vector<uint8_t> pdf = GreyOfPgm(ReadBytes(dir.path / "pdf.pgm"), pw, ph);
  ASSERT_EQ(sw, w);
  ASSERT_EQ(pw, w);
  ASSERT_EQ(ph, h);
  // An edge pixel: one whose 3 x 3 neighbourhood in the PNG holds grey or
  // both ink and paper.
  const auto edge = [&](int x, int y) {
    int lo = 255, hi = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
        const int v = png[static_cast<size_t>(yy) * w + xx];
        lo = std::min(lo, v), hi = std::max(hi, v);
      }
    return hi - lo > 32;
  };
  for (const auto &[name, other] : {std::pair{"svg", &svg}, std::pair{"pdf", &pdf}}) {
    long off = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (std::abs(png[i] - (*other)[i]) > 64 && !edge(x, y))
          ++off;
      }
    EXPECT_EQ(off, 0) << name << ": pixels away from the edges that differ";
  }
}

} // namespace

namespace {

nlohmann::json JsonFile(const std::filesystem::path &path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return nlohmann::json::parse(bytes.begin(), bytes.end());
}

// The regions of a PaddleOCR detection line ("image TAB [...]").
nlohmann::json LabelRegions(const std::string &line) {
  return nlohmann::json::parse(line.substr(line.find('\t') + 1));
}

} // namespace

// Realism and the classic effects on designed seals: a data set from a
// preset and a corpus, the same twice, its labels naming its images and
// the corpus's names; one seal as a JPEG whose ground truth is placed on
// its page; a heavy knock-out's lines marked ###.
TEST(DesignCli, RealismAndEffectsOnDesignedSeals) {
  TempDir dir;
  {
    std::FILE *f = std::fopen((dir.path / "names.txt").c_str(), "w");
    std::fputs("ACME TRADING LIMITED\nГОРНЫЕ РЕСУРСЫ\nNORTHWIND SUPPLIES\n", f);
    std::fclose(f);
  }
  const std::string run =
      "--preset ru-company --corpus names.txt --realism medium --seed 1 --count 3 --quiet";
  for (const char *ds : {"a", "b"})
    ASSERT_EQ(ZolvoRun(dir, run + " --dataset " + std::string(ds)).code, 0);
  const std::vector<uint8_t> labels = ReadBytes(dir.path / "a" / "det_train.txt");
  EXPECT_EQ(labels, ReadBytes(dir.path / "b" / "det_train.txt"));
  std::string text(labels.begin(), labels.end());
  size_t seals = 0, named = 0;
  for (size_t start = 0; start < text.size(); start = text.find('\n', start) + 1) {
    const std::string line = text.substr(start, text.find('\n', start) - start);
    const std::string image = line.substr(0, line.find('\t'));
    EXPECT_EQ(ReadBytes(dir.path / "a" / image), ReadBytes(dir.path / "b" / image)) << image;
    ++seals;
    for (const auto &region : LabelRegions(line))
      for (const char *name : {"ACME TRADING LIMITED", "ГОРНЫЕ РЕСУРСЫ", "NORTHWIND SUPPLIES"})
        named += region["transcription"] == name;
  }
  EXPECT_EQ(seals, 3u);
  EXPECT_EQ(named, 3u);

  // One seal turned and tilted, as a JPEG: the ground truth is on its page.
  const Outcome one =
      ZolvoRun(dir, "--preset ru-company --realism light --rotate 30 --realism-set tilt_x=15 --seed 4 "
                    "-o one.jpg --json-out one.json --labels one.txt");
  ASSERT_EQ(one.code, 0) << one.err;
  const std::vector<uint8_t> jpeg = ReadBytes(dir.path / "one.jpg");
  ASSERT_GT(jpeg.size(), 3u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  const nlohmann::json truth = JsonFile(dir.path / "one.json");
  const double width = truth["image"]["width"], height = truth["image"]["height"];
  EXPECT_EQ(truth["realism"]["values"]["rotation"], 30);
  EXPECT_EQ(truth["realism"]["values"]["tilt_x"], 15);
  ASSERT_FALSE(truth["lines"].empty());
  for (const auto &line : truth["lines"]) {
    EXPECT_TRUE(line["legible"].get<bool>());
    EXPECT_GT(line["ink_survival"].get<double>(), 0.9);
    for (const auto &glyph : line["glyphs"])
      for (const auto &p : glyph["quad"]) {
        EXPECT_GT(p[0].get<double>(), 0);
        EXPECT_LT(p[0].get<double>(), width);
        EXPECT_GT(p[1].get<double>(), 0);
        EXPECT_LT(p[1].get<double>(), height);
      }
  }

  // Three impressions on a page of printed text: each one's lines in the
  // label line, and in the ground truth.
  const Outcome page = ZolvoRun(dir, "--preset ru-company --seals 3 --print-text names.txt --realism light "
                                     "--seed 6 -o page.png --labels page.txt --json-out page.json");
  ASSERT_EQ(page.code, 0) << page.err;
  const std::vector<uint8_t> pageLine = ReadBytes(dir.path / "page.txt");
  const size_t lines = truth["lines"].size();
  EXPECT_EQ(LabelRegions(std::string(pageLine.begin(), pageLine.end())).size(), 3 * lines);
  EXPECT_EQ(JsonFile(dir.path / "page.json")["realism"]["other_seals"].size(), 2u);

  // Worn away: every line is ###, or left out with --illegible drop.
  for (const char *illegible : {"mark", "drop"}) {
    SCOPED_TRACE(illegible);
    std::remove((dir.path / "worn.txt").c_str());
    const Outcome worn = ZolvoRun(dir, std::string("--preset ru-company --knock-out 20000 --realism light "
                                                   "--seed 2 -o worn.png --labels worn.txt --illegible ") +
                                           illegible);
    ASSERT_EQ(worn.code, 0) << worn.err;
    const std::vector<uint8_t> line = ReadBytes(dir.path / "worn.txt");
    const nlohmann::json regions = LabelRegions(std::string(line.begin(), line.end()));
    if (std::string(illegible) == "drop") {
      EXPECT_TRUE(regions.empty());
    } else {
      ASSERT_FALSE(regions.empty());
      for (const auto &region : regions)
        EXPECT_EQ(region["transcription"], "###");
    }
  }
}

namespace {

// The ground truth of every preset, and of seals with every centre item,
// effects and realism, is valid by docs/design-ground-truth.schema.json.
TEST(DesignCli, TheGroundTruthIsValidByItsSchema) {
  TempDir dir;
  std::vector<std::string> runs;
  for (const char *name : kPresets)
    if (std::string(name) != "classic")
      runs.push_back(std::string("--preset ") + name);
  runs.push_back(
      R"(--preset ru-company --fit shrink --picture logo.bmp --design '{"centre": [{"kind": "emblem", "size": 6}, )"
      R"({"kind": "picture", "size": 2}, {"kind": "star", "size": 2}, {"kind": "text", "size": 2}]}')");
  runs.push_back("--preset date-stamp --polygon-points 16 --knock-out 20 --seed 7");
  runs.push_back("--preset notary --realism medium --seed 3");
  {
    // A picture: an 8-bit BMP of 8 x 8 pixels, a dark square in a light one.
    std::vector<uint8_t> bmp(54 + 1024 + 64, 0);
    bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 0x36, bmp[11] = 0x04, bmp[14] = 40, bmp[18] = 8, bmp[22] = 8;
    bmp[26] = 1, bmp[28] = 8;
    for (int i = 0; i < 256; ++i)
      bmp[54 + 4 * i] = bmp[55 + 4 * i] = bmp[56 + 4 * i] = static_cast<uint8_t>(i);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        bmp[1078 + 8 * y + x] = x >= 2 && x < 6 && y >= 2 && y < 6 ? 0 : 255;
    FILE *f = std::fopen((dir.path / "logo.bmp").c_str(), "wb");
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
  }
  int made = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i]);
    const std::string json = "truth" + std::to_string(i) + ".json";
    const Outcome r = ZolvoRun(dir, runs[i] + " -o s" + std::to_string(i) + ".png --json-out " + json);
    if (r.code != 0 && r.err.find("cannot read the font") != std::string::npos)
      continue; // its CJK font is not installed here
    ASSERT_EQ(r.code, 0) << r.err;
    ++made;
  }
  const auto truth =
      nlohmann::json::parse(ReadBytes(dir.path / ("truth" + std::to_string(runs.size() - 3) + ".json")));
  ASSERT_EQ(truth["items"].size(), 3u);
  EXPECT_EQ(truth["items"][0]["kind"], "emblem");
  EXPECT_EQ(truth["items"][1]["kind"], "picture");
  EXPECT_EQ(truth["items"][2]["kind"], "star");
  const zolvo::test::ShellResult result = zolvo::test::Shell(
      "python3 -c '"
      "import json, sys, glob, jsonschema\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "v = jsonschema.validators.validator_for(schema)(schema)\n"
      "for f in sorted(glob.glob(sys.argv[2] + \"/truth*.json\")):\n"
      "    v.validate(json.load(open(f)))\n"
      "print(\"valid\")' " +
      (std::filesystem::path(ZOLVO_SOURCE_DIR) / "docs" / "design-ground-truth.schema.json").string() + " " +
      dir.path.string() + " 2>&1");
  EXPECT_EQ(result.code, 0) << result.out;
  EXPECT_EQ(result.out, "valid\n");
  EXPECT_GE(made, 7);
}

} // namespace

namespace {

// The classic glyph font on a designed seal: its glyphs traced, other
// letters than the bundled font's, a file of another size no font.
TEST(DesignCli, TheClassicGlyphFontIsTracedForADesignedSeal) {
  TempDir dir;
  const std::string font = std::string(ZOLVO_DATA_DIR) + "/script";
  const std::string seal = "--shape circle --line 'ОБЩЕСТВО С ОГРАНИЧЕННОЙ' --ccw-line МОСКВА ";
  ASSERT_EQ(ZolvoRun(dir, seal + "--font '" + font + "' -o classic.png").code, 0);
  ASSERT_EQ(ZolvoRun(dir, seal + "-o bundled.png").code, 0);
  EXPECT_NE(ReadBytes(dir.path / "classic.png"), ReadBytes(dir.path / "bundled.png"));
  {
    FILE *f = std::fopen((dir.path / "short").c_str(), "wb");
    std::fputs("not a font at all", f);
    std::fclose(f);
  }
  const Outcome r = ZolvoRun(dir, seal + "--font short -o bad.png");
  EXPECT_EQ(r.code, 65) << r.err;
  EXPECT_NE(r.err.find("not a font a designed seal can use"), std::string::npos) << r.err;
}

} // namespace

namespace {

// RGBA pixels of a PNG file, or empty.
std::vector<uint8_t> RgbaOfPng(const std::vector<uint8_t> &file, int &width, int &height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgba;
}

// A realistic impression of a seal in two inks, a red ring and star with
// blue letters: the ink within each glyph's placed box is blue, within
// the star's red; the same seed makes the same bytes; parts all in one ink
// of their own make the seal --ink in that colour makes.
TEST(DesignCli, ARealisticSealKeepsEachPartsInk) {
  TempDir dir;
  const std::string seal = "--shape circle --line 'ACME TRADING COMPANY' --ink '#1E3C96' --realism light "
                           "--seed 3 --design '{\"borders\": [{\"width\": 1.0, \"ink\": \"#C81E1E\"}], "
                           "\"centre\": [{\"kind\": \"star\", \"size\": 12, \"ink\": \"#C81E1E\"}]}' ";
  ASSERT_EQ(ZolvoRun(dir, seal + "-o two.png --json-out two.json").code, 0);
  ASSERT_EQ(ZolvoRun(dir, seal + "-o again.png").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "two.png"), ReadBytes(dir.path / "again.png"));
  int width = 0, height = 0;
  const std::vector<uint8_t> rgba = RgbaOfPng(ReadBytes(dir.path / "two.png"), width, height);
  ASSERT_FALSE(rgba.empty());
  const nlohmann::json truth = JsonFile(dir.path / "two.json");
  // Of the inked pixels (darker than the paper) in a box, the ones bluer
  // than red and the ones redder than blue.
  struct Tally {
    long blue = 0, red = 0;
  };
  const auto tally = [&](double x0, double y0, double x1, double y1) {
    Tally t;
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height, static_cast<int>(y1)); ++y)
      for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width, static_cast<int>(x1)); ++x) {
        const uint8_t *p = &rgba[4 * (static_cast<size_t>(y) * width + x)];
        if (p[0] + p[1] + p[2] > 3 * 170)
          continue;
        t.blue += p[2] > p[0] + 40;
        t.red += p[0] > p[2] + 40;
      }
    return t;
  };
  Tally letters;
  ASSERT_FALSE(truth["lines"].empty());
  for (const auto &line : truth["lines"])
    for (const auto &glyph : line["glyphs"]) {
      double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
      for (const auto &p : glyph["quad"]) {
        x0 = std::min(x0, p[0].get<double>()), x1 = std::max(x1, p[0].get<double>());
        y0 = std::min(y0, p[1].get<double>()), y1 = std::max(y1, p[1].get<double>());
      }
      // The middle of the glyph's box (its corners may reach the ring).
      const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 4, ry = (y1 - y0) / 4;
      const Tally t = tally(cx - rx, cy - ry, cx + rx, cy + ry);
      letters.blue += t.blue, letters.red += t.red;
    }
  EXPECT_GT(letters.blue, 2000);
  EXPECT_LT(letters.red, letters.blue / 20);
  ASSERT_EQ(truth["items"].size(), 1u);
  const auto &box = truth["items"][0]["box"];
  const Tally star = tally(box[0][0], box[0][1], box[1][0], box[1][1]);
  EXPECT_GT(star.red, 1000);
  EXPECT_LT(star.blue, star.red / 20);

  // Every part in the one ink of its own: as that ink given for the seal.
  const std::string red = "--shape circle --line 'ACME TRADING COMPANY' --realism light --seed 3 ";
  ASSERT_EQ(ZolvoRun(dir, red + "--ink '#C81E1E' --design '{\"borders\": [{\"width\": 1.0}], \"top\": [{}]}' "
                                "-o plain.png")
                .code,
            0);
  ASSERT_EQ(ZolvoRun(dir, red + "--design '{\"borders\": [{\"width\": 1.0, \"ink\": \"#C81E1E\"}], "
                                "\"top\": [{\"ink\": \"#C81E1E\"}]}' -o own.png")
                .code,
            0);
  EXPECT_EQ(ReadBytes(dir.path / "plain.png"), ReadBytes(dir.path / "own.png"));
}

} // namespace
