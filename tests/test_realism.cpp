// Realistic impressions: the same seed gives the same bytes and another
// seed other bytes; with every strength at 0 the image is the flat seal; the
// portable functions agree with the C library's; the ground truth's points
// follow the pixels through every placement (each glyph's ink drawn alone
// lands inside its placed cell); ink survival; the capture's resampling
// keeps a flat page flat and makes the same bytes with byte shuffles and
// without, and each capture parameter changes the page; JPEG
// and PNG in memory; bad
// settings and bad images each with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "canvas/portable_math.h"
#include "design/design.h"
#include "engine/compose.h"
#include "engine/random.h"
#include "formats/decode_image.h"
#include "formats/encode_jpeg.h"
#include "formats/encode_png_rgb.h"
#include "realism/capture_ops.h"
#include "realism/raster_ops.h"
#include "realism/realism.h"
#include "support.h"

namespace zolvo {
namespace {

const std::filesystem::path kSource(ZOLVO_SOURCE_DIR);

std::u32string Wide(const std::string &bytes) {
  std::u32string wide;
  for (const char c : bytes)
    wide.push_back(static_cast<unsigned char>(c));
  return wide;
}

// The bundled font's seal of two lines and the emblem, with its layout.
struct ComposedSeal {
  std::unique_ptr<GlyphFont> font = std::make_unique<GlyphFont>();
  std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
  SealLayout layout;
  ComposedSeal() {
    GlyphFontFromBytes(*font, test::ReadBytes(kSource / "data" / "script"));
    SealRequest request;
    request.clockwise = {Wide("ZOLVO * REALISTIC SEAL * TEST"), Wide("LINE TWO")};
    request.glyphs.font = font.get();
    ClearCanvas(*canvas);
    ComposeSeal(request, *canvas, {}, &layout);
  }
};

const ComposedSeal &Seal() {
  static const ComposedSeal seal;
  return seal;
}

RealismSettings Only(RealismParam p, double value) {
  RealismSettings s;
  s.range[static_cast<size_t>(p)] = RealismRange{value, value};
  return s;
}

TEST(Realism, SameSeedSameBytesOtherSeedOtherBytes) {
  const GreyImage coverage = CoverageFromCanvas(*Seal().canvas);
  for (RealismLevel level : {RealismLevel::Light, RealismLevel::Medium, RealismLevel::Heavy}) {
    SCOPED_TRACE(kRealismLevelNames[static_cast<size_t>(level)]);
    const RealismSettings settings = RealismPreset(level);
    const RealisticSeal a = RenderRealistic(coverage, kClassicInk, kWhite, settings, 42);
    const RealisticSeal b = RenderRealistic(coverage, kClassicInk, kWhite, settings, 42);
    const RealisticSeal c = RenderRealistic(coverage, kClassicInk, kWhite, settings, 43);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.image.width, 960);
    EXPECT_TRUE(a.image == b.image);
    EXPECT_FALSE(a.image == c.image);
    EXPECT_NE(a.values.value, c.values.value);
  }
}

// Values drawn for a parameter do not depend on what else is given.
TEST(Realism, EachParameterDrawsFromItsOwnStream) {
  RealismSettings one = RealismPreset(RealismLevel::Medium), two = one;
  two.range[static_cast<size_t>(RealismParam::Rotation)] = RealismRange{10, 10};
  const RealismValues a = DrawRealism(one, 5), b = DrawRealism(two, 5);
  for (size_t i = 0; i < kRealismParams; ++i) {
    if (i != static_cast<size_t>(RealismParam::Rotation)) {
      EXPECT_EQ(a.value[i], b.value[i]) << RealismParamTable()[i].name;
    }
  }
  EXPECT_EQ(b[RealismParam::Rotation], 10);
}

TEST(Realism, NoStrengthIsTheFlatSeal) {
  const RealismSettings none = RealismPreset(RealismLevel::None);
  EXPECT_TRUE(RealismIsNone(none));
  EXPECT_FALSE(RealismIsNone(RealismPreset(RealismLevel::Light)));
  const RealisticSeal seal =
      RenderRealistic(CoverageFromCanvas(*Seal().canvas), kClassicInk, kWhite, none, 9);
  ASSERT_TRUE(seal.ok);
  for (int y = 1; y <= kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x) {
      const Rgb want =
          GetPixel(*Seal().canvas, static_cast<int16_t>(x), static_cast<int16_t>(y)) ? kClassicInk : kWhite;
      const uint8_t *p = seal.image.pixels.data() + (static_cast<size_t>(y - 1) * kCanvasSize + x) * 3;
      ASSERT_EQ((Rgb{p[0], p[1], p[2]}), want) << x << "," << y;
    }
}

TEST(Realism, PortableFunctionsAgreeWithTheLibrary) {
  for (double x : {-1000.0, -7.5, -3.14159, -1.0, -0.3, 0.0, 1e-9, 0.5, 0.785, 1.5707963, 2.0, 3.0, 6.2831853,
                   10.0, 123.456, 720.0}) {
    EXPECT_NEAR(PortableSin(x), std::sin(x), 1e-14) << x;
    EXPECT_NEAR(PortableCos(x), std::cos(x), 1e-14) << x;
  }
  for (double x : {-700.0, -20.0, -1.0, -0.01, 0.0, 0.3, 1.0, 5.5, 50.0, 700.0})
    EXPECT_NEAR(PortableExp(x) / std::exp(x), 1.0, 1e-14) << x;
  for (double x : {1e-300, 1e-5, 0.1, 0.5, 0.7071, 1.0, 1.5, 2.0, 10.0, 12345.678, 1e300})
    EXPECT_NEAR(PortableLog(x), std::log(x), 1e-13 * std::max(1.0, std::fabs(std::log(x)))) << x;
  EXPECT_NEAR(PortablePow(0.5, 1.45), std::pow(0.5, 1.45), 1e-15);
  EXPECT_EQ(PortablePow(0, 2), 0);
}

struct PlacementCase {
  const char *name;
  double rotation, tiltX, tiltY, scale, x, y;
  double page; // the page's side, a share of the seal's
};

// No realism but a placement: turned, tilted, scaled and put at (x, y).
template <typename Case> RealismValues PlacedValues(const Case &c) {
  RealismValues values = NeutralRealism();
  values.value[static_cast<size_t>(RealismParam::Rotation)] = c.rotation;
  values.value[static_cast<size_t>(RealismParam::TiltX)] = c.tiltX;
  values.value[static_cast<size_t>(RealismParam::TiltY)] = c.tiltY;
  values.value[static_cast<size_t>(RealismParam::Scale)] = c.scale;
  values.value[static_cast<size_t>(RealismParam::PositionX)] = c.x;
  values.value[static_cast<size_t>(RealismParam::PositionY)] = c.y;
  return values;
}

// A glyph of a seal drawn alone, and its cell's corners on the seal.
struct LoneGlyph {
  GreyImage alone;
  ImagePoint quad[4];
};
struct GlyphsOfASeal {
  std::string name;
  int width = 0, height = 0;
  std::vector<LoneGlyph> glyphs;
  double reach = 0; // seal pixels the ink may lie outside the cell (the lettering's own)
};

// Every fifth glyph of the classic seal.
GlyphsOfASeal ClassicGlyphs() {
  GlyphsOfASeal out{"classic", kCanvasSize, kCanvasSize, {}, 0.5};
  const ComposedSeal &seal = Seal();
  for (size_t g = 0; g < seal.layout.glyphs.size(); g += 5) {
    const GlyphPlacement &glyph = seal.layout.glyphs[g];
    if (glyph.ink.Empty())
      continue;
    LoneGlyph lone{{kCanvasSize, kCanvasSize, std::vector<uint8_t>(size_t{kCanvasSize} * kCanvasSize)}, {}};
    for (int y = glyph.ink.top; y < glyph.ink.bottom; ++y)
      for (int x = glyph.ink.left; x < glyph.ink.right; ++x)
        if (GetPixel(*seal.canvas, static_cast<int16_t>(x), static_cast<int16_t>(y + 1)))
          lone.alone.pixels[static_cast<size_t>(y) * kCanvasSize + x] = 255;
    const double corners[4][2] = {{0, 0}, {40, 0}, {40, 45}, {0, 45}};
    for (int k = 0; k < 4; ++k)
      lone.quad[k] = MapCellPoint(glyph.cell, corners[k][0], corners[k][1]);
    out.glyphs.push_back(std::move(lone));
  }
  return out;
}

// Every fourth glyph of a designed seal (a round one with lines along the
// top and bottom and across the centre, or an upright rectangle), each
// glyph's outline filled alone.
GlyphsOfASeal DesignedGlyphs(const std::string &name, ShapeKind shape, double width, double height) {
  static TypeFace face;
  static const bool opened =
      OpenTypeFace(test::ReadBytes(std::string(ZOLVO_DATA_DIR) + "/DejaVuSansCondensed-Bold.ttf"), 0, face)
          .empty();
  EXPECT_TRUE(opened);
  DesignSpec spec;
  spec.shape.kind = shape;
  spec.shape.width = width;
  spec.shape.height = height;
  spec.pixelsPerMm = 600 / 25.4;
  spec.fit = FitMode::Shrink;
  spec.lines.push_back({U"ACME TRADING LIMITED * LONDON", LinePlace::Top});
  spec.lines.push_back({U"REG. No 0123456789", LinePlace::Bottom});
  DesignItem centre;
  centre.text = U"ВЕКТОР 42";
  spec.centre.push_back(centre);
  TypeFace *faces[] = {&face};
  const DesignResult result = LayOutDesign(spec, faces);
  EXPECT_TRUE(result.ok) << result.error;
  GlyphsOfASeal out{name, result.width, result.height, {}, 1};
  Rasteriser rasteriser;
  EXPECT_TRUE(OpenRasteriser(rasteriser));
  size_t n = 0;
  for (const DesignRegion &region : result.regions)
    for (size_t q = 0; q < region.quads.size(); ++q) {
      if (region.outlines[q] >= result.elements.size() || n++ % 4 != 0)
        continue;
      Coverage one{result.width, result.height, std::vector<uint8_t>(size_t(result.width) * result.height)};
      FillOutline(rasteriser, result.elements[region.outlines[q]].outline, one);
      LoneGlyph lone{{one.width, one.height, std::move(one.pixels)}, {}};
      for (int k = 0; k < 4; ++k)
        lone.quad[k] = {region.quads[q][k].x, region.quads[q][k].y};
      out.glyphs.push_back(std::move(lone));
    }
  return out;
}

// The ground truth's points and the pixels meet: each glyph's ink drawn
// alone, placed, lies within its placed cell (grown by the lettering's own
// reach and the sampling's), and some of it is there, its middle where the
// middle of its ink on the seal is placed; for the classic seal and for
// designed ones.
TEST(Realism, GlyphInkLiesInsideItsPlacedCell) {
  const PlacementCase cases[] = {
      {"upright", 0, 0, 0, 1, 0.5, 0.5, 1},
      {"turned 90", 90, 0, 0, 1, 0.5, 0.5, 1},
      {"turned -33.3", -33.3, 0, 0, 1, 0.5, 0.5, 1.17},
      {"turned 181", 181, 0, 0, 1, 0.5, 0.5, 1},
      {"smaller, moved", 12, 0, 0, 0.6, 0.35, 0.62, 1.33},
      {"larger", -70, 0, 0, 1.4, 0.5, 0.5, 1.56},
      {"tilted back", 0, 28, 0, 1, 0.5, 0.5, 1.17},
      {"tilted sideways and turned", 45, 0, -35, 0.9, 0.5, 0.5, 1.17},
      {"tilted both ways", -120, 20, 25, 0.8, 0.45, 0.55, 1.17},
  };
  const GlyphsOfASeal seals[] = {ClassicGlyphs(), DesignedGlyphs("designed round", ShapeKind::Circle, 40, 40),
                                 DesignedGlyphs("designed rectangle", ShapeKind::Rectangle, 30, 45)};
  for (const GlyphsOfASeal &seal : seals) {
    ASSERT_GT(seal.glyphs.size(), 5u) << seal.name;
    for (const PlacementCase &c : cases) {
      SCOPED_TRACE(seal.name + ", " + c.name);
      const RealismValues values = PlacedValues(c);
      // A square page, so that a turned rectangle stays on it.
      const int pageWidth = static_cast<int>(std::lround(std::max(seal.width, seal.height) * c.page));
      const int pageHeight = pageWidth;
      const Placement placement = MakePlacement(values, seal.width, seal.height, pageWidth, pageHeight);
      // The inverse undoes the map.
      const ImagePoint p{100.25, 600.5};
      const ImagePoint back = PlacePoint(InversePlacement(placement), PlacePoint(placement, p));
      EXPECT_NEAR(back.x, p.x, 1e-9);
      EXPECT_NEAR(back.y, p.y, 1e-9);
      for (size_t g = 0; g < seal.glyphs.size(); ++g) {
        const LoneGlyph &glyph = seal.glyphs[g];
        const SealImpression ink = InkImpression(glyph.alone, Rgb{0, 0, 0}, values, 1);
        PageImage page{pageWidth, pageHeight,
                       std::vector<uint8_t>(static_cast<size_t>(pageWidth) * pageHeight * 3, 255)};
        LayImpression(page, ink, placement, 1);
        // The placed cell, and the reach allowed round it.
        ImagePoint quad[4];
        for (int k = 0; k < 4; ++k)
          quad[k] = PlacePoint(placement, glyph.quad[k]);
        const double reach = seal.reach * c.scale + 0.75;
        double area = 0;
        for (int k = 0; k < 4; ++k) {
          const ImagePoint a = quad[k], b = quad[(k + 1) % 4];
          area += a.x * b.y - b.x * a.y;
        }
        long inside = 0;
        double sumX = 0, sumY = 0, sum = 0;
        for (int y = 0; y < pageHeight; ++y)
          for (int x = 0; x < pageWidth; ++x) {
            const double light = page.rgb[(static_cast<size_t>(y) * pageWidth + x) * 3];
            if (light > 250)
              continue;
            // Distance outside the quad: the largest signed distance to its
            // edges (the quad is convex, its corners in either order).
            const ImagePoint q{x + 0.5, y + 0.5};
            double outside = -1e9;
            for (int k = 0; k < 4; ++k) {
              const ImagePoint a = quad[k], b = quad[(k + 1) % 4];
              const double len = std::hypot(b.x - a.x, b.y - a.y);
              const double cross = ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / len;
              outside = std::max(outside, area > 0 ? -cross : cross);
            }
            ASSERT_LE(outside, reach) << "glyph " << g << " ink at " << x << "," << y;
            ++inside;
            sumX += (255 - light) * q.x;
            sumY += (255 - light) * q.y;
            sum += 255 - light;
          }
        EXPECT_GT(inside, 10) << "glyph " << g;
        // And the ink's middle where its middle on the seal is placed, to a
        // fraction of a pixel: each seal pixel's ink placed, weighed by how
        // much the perspective grows it there (as 1 / w^3).
        double seamX = 0, seamY = 0, count = 0;
        const std::array<double, 9> &m = placement.m;
        for (int y = 0; y < seal.height; ++y)
          for (int x = 0; x < seal.width; ++x)
            if (const double v = glyph.alone.pixels[static_cast<size_t>(y) * seal.width + x]) {
              const double w = m[6] * (x + 0.5) + m[7] * (y + 0.5) + m[8];
              const double weight = v / (w * w * w);
              const ImagePoint placed = PlacePoint(placement, {x + 0.5, y + 0.5});
              seamX += weight * placed.x;
              seamY += weight * placed.y;
              count += weight;
            }
        const ImagePoint middle{seamX / count, seamY / count};
        EXPECT_NEAR(sumX / sum, middle.x, 0.2) << "glyph " << g;
        EXPECT_NEAR(sumY / sum, middle.y, 0.2) << "glyph " << g;
      }
    }
  }
}

// The laying against each page pixel sampled alone: its point mapped back
// exactly, the seal's ink read bilinearly (none outside), the paper's
// channels multiplied. Every pixel within three levels of that, for seals
// turned, tilted hard, shrunk far (long runs of page pixels over the seal),
// grown, half off the page, over its last column, in one ink and in two.
TEST(Realism, LayingMatchesEachPixelSampledAlone) {
  struct LayCase {
    const char *name;
    double rotation, tiltX, tiltY, scale, x, y, opacity;
    bool twoInks;
  };
  const LayCase cases[] = {
      {"upright", 0, 0, 0, 1, 0.5, 0.5, 1, false},
      {"turned", 33.3, 0, 0, 1, 0.5, 0.5, 0.9, false},
      {"tilted hard", -50, 55, -40, 0.9, 0.5, 0.5, 0.8, false},
      {"shrunk far", 71, 10, 0, 0.07, 0.3, 0.6, 1, false},
      {"grown", -12, 0, 15, 2.5, 0.5, 0.5, 0.95, false},
      {"half off the page", 200, 0, 0, 1, 0.95, 0.02, 1, false},
      {"over the right edge", 10, 5, 0, 1.2, 0.9, 0.5, 1, false},
      {"two inks", 140, -20, 30, 0.8, 0.45, 0.55, 0.9, true},
  };
  // A seal of blobs, rings and fine lines, with empty stretches between.
  const int w = 181, h = 157;
  SealImpression seal;
  seal.width = w;
  seal.height = h;
  seal.colour = Rgb{30, 60, 150};
  seal.ink.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double r = std::hypot(x - 90.0, y - 78.0);
      float v = 0;
      if (std::fabs(r - 70) < 3 || std::fabs(r - 40) < 0.8)
        v = 1;
      else if (x % 23 == 0 && y > 30 && y < 120)
        v = 0.6f;
      else if (std::hypot(x - 60.0, y - 60.0) < 9)
        v = static_cast<float>(0.5 + 0.5 * std::sin(x * 0.7) * std::cos(y * 0.9));
      seal.ink[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::lround(v * 255));
    }
  // Two inks: the left half red.
  SealInks inks;
  inks.inks = {Rgb{30, 60, 150}, Rgb{200, 30, 30}};
  inks.index.resize(seal.ink.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      inks.index[static_cast<size_t>(y) * w + x] = x < w / 2 ? 1 : 0;
  const int pageWidth = 300, pageHeight = 260;
  std::vector<uint8_t> paper(static_cast<size_t>(pageWidth) * pageHeight * 3);
  for (size_t i = 0; i < paper.size(); ++i)
    paper[i] = static_cast<uint8_t>(200 + (i * 7919 % 56));
  for (const LayCase &c : cases) {
    SCOPED_TRACE(c.name);
    SealImpression impression = seal;
    if (c.twoInks)
      impression.inks = inks;
    const RealismValues values = PlacedValues(c);
    const Placement placement = MakePlacement(values, w, h, pageWidth, pageHeight);
    PageImage page{pageWidth, pageHeight, paper};
    LayImpression(page, impression, placement, c.opacity);
    const std::array<double, 9> &m = InversePlacement(placement).m;
    const auto inkAt = [&](int x, int y) {
      return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : seal.ink[static_cast<size_t>(y) * w + x] / 255.0;
    };
    long inked = 0;
    for (int y = 0; y < pageHeight; ++y)
      for (int x = 0; x < pageWidth; ++x) {
        const double px = x + 0.5, py = y + 0.5, d = m[6] * px + m[7] * py + m[8];
        const double sx = (m[0] * px + m[1] * py + m[2]) / d, sy = (m[3] * px + m[4] * py + m[5]) / d;
        const double fx = sx - 0.5, fy = sy - 0.5;
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        const double tx = fx - ix, ty = fy - iy;
        const double top = inkAt(ix, iy) + (inkAt(ix + 1, iy) - inkAt(ix, iy)) * tx;
        const double bottom = inkAt(ix, iy + 1) + (inkAt(ix + 1, iy + 1) - inkAt(ix, iy + 1)) * tx;
        const double a = (top + (bottom - top) * ty) * c.opacity;
        const int cx = std::clamp(static_cast<int>(std::floor(sx)), 0, w - 1);
        const int cy = std::clamp(static_cast<int>(std::floor(sy)), 0, h - 1);
        const Rgb ink = c.twoInks ? inks.inks[inks.index[static_cast<size_t>(cy) * w + cx]] : seal.colour;
        const int channel[3] = {ink.red, ink.green, ink.blue};
        const size_t at = (static_cast<size_t>(y) * pageWidth + x) * 3;
        inked += a > 0.1;
        for (size_t k = 0; k < 3; ++k) {
          const double want = paper[at + k] * (1 - a * (1 - channel[k] / 255.0));
          ASSERT_NEAR(page.rgb[at + k], want, 3.0) << "page pixel " << x << "," << y << " channel " << k;
        }
      }
    EXPECT_GT(inked, 20);
  }
}

// A blur made a row at a time is the kernel across and down (0 outside the
// plane), for short kernels and for one reaching past the rows it keeps on
// the stack, over rows with ink in spans, rows without and ink at an edge.
TEST(Realism, RowBlurIsTheKernelAcrossAndDown) {
  const int w = 97, h = 61;
  std::vector<float> plane(static_cast<size_t>(w) * h);
  std::vector<Span> spans(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    if (y % 7 == 3)
      continue; // a row without ink
    spans[static_cast<size_t>(y)] = {(y * 13) % 40, std::min(w, 50 + (y * 29) % 60)};
    for (int x = spans[static_cast<size_t>(y)].from; x < spans[static_cast<size_t>(y)].to; ++x)
      plane[static_cast<size_t>(y) * w + x] = static_cast<float>((x * 31 + y * 17) % 101) / 100;
  }
  for (const double sigma : {0.4, 1.0, 1.5, 9.0}) {
    const std::vector<float> taps = BlurTaps(sigma);
    const int reach = static_cast<int>(taps.size()) - 1;
    double sum = taps[0];
    for (int k = 1; k <= reach; ++k)
      sum += 2.0 * taps[static_cast<size_t>(k)];
    EXPECT_NEAR(sum, 1.0, 1e-5) << sigma;
    const auto at = [&](int x, int y) {
      return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : plane[static_cast<size_t>(y) * w + x];
    };
    const auto tap = [&](int k) {
      return std::abs(k) > reach ? 0.0 : taps[static_cast<size_t>(std::abs(k))];
    };
    RowBlur blur(w, h, taps);
    std::vector<float> out(static_cast<size_t>(w), -1);
    for (int y = 0; y < h; ++y) {
      while (blur.Pushed() < std::min(h, y + reach + 1))
        blur.Push(plane.data() + static_cast<size_t>(blur.Pushed()) * w,
                  spans[static_cast<size_t>(blur.Pushed())]);
      std::fill(out.begin(), out.end(), 0.0f);
      const Span got = blur.Row(y, out.data());
      for (int x = 0; x < w; ++x) {
        double want = 0;
        for (int j = -reach; j <= reach; ++j)
          for (int i = -reach; i <= reach; ++i)
            want += tap(i) * tap(j) * at(x + i, y + j);
        ASSERT_NEAR(out[static_cast<size_t>(x)], want, 1e-5) << sigma << " at " << x << "," << y;
        if (want > 1e-6) {
          ASSERT_TRUE(x >= got.from && x < got.to) << sigma << " at " << x << "," << y;
        }
      }
    }
  }
}

// Noise made a row at a time, over spans that grow, shrink and jump from
// row to row, has the samples of the noise made whole.
TEST(Realism, NoiseRowsSampleAsTheWholeNoise) {
  for (const double cell : {1.0, 2.5, 9.0, 77.0}) {
    const int w = 301, h = 203;
    const ValueNoise whole = MakeValueNoise(w, h, cell, 99);
    NoiseRows rows = MakeNoiseRows(w, h, cell, 99);
    std::vector<float> want(static_cast<size_t>(w));
    for (int y = 0; y < h; y += 1 + y % 3) {
      const int from = (y * 37) % w, to = std::min(w, from + 1 + (y * 53) % 200);
      NoiseSpan(whole, y, from, to, want.data());
      const NoiseLine line = NoiseRowsLine(rows, y, from, to);
      for (int x = from; x < to; ++x)
        ASSERT_EQ(line.At(x), want[static_cast<size_t>(x)]) << cell << " at " << x << "," << y;
    }
  }
}

// The ink's loops built for wide vectors (where the processor has them)
// give the bytes the narrow ones give: at each level, and with a bleed
// whose blur reaches further than the rows it keeps on the stack (a wide,
// low seal image: its pixels per 768 from its width).
TEST(Realism, WideAndNarrowVectorsInkAlike) {
  struct Case {
    std::string name;
    GreyImage coverage;
    RealismValues values;
  };
  std::vector<Case> cases;
  const GreyImage seal = CoverageFromCanvas(*Seal().canvas);
  for (RealismLevel level : {RealismLevel::Light, RealismLevel::Medium, RealismLevel::Heavy})
    for (uint64_t seed : {3, 4})
      cases.push_back(
          {std::string(kRealismLevelNames[static_cast<size_t>(level)]) + " " + std::to_string(seed), seal,
           DrawRealism(RealismPreset(level), seed)});
  GreyImage band{2000, 120, std::vector<uint8_t>(2000 * 120)};
  for (int y = 0; y < band.height; ++y)
    for (int x = 0; x < band.width; ++x)
      band.pixels[static_cast<size_t>(y) * band.width + x] =
          ((x / 40 + y / 30) % 3 == 0 && y > 20 && y < 100) ? 255 : static_cast<uint8_t>(x % 7 == 0 ? 90 : 0);
  RealismValues spread = DrawRealism(RealismPreset(RealismLevel::Heavy), 5);
  spread.value[static_cast<size_t>(RealismParam::InkBleed)] = 4;
  spread.value[static_cast<size_t>(RealismParam::InkWeight)] = -3;
  cases.push_back({"far bleed", band, spread});
  for (const Case &c : cases) {
    AllowWideVectors(false);
    const SealImpression narrow = InkImpression(c.coverage, kClassicInk, c.values, 7);
    AllowWideVectors(true);
    const SealImpression wide = InkImpression(c.coverage, kClassicInk, c.values, 7);
    EXPECT_TRUE(narrow.ink == wide.ink) << c.name;
    EXPECT_GT(std::count_if(wide.ink.begin(), wide.ink.end(), [](uint8_t v) { return v > 0; }), 1000)
        << c.name;
  }
}

TEST(Realism, InkSurvivalMeasuresWhatIsLeft) {
  const ComposedSeal &seal = Seal();
  const GreyImage drawn = CoverageFromCanvas(*seal.canvas);
  const GlyphPlacement &glyph = seal.layout.glyphs[3];
  EXPECT_DOUBLE_EQ(InkSurvival(drawn, InkImpression(drawn, kClassicInk, NeutralRealism(), 1), glyph.ink),
                   1.0);
  // Lighter ink is still there; ink too light to be seen is not.
  const RealismValues half = DrawRealism(Only(RealismParam::InkDensity, 0.5), 1);
  EXPECT_DOUBLE_EQ(InkSurvival(drawn, InkImpression(drawn, kClassicInk, half, 1), glyph.ink), 1.0);
  const RealismValues faint = DrawRealism(Only(RealismParam::InkDensity, 0.2), 1);
  EXPECT_DOUBLE_EQ(InkSurvival(drawn, InkImpression(drawn, kClassicInk, faint, 1), glyph.ink), 0.0);
  // A partial impression leaves out the side it points to: at 0 degrees
  // the right, where the lettering's first glyphs are not.
  RealismValues partial = NeutralRealism();
  partial.value[static_cast<size_t>(RealismParam::InkPartial)] = 0.45;
  const SealImpression cut = InkImpression(drawn, kClassicInk, partial, 1);
  double leftMost = 1, rightMost = 0;
  for (const GlyphPlacement &g : seal.layout.glyphs) {
    if (g.ink.Empty())
      continue;
    const double share = InkSurvival(drawn, cut, g.ink);
    if (g.ink.right < 200)
      leftMost = std::min(leftMost, share);
    if (g.ink.left > 640)
      rightMost = std::max(rightMost, share);
  }
  EXPECT_GT(leftMost, 0.99);
  EXPECT_LT(rightMost, 0.01);
}

TEST(Realism, ThickerOrThinnerStrokesLeaveThePaperBare) {
  const ComposedSeal &seal = Seal();
  const GreyImage drawn = CoverageFromCanvas(*seal.canvas);
  const auto total = [](const SealImpression &impression) {
    double sum = 0;
    for (const uint8_t v : impression.ink)
      sum += v;
    return sum;
  };
  const double plain = total(InkImpression(drawn, kClassicInk, NeutralRealism(), 1));
  for (const double weight : {-3.0, -1.2, -0.4, 0.4, 1.0, 1.4, 3.0}) {
    RealismValues values = NeutralRealism();
    values.value[static_cast<size_t>(RealismParam::InkWeight)] = weight;
    const SealImpression impression = InkImpression(drawn, kClassicInk, values, 1);
    // The corners lie far outside the frame: no ink whatever the weight.
    for (const int at : {0, 20, kCanvasSize - 1})
      for (const int y : {0, kCanvasSize - 1})
        EXPECT_EQ(impression.ink[static_cast<size_t>(y) * static_cast<size_t>(impression.width) +
                                 static_cast<size_t>(at)],
                  0)
            << "weight " << weight << " at " << at << "," << y;
    if (weight > 0)
      EXPECT_GT(total(impression), plain) << weight;
    else
      EXPECT_LT(total(impression), plain) << weight;
  }
}

TEST(Realism, TheCaptureKeepsAFlatPageFlatAndEachParameterChangesThePage) {
  // Shrunk and grown back at sizes whose ratios leave every number of taps,
  // a flat page stays exactly flat: the weights sum to one and no tap reads
  // past a row.
  const uint8_t flat[3] = {201, 150, 7};
  for (const auto &[w, h, tw, th] : std::vector<std::array<int, 4>>{
           {97, 61, 80, 50}, {97, 61, 45, 30}, {64, 64, 7, 9}, {33, 5, 32, 1}, {10, 10, 1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " to " + std::to_string(tw) + "x" +
                 std::to_string(th));
    std::vector<uint8_t> page(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < page.size(); ++i)
      page[i] = flat[i % 3];
    const std::vector<uint8_t> small = ShrinkAreaBytes(page, w, h, 3, tw, th);
    ASSERT_EQ(small.size(), static_cast<size_t>(tw) * th * 3);
    for (size_t i = 0; i < small.size(); ++i)
      ASSERT_EQ(small[i], flat[i % 3]) << i;
    std::vector<uint8_t> grown;
    GrowBilinearBytes(small, tw, th, 3, w, h, grown);
    EXPECT_EQ(grown, page);
  }
  // A page of noise shrunk and grown with the byte shuffles and without:
  // the same bytes (the page's engine has none).
  for (const auto &[w, h, tw, th] : std::vector<std::array<int, 4>>{
           {97, 61, 80, 50}, {200, 150, 91, 77}, {101, 77, 70, 70}, {64, 64, 7, 9}, {33, 5, 32, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " to " + std::to_string(tw) + "x" +
                 std::to_string(th));
    std::vector<uint8_t> page(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < page.size(); ++i)
      page[i] = static_cast<uint8_t>(HashBits(7, i));
    std::vector<uint8_t> small[2], grown[2];
    for (int shuffles = 0; shuffles < 2; ++shuffles) {
      const bool was = AllowShuffles(shuffles == 1);
      small[shuffles] = ShrinkAreaBytes(page, w, h, 3, tw, th);
      GrowBilinearBytes(small[shuffles], tw, th, 3, w, h, grown[shuffles]);
      AllowShuffles(was);
    }
    EXPECT_EQ(small[0], small[1]);
    EXPECT_EQ(grown[0], grown[1]);
  }
  // A page of fine stripes: each capture parameter alone changes it, none
  // leaves it other than its size.
  RgbImage stripes{101, 77, {}};
  for (int y = 0; y < stripes.height; ++y)
    for (int x = 0; x < stripes.width; ++x)
      for (int c = 0; c < 3; ++c)
        stripes.pixels.push_back(static_cast<uint8_t>((x / 3 + y / 5) % 2 ? 230 - 20 * c : 60 + 30 * c));
  std::string error;
  RgbImage neutral = stripes;
  ASSERT_TRUE(CapturePage(neutral, NeutralRealism(), 1, error)) << error;
  EXPECT_EQ(neutral, stripes);
  using P = RealismParam;
  const std::pair<P, double> each[] = {
      {P::Blur, 0.6},      {P::Blur, 3},       {P::MotionBlur, 4}, {P::Noise, 3},
      {P::ToneCurve, 0.5}, {P::Resample, 0.7}, {P::Resample, 0.1}, {P::JpegRecompression, 0.5}};
  for (const auto &[param, value] : each) {
    SCOPED_TRACE(RealismParamOf(param).name + std::string(" ") + std::to_string(value));
    RealismValues values = NeutralRealism();
    values.value[static_cast<size_t>(param)] = value;
    RgbImage page = stripes;
    ASSERT_TRUE(CapturePage(page, values, 1, error)) << error;
    ASSERT_EQ(page.width, stripes.width);
    ASSERT_EQ(page.height, stripes.height);
    ASSERT_EQ(page.pixels.size(), stripes.pixels.size());
    EXPECT_NE(page, stripes);
  }
}

TEST(Realism, JpegRoundTripAndDamage) {
  const RgbImage image = RenderRealistic(CoverageFromCanvas(*Seal().canvas), kClassicInk, kWhite,
                                         RealismPreset(RealismLevel::Light), 1)
                             .image;
  std::vector<uint8_t> jpeg;
  std::string error;
  ASSERT_TRUE(EncodeJpeg(image, 90, jpeg, error)) << error;
  EXPECT_TRUE(LooksLikeJpeg(jpeg));
  RgbImage back;
  ASSERT_TRUE(DecodeRgbImage(jpeg, back, error)) << error;
  ASSERT_EQ(back.width, image.width);
  ASSERT_EQ(back.height, image.height);
  double diff = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i)
    diff += std::abs(static_cast<int>(image.pixels[i]) - static_cast<int>(back.pixels[i]));
  EXPECT_LT(diff / static_cast<double>(image.pixels.size()), 3.0);
  // The same image and quality: the same bytes.
  std::vector<uint8_t> again;
  ASSERT_TRUE(EncodeJpeg(image, 90, again, error));
  EXPECT_EQ(jpeg, again);

  struct Bad {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *words;
  };
  std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 3));
  std::vector<uint8_t> garbled = jpeg;
  for (size_t i = 600; i < garbled.size() - 2; i += 7)
    garbled[i] = static_cast<uint8_t>(garbled[i] ^ 0x5A);
  std::vector<uint8_t> header(jpeg.begin(), jpeg.begin() + 40);
  const std::string text = "name,text\nacme,ACME\n";
  const Bad bad[] = {
      {"cut short", cut, "damaged or cut short"},
      {"garbled", garbled, ""},
      {"only its start", header, ""},
      {"text", std::vector<uint8_t>(text.begin(), text.end()), "not a PNG or JPEG image"},
      {"empty", {}, "not a PNG or JPEG image"},
      {"a PNG's signature alone", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ""},
  };
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.name);
    RgbImage out;
    error.clear();
    EXPECT_FALSE(DecodeRgbImage(b.bytes, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(b.words), std::string::npos) << error;
  }
}

