// The engine's entry point: the artefacts are those of the stages it joins
// (composing, effects, the encoders, the ground truth), the picture is
// prepared as the command line and the page take it, and asking for more
// artefacts changes none of the others.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/random.h"
#include "formats/encode_png.h"
#include "render/render.h"
#include "support.h"

namespace zolvo {
namespace {

std::u32string Wide(const std::string &bytes) { return {bytes.begin(), bytes.end()}; }

struct Fixture {
  SealFont font;
  Fixture() { OpenClassicFont(test::ReadBytes(ZOLVO_SOURCE_DIR "/data/script"), font); }
  Resources Inputs() const {
    Resources r;
    r.font = &font;
    return r;
  }
};

RenderRequest TwoLines(bool doubleFrame) {
  RenderRequest request;
  request.seal.clockwise = {Wide("ZOLVO * SEAL"), Wide("AB")};
  request.seal.doubleFrame = doubleFrame;
  request.effects = {EffectRun{EffectKind::Smear, 300, 3, 9}};
  request.seed = 42;
  request.format = &FormatEntry(ImageFormat::Png);
  return request;
}

TEST(RenderSeal, TheStagesJoined) {
  const Fixture f;
  for (const bool doubleFrame : {false, true}) {
    const RenderRequest request = TwoLines(doubleFrame);
    const Artefacts made = RenderSeal(request, f.Inputs());
    ASSERT_EQ(made.failure, RenderFailure::None);
    // The same by hand.
    SealRequest seal = request.seal;
    seal.glyphs.font = f.font.classic.get();
    auto canvas = std::make_unique<Canvas>();
    ClearCanvas(*canvas);
    const ComposeResult composed = ComposeSeal(seal, *canvas);
    RandomSource random;
    SeedRandom(random, request.seed);
    ApplyEffect(*canvas, random, request.effects[0], {});
    EXPECT_TRUE(*made.canvas == *canvas) << doubleFrame;
    EXPECT_EQ(made.image, EncodePng(*canvas, request.look)) << doubleFrame;
    EXPECT_EQ(made.geometry.innerRingRadius, composed.geometry.innerRingRadius);
  }
}

TEST(RenderSeal, MoreArtefactsChangeNoneOfTheOthers) {
  const Fixture f;
  RenderRequest request = TwoLines(false);
  const Artefacts plain = RenderSeal(request, f.Inputs());
  request.groundTruth = true;
  request.groundTruthImageName = "seal.png";
  request.label = true;
  request.labelImageName = "seal.png";
  request.diameterMm = 40;
  const Artefacts all = RenderSeal(request, f.Inputs());
  EXPECT_TRUE(*plain.canvas == *all.canvas);
  EXPECT_FALSE(all.groundTruth.empty());
  EXPECT_EQ(all.label.rfind("seal.png\t", 0), 0u) << all.label;
  EXPECT_EQ(all.look.pixelsPerMetre, PixelsPerMetreForDiameter(all.geometry, 40));
  EXPECT_TRUE(plain.groundTruth.empty() && plain.label.empty());
  // A vector image with the effects carries them, the pixels stay the same.
  request.format = &FormatEntry(ImageFormat::Svg);
  const Artefacts svg = RenderSeal(request, f.Inputs());
  EXPECT_TRUE(*plain.canvas == *svg.canvas);
  EXPECT_EQ(std::string(svg.image.begin(), svg.image.begin() + 5), "<?xml");
}

TEST(RenderSeal, PicturesPreparedOrRefused) {
  const Fixture f;
  struct Case {
    const char *name;
    std::string file;
    RenderFailure failure;
    PictureProblem problem;
  } cases[] = {
      {"an 8-bit BMP", test::Bmp8(20, 10, [](int x, int) { return static_cast<uint8_t>(x % 2); }),
       RenderFailure::None, PictureProblem::None},
      {"no picture", "GIF89a and more bytes", RenderFailure::Picture, PictureProblem::NotAPicture},
      {"a broken PNG", std::string("\x89PNG\r\n\x1a\n", 8) + "broken", RenderFailure::Picture,
       PictureProblem::BrokenPng},
  };
  for (const Case &c : cases) {
    RenderRequest request;
    request.seal.centreKind = CentreKind::Picture;
    Resources resources = f.Inputs();
    resources.picture = {reinterpret_cast<const uint8_t *>(c.file.data()), c.file.size()};
    const Artefacts made = RenderSeal(request, resources);
    EXPECT_EQ(made.failure, c.failure) << c.name;
    EXPECT_EQ(made.picture.problem, c.problem) << c.name;
    // A refused picture leaves the rings alone drawn, as the classic program does.
    ASSERT_TRUE(made.canvas) << c.name;
    EXPECT_EQ(made.pictureStatus,
              c.failure == RenderFailure::None ? PictureStatus::Drawn : PictureStatus::NotBmp)
        << c.name;
  }
}

} // namespace
} // namespace zolvo
