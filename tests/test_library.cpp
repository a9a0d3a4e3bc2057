// The library (libzolvo) against the program: a designed seal rendered from
// its seal document gives, format by format, the bytes `zolvo --spec` writes,
// with the same ground truth and label line; the files a document names
// come as bytes, and a missing one is told with its field.
#include <gtest/gtest.h>

#include <zolvo/zolvo.h>

#include "support.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using zolvo::test::Outcome;
using zolvo::test::ReadBytes;
using zolvo::test::TempDir;
using zolvo::test::ZolvoRun;

std::string ReadText(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Case {
  const char *options; // the seal, as the program's options
  const char *format;  // the library's name of the image format
  const char *suffix;  // the program's
};

TEST(Library, ADesignedSealIsTheProgramsFileTruthAndLabel) {
  const Case cases[] = {
      {"--preset ru-company", "png", ".png"},
      {"--preset ru-company", "svg", ".svg"},
      {"--preset eu-rect", "pdf", ".pdf"},
      {"--preset date-stamp --background '#FFFFF0'", "bmp", ".bmp"},
      {"--preset notary --knock-out 300 --seed 9", "png", ".png"},
      {"--preset ru-company --realism medium --seed 5", "jpg", ".jpg"},
      {"--preset eu-rect --realism light --rotate 30 --seed 2", "png", ".png"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.format);
    const std::string image = std::string("seal") + c.suffix;
    ASSERT_EQ(ZolvoRun(dir, std::string(c.options) + " --print-spec > seal.json").code, 0);
    const Outcome made =
        ZolvoRun(dir, "--spec seal.json -o " + image + " --json-out truth.json --labels labels.txt");
    ASSERT_EQ(made.code, 0) << made.err;
    const zolvo::SpecResult parsed = zolvo::ParseSpec(ReadText(dir.path / "seal.json"));
    ASSERT_TRUE(parsed.spec) << parsed.error.Message();
    EXPECT_TRUE(zolvo::IsDesigned(*parsed.spec));
    zolvo::RenderOptions options;
    options.format = c.format;
    options.imageName = image;
    options.label = true;
    const zolvo::SealResult seal = zolvo::Render(*parsed.spec, {}, options);
    ASSERT_TRUE(seal.seal) << seal.error.Message();
    EXPECT_TRUE(seal.seal->image == ReadBytes(dir.path / image));
    // The same but for the places the program was told to write it and
    // the labels, which the library's caller chooses.
    nlohmann::json truth = nlohmann::json::parse(ReadText(dir.path / "truth.json"));
    truth["spec"]["json_out"] = nullptr;
    truth["spec"]["labels"] = nullptr;
    EXPECT_EQ(nlohmann::json::parse(seal.seal->truth), truth);
    EXPECT_EQ(seal.seal->label, ReadText(dir.path / "labels.txt"));
    EXPECT_EQ(seal.seal->rgba.size(), static_cast<size_t>(seal.seal->width) * seal.seal->height * 4);
    std::filesystem::remove(dir.path / "labels.txt");
  }
}

TEST(Library, ADesignedSealTakesTheFilesItNamesAsBytes) {
  TempDir dir;
  const std::string font = ZOLVO_DATA_DIR "/DejaVuSansCondensed-Bold.ttf";
  ASSERT_EQ(
      ZolvoRun(dir, "--preset ru-company --font " + font + " --line 'ACME' --print-spec > seal.json").code,
      0);
  ASSERT_EQ(ZolvoRun(dir, "--spec seal.json -o seal.png").code, 0);
  const zolvo::SpecResult parsed = zolvo::ParseSpec(ReadText(dir.path / "seal.json"));
  ASSERT_TRUE(parsed.spec);
  zolvo::RenderOptions options;
  options.format = "png";
  options.truth = false;
  const zolvo::SealResult missing = zolvo::Render(*parsed.spec, {}, options);
  ASSERT_FALSE(missing.seal);
  EXPECT_EQ(missing.error.path, "font");
  zolvo::Files files;
  files.files[font] = ReadBytes(font);
  const zolvo::SealResult seal = zolvo::Render(*parsed.spec, files, options);
  ASSERT_TRUE(seal.seal) << seal.error.Message();
  EXPECT_TRUE(seal.seal->image == ReadBytes(dir.path / "seal.png"));
  // A vector image of a worn seal has nothing to show the wear in.
  ASSERT_EQ(ZolvoRun(dir, "--preset ru-company --knock-out 100 --seed 1 --print-spec > worn.json").code, 0);
  const zolvo::SpecResult worn = zolvo::ParseSpec(ReadText(dir.path / "worn.json"));
  ASSERT_TRUE(worn.spec);
  options.format = "svg";
  const zolvo::SealResult refused = zolvo::Render(*worn.spec, {}, options);
  ASSERT_FALSE(refused.seal);
  EXPECT_EQ(refused.error.path, "effects");
}

} // namespace