TEST(Realism, PngAtEachCompressionDecodesToTheSamePixels) {
  const RgbImage image = RenderRealistic(CoverageFromCanvas(*Seal().canvas), kClassicInk, kWhite,
                                         RealismPreset(RealismLevel::Light), 3)
                             .image;
  for (const char *name : kPngCompressionNames) {
    SCOPED_TRACE(name);
    const auto compression = PngCompressionNamed(name);
    ASSERT_TRUE(compression);
    const std::vector<uint8_t> png = EncodeRgbPng(image, *compression, 18898);
    RgbImage back;
    std::string error;
    ASSERT_TRUE(DecodeRgbImage(png, back, error)) << error;
    EXPECT_TRUE(back == image);
  }
  EXPECT_FALSE(PngCompressionNamed("best"));
}

TEST(Realism, BadSettingsAreNamed) {
  struct Case {
    const char *name;
    RealismSettings settings;
    const char *words;
  };
  RealismSettings strong = RealismPreset(RealismLevel::Medium);
  strong.strength[static_cast<size_t>(RealismGroup::Ink)] = 1.5;
  RealismSettings negative;
  negative.strength[static_cast<size_t>(RealismGroup::Capture)] = -0.1;
  RealismSettings backwards = Only(RealismParam::Rotation, 0);
  backwards.range[static_cast<size_t>(RealismParam::Rotation)] = RealismRange{30, -30};
  RealismSettings page;
  page.pageWidth = 20000;
  const Case cases[] = {
      {"strength over 1", strong, "the ink strength 1.5 lies outside 0 to 1"},
      {"strength below 0", negative, "the capture strength -0.1 lies outside 0 to 1"},
      {"parameter outside its limits", Only(RealismParam::InkDensity, 1.2),
       "ink_density 1.2 lies outside 0 to 1"},
      {"range backwards", backwards, "rotation range 30 to -30 runs backwards"},
      {"page too large", page, "page size 20000 x 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(RealismSettingsFault(c.settings).find(c.words), std::string::npos)
        << RealismSettingsFault(c.settings);
  }
  for (RealismLevel level :
       {RealismLevel::None, RealismLevel::Light, RealismLevel::Medium, RealismLevel::Heavy})
    EXPECT_EQ(RealismSettingsFault(RealismPreset(level)), "");
  EXPECT_EQ(RealismLevelNamed("medium"), RealismLevel::Medium);
  EXPECT_FALSE(RealismLevelNamed("extreme"));
  // Every parameter's neutral value lies within its limits, and its range at
  // full strength too.
  for (const RealismParamInfo &info : RealismParamTable()) {
    SCOPED_TRACE(info.name);
    EXPECT_EQ(RealismParamNamed(info.name), info.param);
    EXPECT_TRUE(info.neutral >= info.min && info.neutral <= info.max);
    EXPECT_TRUE(info.fullLow >= info.min && info.fullHigh <= info.max && info.fullLow <= info.fullHigh);
  }
}

} // namespace
} // namespace zolvo
