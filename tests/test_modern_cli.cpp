// The modern command line as a user runs it: the same pixels as the classic
// form, effects as the dialogue makes them, PNG files that viewers accept,
// and one clear line and a sysexits code for every kind of failure.
#include <gtest/gtest.h>

#include "support.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <png.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/code_page.h"

namespace {

namespace fs = std::filesystem;
using zolvo::test::Files;
using zolvo::test::Outcome;
using zolvo::test::Quote;
using zolvo::test::ReadBytes;
using zolvo::test::Shell;
using zolvo::test::TempDir;
using zolvo::test::ZolvoRun;

// The conversion is the engine's own, so the bytes these tests write into code page 866 files and
// expect in code page 866 messages come from the same table as the code under test.
std::string Cp866(const std::string &utf8) { return zolvo::Utf8ToCodePage(utf8, false).bytes; }

// An 8-bit BMP of w x h whose pixel (x, y from the top) has palette index
// index(x, y).
template <typename F> std::string Bmp(int w, int h, F index) {
  // BMP rows are padded to a multiple of four bytes: a width of 90 gives rows of 92 bytes, 61
  // gives 64 and 10 gives 12. Offsets into the pixel data must step by this value, not by w.
  const int row = (w + 3) / 4 * 4;
  // The pixels start at 1078: a 14-byte file header, a 40-byte info header and 256 palette entries
  // of four bytes. Everything starts as zero, so header fields not set below stay 0, among them
  // the compression field, where 0 means uncompressed, and so do the padding bytes at the row
  // ends.
  std::string b(54 + 1024 + static_cast<size_t>(row) * h, '\0');
  // Writes v in n bytes, lowest byte first, as BMP headers want it: put(10, 1078, 4) stores 36 04
  // 00 00 in hex, since 1078 is 0x0436.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()), 4);
  put(10, 54 + 1024, 4);
  put(14, 40, 4);
  // The width sits in bytes 18 to 21 and the height in 22 to 25. Other tests patch these places by
  // number to make a negative width or height, so the layout here must not move.
  put(18, static_cast<uint32_t>(w), 4);
  // A positive height means the rows are stored from the bottom up, which the pixel loop below
  // follows.
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  // Eight bits per pixel, so one byte is one palette index. The deep.bmp fixture overwrites this
  // byte, at 28, with 24.
  put(28, 8, 2);
  // A grey ramp: multiplying by 0x010101 puts the same value into blue, green and red and leaves
  // the fourth byte 0. Index 0 is black, index 7 is 0x070707 and index 255 is white.
  for (int i = 0; i < 256; ++i)
    put(54 + 4 * static_cast<size_t>(i), i * 0x010101u, 4);
  // The caller counts y from the top, the file from the bottom, so row y lands at h - 1 - y. In a
  // 10 x 10 picture the top row is the last one stored, at 1078 + 9 * 12 = 1186.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b[1078 + static_cast<size_t>(h - 1 - y) * row + x] = static_cast<char>(index(x, y));
  return b;
}

// A grey-and-alpha PNG of w x h: pixel (x, y) is grey(x, y) with alpha
// alpha(x, y).
template <typename G, typename A> std::string GreyPng(int w, int h, G grey, A alpha) {
  // Two bytes a pixel, grey then alpha, with no padding between rows; pixel (x, y) therefore
  // starts at 2 * (y * w + x).
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      pixels[2 * (static_cast<size_t>(y) * w + x)] = static_cast<uint8_t>(grey(x, y));
      pixels[2 * (static_cast<size_t>(y) * w + x) + 1] = static_cast<uint8_t>(alpha(x, y));
    }
  png_image image;
  // libpng's simplified interface needs the structure zeroed and its version set before the first
  // call; leftover stack bytes would be taken for its internal state.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_GA;
  png_alloc_size_t size = 0;
  // Called without a buffer, the function just works out how many bytes the PNG takes and stores
  // that in size. The second call then writes into a string of that length and sets size to what
  // it used, to which the string is trimmed.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A PNG file decoded to RGBA, row by row from the top.
struct Rgba {
  // Stays false unless the whole decode succeeds. Test it before reading pixels: a file refused at
  // its header leaves pixels empty and both sizes 0.
  bool ok = false;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // Channels 0 to 3 are red, green, blue and alpha. There is no bounds check, so x and y must lie
  // inside the image. In a 768 pixel wide image At(384, 7, 3) reads byte (7 * 768 + 384) * 4 + 3 =
  // 23043.
  uint8_t At(int x, int y, int channel) const {
    return pixels[(static_cast<size_t>(y) * width + x) * 4 + channel];
  }
};

// Decodes in two steps, header first and pixels second, because the buffer can be sized only once
// the header has given the width and height. Failure is told through ok, not by an exception, so
// the caller can assert on it with its own context.
Rgba DecodePng(const std::vector<uint8_t> &bytes) {
  Rgba r;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return r;
  // This must come after the header is read, which fills in the file's own format, and before
  // PNG_IMAGE_SIZE, which computes from the format. Asking for RGBA makes libpng convert grey,
  // palette or opaque files to four bytes a pixel, so At works alike for all of them.
  image.format = PNG_FORMAT_RGBA;
  r.pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, top row first, which is the layout At
  // indexes.
  r.ok = png_image_finish_read(&image, nullptr, r.pixels.data(), 0, nullptr) != 0;
  r.width = image.width;
  r.height = image.height;
  return r;
}

// Ink pixels of a classic BMP (palette index 0) as a PNG's would be: true
// where the pixel at (x, y from the top) is ink.
std::vector<bool> InkOfBmp(const std::vector<uint8_t> &bmp) {
  // The size is fixed at 768 x 768, and 768 is a multiple of four, so the rows have no padding.
  // The bytes are indexed unchecked: the caller first asserts that the file has 590902 of them,
  // that is 1078 + 768 * 768.
  std::vector<bool> ink(768 * 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 768; ++x)
      ink[static_cast<size_t>(y) * 768 + x] = bmp[1078 + static_cast<size_t>(767 - y) * 768 + x] == 0;
  return ink;
}

// Ink is a pixel that is fully opaque and has blue 212, the blue of the default ink, so this works
// only for images made without --ink. Alpha is tested as well because the colour stored under
// transparent paper means nothing. The result has the layout of InkOfBmp, and the two can be
// compared directly.
std::vector<bool> InkOfPng(const Rgba &png) {
  std::vector<bool> ink(768 * 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 768; ++x)
      ink[static_cast<size_t>(y) * 768 + x] = png.At(x, y, 3) == 255 && png.At(x, y, 2) == 212;
  return ink;
}

// The sampling factors of a JPEG's first (luma) component, from its frame
// header: 0x22 when the colour is kept at half the resolution each way
// (4:2:0), 0x11 when whole; -1 without a frame header.
int LumaSampling(const std::vector<uint8_t> &jpeg) {
  // Starts at 2, past the two-byte start marker, and steps from segment to segment. The bound of i
  // + 11 keeps each byte read below inside the buffer, and a byte other than 0xFF where a marker
  // should be ends the walk.
  for (size_t i = 2; i + 11 < jpeg.size() && jpeg[i] == 0xFF;) {
    // 0xC0 to 0xC2 are the baseline, extended and progressive frame headers. From the marker on
    // they hold marker (2 bytes), length (2), precision (1), height (2), width (2), component
    // count (1), first component's id (1) and then its sampling factors, at offset 11.
    if (jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2)
      return jpeg[i + 11];
    // The length is big-endian and counts its own two bytes but not the marker's, hence the extra
    // 2. A JFIF segment of length 16 moves i from 2 to 20.
    i += 2 + (static_cast<size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  }
  return -1;
}

// The texts stay within code page 866, the № sign included, so the same seal can be given in a
// classic file, in a code page 866 file and as UTF-8 options. A character outside that page would
// break the comparison of the forms.
const std::string kLine1 = "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ * ВЕКТОР *";
const std::string kLine2 = "г. МОСКВА * ОГРН 1234567890123 *";
const std::string kCcw1 = "ДЛЯ ДОКУМЕНТОВ";
const std::string kCentre1 = "БУХГАЛТЕРИЯ";
const std::string kCentre2 = "№ 2";

// One seal in both forms: the classic switches with their file, and the
// same seal as modern options.
struct SameSeal {
  // Shown in failure messages only; no test chooses by it.
  const char *name;
  // Besides going on the command line, these decide which groups ClassicFile writes, by a plain
  // search for "/u" and "/t". A new row must not hold either pair of characters by chance, for
  // example in a picture's path.
  std::string classicSwitches;
  // Lines in counterClockwise or centre reach the classic file only if the row's switches hold /u
  // or /t, while the modern forms take them as they are. A row that fills a group without its
  // switch would describe two different seals.
  std::vector<std::string> clockwise, counterClockwise, centre;
  // Options other than the text. There is nothing here for /u and /t, since in the modern form the
  // lines themselves say that their group exists.
  std::string modernSwitches;
};

// Builds the classic input: for each group a count and then its lines, with CR LF and in code page
// 866. The "text centre" row gives 1, its line, 2 and the two centre lines, with no sign of the
// absent counter-clockwise group; the reader knows from the switches what to expect.
std::string ClassicFile(const SameSeal &s) {
  std::string f;
  auto group = [&](const std::vector<std::string> &lines) {
    f += std::to_string(lines.size()) + "\r\n";
    for (const std::string &l : lines)
      f += Cp866(l) + "\r\n";
  };
  group(s.clockwise);
  // The groups keep this order, clockwise, counter-clockwise, centre, whatever the order of the
  // switches on the command line.
  if (s.classicSwitches.find("/u") != std::string::npos)
    group(s.counterClockwise);
  if (s.classicSwitches.find("/t") != std::string::npos)
    group(s.centre);
  return f;
}

// The modern file: all three groups, in UTF-8 with LF, or in code page 866
// with CR LF.
std::string ModernFile(const SameSeal &s, bool cp866) {
  std::string f;
  const std::string end = cp866 ? "\r\n" : "\n";
  // An empty group still gets its count line, unlike in the classic file, because no switch tells
  // the modern reader which groups are there. The "emblem" row becomes 2, its two lines, 0 and 0.
  for (const auto *lines : {&s.clockwise, &s.counterClockwise, &s.centre}) {
    f += std::to_string(lines->size()) + end;
    // Only the text needs converting; the counts are ASCII digits, which are the same bytes in
    // both encodings.
    for (const std::string &l : *lines)
      f += (cp866 ? Cp866(l) : l) + end;
  }
  return f;
}

// Gives the seal as repeated options, which keep the order of lines within a group. Each text is
// quoted for the shell, since it holds spaces and asterisks that would otherwise be split or
// expanded to file names.
std::string OptionLines(const SameSeal &s) {
  std::string args;
  for (const std::string &l : s.clockwise)
    args += " --line " + Quote(l);
  for (const std::string &l : s.counterClockwise)
    args += " --ccw-line " + Quote(l);
  for (const std::string &l : s.centre)
    args += " --centre-line " + Quote(l);
  return args;
}

// Each row but the last varies one feature, so a failure points at it by name; the last combines
// four switches. The picture row relies on WritePicture having put picture.bmp in the run's
// directory.
const SameSeal kSameSeals[] = {
    {"emblem", "", {kLine1, kLine2}, {}, {}, ""},
    {"text centre", "/t", {kLine1}, {}, {kCentre1, kCentre2}, ""},
    {"picture", "/ppicture.bmp", {kLine1, kLine2}, {}, {}, "--picture picture.bmp"},
    {"double frame", "/l", {kLine1, kLine2, kLine2}, {}, {}, "--double-frame"},
    {"glyph star", "/s", {kLine1, kLine2}, {}, {}, "--glyph-star"},
    {"counter-clockwise lines", "/u", {kLine1}, {kCcw1, kLine2}, {}, ""},
    {"every group", "/u /t /l /s", {kLine1, kLine2}, {kCcw1}, {kCentre1}, "--double-frame --glyph-star"},
};

// A checkerboard of 10-pixel cells: odd cells hold index 7, even ones run through 0 to 3. Pixel
// (10, 0) is 7 and pixel (1, 1) is 1. The width of 90 is no multiple of four, so each row carries
// two padding bytes that the reader has to skip.
void WritePicture(const TempDir &dir) {
  dir.Write("picture.bmp", Bmp(90, 70, [](int x, int y) { return (x / 10 + y / 10) % 2 ? 7 : (x * y) % 4; }));
}

// The classic run sets the reference image for each seal, and four modern ways of giving the same
// seal must match it byte for byte. Each seal has a fresh directory, so the listing at the end can
// name exactly what should be there.
TEST(ModernCli, SamePixelsAsTheClassicForm) {
  for (const SameSeal &s : kSameSeals) {
    TempDir dir;
    WritePicture(dir);
    dir.Write("classic.txt", ClassicFile(s));
    dir.Write("utf8.txt", ModernFile(s, false));
    dir.Write("cp866.txt", ModernFile(s, true));
    // The classic form is given no output name; its image is then read from zolvo.bmp.
    ASSERT_EQ(ZolvoRun(dir, s.classicSwitches + " /fclassic.txt").code, 0) << s.name;
    const std::vector<uint8_t> classic = ReadBytes(dir.path / "zolvo.bmp");
    // 1078 bytes of headers and palette plus 768 * 768 pixels. It is asserted, not just expected,
    // because InkOfBmp later indexes the file on the strength of this size.
    ASSERT_EQ(classic.size(), 590902u);

    // The text as options, as a UTF-8 file, as a code page 866 file and from standard input. Only
    // the code page 866 form needs --encoding.
    const std::string forms[] = {OptionLines(s) + " " + s.modernSwitches, "-i utf8.txt " + s.modernSwitches,
                                 "-i cp866.txt --encoding cp866 " + s.modernSwitches,
                                 "-i - " + s.modernSwitches};
    for (const std::string &form : forms) {
      // The form that starts with "-i -" gets the UTF-8 file on standard input and the others get
      // /dev/null, so a run that read its input by mistake would meet the end at once and not
      // hang.
      const Outcome r = ZolvoRun(dir, "-q " + form + " -o modern.bmp", "LC_ALL=C.UTF-8",
                                 form.find("-i -") == 0 ? "<utf8.txt" : "</dev/null");
      // Asserted before the images are compared: the forms write the same modern.bmp, and after a
      // failed run the file there would be the previous form's.
      ASSERT_EQ(r.code, 0) << s.name << ": " << form << ": " << r.err;
      EXPECT_TRUE(r.err.empty()) << r.err;
      EXPECT_EQ(ReadBytes(dir.path / "modern.bmp"), classic) << s.name << ": " << form;
    }
    // The PNG holds the same pixels.
    ASSERT_EQ(ZolvoRun(dir, OptionLines(s) + " " + s.modernSwitches + " -o modern.png").code, 0);
    const Rgba png = DecodePng(ReadBytes(dir.path / "modern.png"));
    ASSERT_TRUE(png.ok);
    // The two formats share no bytes to compare, one being a palette and the other RGBA, so both
    // are reduced to a mask of ink pixels.
    EXPECT_EQ(InkOfPng(png), InkOfBmp(classic)) << s.name;
    // No snapshot files and nothing else left behind: the inputs and the images.
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"classic.txt", "cp866.txt", "modern.bmp", "modern.png",
                                                    "picture.bmp", "utf8.txt", "zolvo.bmp"}));
  }
}

TEST(ModernCli, PngPictureGivesTheCentreOfTheSameBmp) {
  TempDir dir;
  // A disc of radius 20 round (30, 25), a strip along the left edge and one along the bottom. The
  // strips have no counterpart opposite, so a picture mirrored or read upside down would give a
  // different centre.
  auto ink = [](int x, int y) { return (x - 30) * (x - 30) + (y - 25) * (y - 25) < 400 || x < 5 || y > 45; };
  dir.Write("picture.bmp", Bmp(60, 50, [&](int x, int y) { return ink(x, y) ? 0 : 1; }));
  // Ink is dark and opaque; the paper is light, or dark but transparent.
  dir.Write("picture.png", GreyPng(
                               60, 50, [&](int x, int y) { return ink(x, y) ? 40 : (x % 2 ? 250 : 20); },
                               [&](int x, int y) { return ink(x, y) ? 255 : (x % 2 ? 255 : 0); }));
  ASSERT_EQ(ZolvoRun(dir, "--picture picture.bmp -o bmp.bmp").code, 0);
  // The PNG's paper alternates by column between opaque grey 250 and grey 20 at alpha 0. That 20
  // is darker than the ink's 40, so only a reader that looks at alpha before darkness gets the
  // same centre as from the BMP.
  ASSERT_EQ(ZolvoRun(dir, "--picture picture.png -o png.bmp").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "png.bmp"), ReadBytes(dir.path / "bmp.bmp"));
  // A threshold of 30 takes none of the grey-40 ink.
  ASSERT_EQ(ZolvoRun(dir, "--picture picture.png --threshold 30 -o light.bmp").code, 0);
  // With no ink found in the picture the centre should be empty, so the reference for the low
  // threshold is a seal made with no centre at all.
  ASSERT_EQ(ZolvoRun(dir, "--centre none -o none.bmp").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "light.bmp"), ReadBytes(dir.path / "none.bmp"));
  // Keeps the equalities above from passing for nothing: if pictures were ignored altogether, all
  // of these files would be alike.
  EXPECT_NE(ReadBytes(dir.path / "bmp.bmp"), ReadBytes(dir.path / "none.bmp"));
}

// A BMP stored top down (a negative height) is read upright: the same centre
// as the bottom-up file of the same picture.
TEST(ModernCli, TopDownPictureIsReadUpright) {
  TempDir dir;
  // A width of 61 gives rows of 64 bytes, three of them padding, so the reversal below has to move
  // whole stored rows and not just w bytes.
  const int w = 61, h = 50, row = (w + 3) / 4 * 4;
  // A triangle below the diagonal and a patch at the top right. Turned upside down it is a
  // different picture, which is what lets the comparison notice a wrong row order.
  const std::string up = Bmp(w, h, [](int x, int y) { return x < y || (x > 40 && y < 10) ? 0 : 1; });
  std::string down = up;
  // Copies the stored rows in reverse and leaves the headers and palette alone. Row 0 of the new
  // file comes from 1078 + 49 * 64 = 4214, the last row of the old one, which is the top of the
  // picture.
  for (int r = 0; r < h; ++r)
    down.replace(1078 + static_cast<size_t>(r * row), row, up, 1078 + static_cast<size_t>((h - 1 - r) * row),
                 row);
  // Minus 50 in two's complement is 0xFFFFFFCE; the loop stores it lowest byte first, as CE FF FF
  // FF, over the height at bytes 22 to 25.
  const uint32_t negative = static_cast<uint32_t>(-h);
  for (int i = 0; i < 4; ++i)
    down[22 + i] = static_cast<char>(negative >> (8 * i));
  dir.Write("up.bmp", up);
  dir.Write("down.bmp", down);
  ASSERT_EQ(ZolvoRun(dir, "--picture up.bmp -o up-seal.bmp").code, 0);
  const Outcome r = ZolvoRun(dir, "--picture down.bmp -o down-seal.bmp");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir.path / "down-seal.bmp"), ReadBytes(dir.path / "up-seal.bmp"));
  // Shows that the picture was drawn at all; two empty centres would be equal too.
  ASSERT_EQ(ZolvoRun(dir, "--centre none -o none.bmp").code, 0);
  EXPECT_NE(ReadBytes(dir.path / "down-seal.bmp"), ReadBytes(dir.path / "none.bmp"));
  // Cut short, its bottom rows are missing: refused as any cut-off picture.
  dir.Write("cut.bmp", down.substr(0, 1078 + 5 * static_cast<size_t>(row)));
  // The header still promises 50 rows and five are there. The exit code is 65, for bad data, since
  // the file itself could be opened.
  EXPECT_EQ(ZolvoRun(dir, "--picture cut.bmp -o cut-seal.bmp").code, 65);
}

// Effects: the modern options and the dialogue's answers for the same runs.
struct SameEffects {
  // Effects are applied in the order given, and a --pattern holds for the effects after it until
  // the next --pattern.
  const char *modern;
  const char *answers; // after the classic run's "look?" N
};

TEST(ModernCli, EffectsAsTheDialogueMakesThem) {
  // After Y an answer picks 1 for smear or 2 for knock-out with its amount; a smear is then asked
  // its tolerance, and both are asked a pattern. The rows also pin the modern defaults: --smear
  // 500:3 without a pattern matches the answer 9, and --smear 200 without a tolerance matches 3.
  // In the third row that last smear still uses pattern 5 from the option before it.
  const SameEffects cases[] = {
      {"--smear 500:3", "Y 1 500\n3\n9\n"},
      {"--pattern 0 --knock-out 2000", "Y 2 2000\n0\n"},
      {"--pattern 1 --knock-out 1500 --pattern 5 --smear 300:0 --smear 200",
       "Y 2 1500\n1\nN Y 1 300\n0\n5\nN Y 1 200\n3\n5\n"},
      {"--pattern 4 --smear 0:9 --pattern 8 --knock-out 65535", "Y 1 0\n9\n4\nN Y 2 65535\n8\n"},
  };
  for (const SameEffects &c : cases) {
    // The second seed is above 2147483647 but fits in 32 unsigned bits, so it would show a seed
    // that passes through a signed 32-bit number on either path.
    for (const char *seed : {"7", "4000000000"}) {
      TempDir dir;
      dir.Write("seal.txt", "2\r\n" + Cp866(kLine1) + "\r\n" + Cp866(kLine2) + "\r\n");
      // The leading N declines the look at the plain seal. Between effects "N Y" declines a look
      // and asks for another effect; the closing "N N" declines both and ends the dialogue.
      dir.Write("answers", std::string("N ") + c.answers + "N N\n");
      // The classic form takes its seed from the ZOLVO_SEED variable and the modern run below from
      // --seed. Both must feed the generator alike for the images to match.
      ASSERT_EQ(
          ZolvoRun(dir, "/fseal.txt", std::string("LC_ALL=C.UTF-8 ZOLVO_SEED=") + seed, "<answers").code, 0);
      const Outcome r = ZolvoRun(dir, "-i seal.txt --encoding cp866 " + std::string(c.modern) + " --seed " +
                                          seed + " -o modern.bmp");
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(ReadBytes(dir.path / "modern.bmp"), ReadBytes(dir.path / "zolvo.bmp"))
          << c.modern << " seed " << seed;
    }
  }
}

TEST(ModernCli, VerboseNamesTheFreshSeedThatRepeatsTheRun) {
  TempDir dir;
  // No --seed is given, so the program picks one itself; -v makes it say which.
  const Outcome first = ZolvoRun(dir, "-v --line WORN --knock-out 3000 -o first.png");
  ASSERT_EQ(first.code, 0) << first.err;
  const size_t at = first.err.find("--seed ");
  ASSERT_NE(at, std::string::npos) << first.err;
  // Takes the run of digits after "--seed ", which is seven characters long. If the match is at
  // 100 and the first non-digit at 110, the seed is the three characters from 107.
  const std::string seed =
      first.err.substr(at + 7, first.err.find_first_not_of("0123456789", at + 7) - at - 7);
  ASSERT_EQ(ZolvoRun(dir, "--line WORN --knock-out 3000 --seed " + seed + " -o again.png").code, 0);
  // Byte equality shows that the printed seed is the one the first run used, not merely a number
  // of the right form.
  EXPECT_EQ(ReadBytes(dir.path / "again.png"), ReadBytes(dir.path / "first.png"));
}

// Every kind of failure: its exit code, its one line, and no output file.
struct Failure {
  // Put into a shell command as it stands, so quotes, $(...) and redirections in it have their
  // shell meaning.
  const char *args;
  int code;
  const char *message; // the whole line on standard error
};

TEST(ModernCli, EveryFailureHasItsCodeAndItsLine) {
  // The codes follow sysexits: 64 for a command line that makes no sense, 65 for content that
  // cannot be used, 66 for an input that cannot be read and 73 for an output that cannot be
  // created. Text given by --line that is not UTF-8, or that the font lacks, is 65: the option is
  // well formed and its content is at fault.
  const Failure cases[] = {
      {"--frame", 64, "zolvo: --frame: unknown option (zolvo --help lists them)"},
      {"--d", 64, "zolvo: --d: ambiguous option; say more of its name (zolvo --help lists them)"},
      {"-x", 64, "zolvo: -x: unknown option (zolvo --help lists them)"},
      {"--quiet=yes", 64, "zolvo: --quiet: takes no value"},
      {"--line", 64, "zolvo: --line: needs a value (zolvo --help says which)"},
      {"-q /t", 64, "zolvo: /t: a switch of the classic form; the modern form says --centre-line TEXT"},
      {"-q /fseal.txt", 64, "zolvo: /fseal.txt: a switch of the classic form; the modern form says -i FILE"},
      {"-q seal.txt", 64,
       "zolvo: seal.txt: unexpected argument (the seal's text is given by --line or -i FILE)"},
      {"--dpi 0", 64, "zolvo: --dpi: '0' is not a whole number from 1 to 100000"},
      {"--smear 10:300", 64, "zolvo: --smear: tolerance: '300' is not a whole number from 0 to 255"},
      {"--pattern 10 --smear 5", 64, "zolvo: --pattern: '10' is not a whole number from 0 to 9"},
      {"--smear 5 --pattern 3", 64, "zolvo: --pattern 3: no --smear or --knock-out follows it"},
      {"--threshold 100", 64,
       "zolvo: --threshold 100: no --picture takes it (only a PNG picture has grey levels to hold to a "
       "threshold)"},
      {"--invert", 64,
       "zolvo: --invert: no --picture takes it (only a PNG picture has grey levels to invert)"},
      {"--seed -1", 64, "zolvo: --seed: '-1' is not a whole number from 0 to 4294967295"},
      {"--ink bleu", 64,
       "zolvo: --ink: 'bleu' is not a colour; use a CSS colour name (such as red), #RGB, #RRGGBB or "
       "#RRGGBBAA "
       "(AA the opacity), such as #0404D4"},
      {"--ink '#0404d'", 64, "zolvo: --ink: '#0404d' is not a colour; use a CSS colour name"},
      {"--background gray50", 64,
       "zolvo: --background: 'gray50' is not a background; use none (or transparent), a CSS colour name "
       "(such "
       "as white), #RGB, #RRGGBB or #RRGGBBAA"},
      {"--diameter 40mm", 64,
       "zolvo: --diameter: '40mm' is not a size in millimetres (a number above 0, at most 10000)"},
      {"--dpi 300 --diameter 40", 64,
       "zolvo: --dpi and --diameter both set the print size; give one of them"},
      {"--picture p.bmp --centre none", 64,
       "zolvo: --picture and --centre both choose the centre; give one of them"},
      // Every option that names a file refuses an empty name alike.
      {"--json-out ''", 64, "zolvo: --json-out: the file name is empty"},
      {"--picture ''", 64, "zolvo: --picture: the file name is empty"},
      {"-i ''", 64, "zolvo: -i: the file name is empty"},
      {"--input=", 64, "zolvo: --input: the file name is empty"},
      {"--spec ''", 64, "zolvo: --spec: the file name is empty"},
      {"--jobs 2", 64, "zolvo: --jobs: only a batch (--batch FILE) has records to share out"},
      {"--shard 0/2", 64, "zolvo: --shard: only a batch (--batch FILE) has records to share out"},
      {"--encoding koi8-r", 64,
       "zolvo: --encoding: 'koi8-r' is not an encoding zolvo reads; use utf-8 or cp866"},
      {"--line 1 --line 2 --line 3 --line 4 --line 5 --line 6", 64,
       "zolvo: --line: given more than 5 times; a group holds at most 5 lines"},
      {"-o seal.tiff", 64,
       "zolvo: seal.tiff: cannot tell the image format from the name; end it in .png, .bmp, .svg, .jpg, "
       ".jpeg "
       "or .pdf"},
      {"-o seal.pdf", 64,
       "zolvo: seal.pdf: a PDF image is made of a designed seal's outlines; choose a design (--preset NAME) "
       "or write a .svg"},
      {"--centre-line A --picture p.bmp", 64,
       "zolvo: --centre-line: the centre holds text lines, so it cannot also hold a picture"},
      {"--line 'ЖУРНАЛ 日本' --centre-line '«X»'", 65,
       "zolvo: the font has no '日' (U+65E5, --line 1, column 8), '本' (U+672C, --line 1, column 9), '«' "
       "(U+00AB, --centre-line 1, column 1), '»' (U+00BB, --centre-line 1, column 3); --translit writes the "
       "nearest letters it has"},
      {"--translit --line A --line 'x 日'", 65,
       "zolvo: the font has no '日' (U+65E5, --line 2, column 3), nor letters to write it as; "
       "--allow-missing draws it blank"},
      {"--translit --line '日 «» 本'", 65,
       "zolvo: the font has no '日' (U+65E5, --line 1, column 1), '本' (U+672C, --line 1, column 6), nor "
       "letters to write them as; --allow-missing draws them blank"},
      {"--line '日' --line \"$(printf '\\377')\"", 65,
       "zolvo: --line 2, column 1: not UTF-8 text (--encoding cp866 reads a classic file)"},
      {"-i notutf8.txt", 65,
       "zolvo: notutf8.txt:2:3: not UTF-8 text (--encoding cp866 reads a classic file)"},
      {"-i six.txt", 65, "zolvo: six.txt:1: 6 clockwise lines; a group holds at most 5"},
      {"-i count.txt", 65,
       "zolvo: count.txt:3: the count of counter-clockwise lines must be a whole number from 0 to 5, not "
       "'two'"},
      {"-i four.txt --line E --line F", 65,
       "zolvo: four.txt: the clockwise group would hold 6 lines (4 from the file, 2 from --line); at most 5 "
       "fit"},
      {"-i long.txt", 65, "zolvo: long.txt:2: 256 characters; a line holds at most 255"},
      {"--picture text.bmp", 65, "zolvo: text.bmp: not a BMP or PNG picture"},
      {"--picture broken.png", 65, "zolvo: broken.png: a broken PNG picture: "},
      {"--picture negative.bmp", 65, "zolvo: negative.bmp: the picture's header gives a negative width"},
      {"--picture deep.bmp", 65,
       "zolvo: deep.bmp: not a BMP the centre can use: 24 bits per pixel, not 8; give an uncompressed 8-bit "
       "BMP, or "
       "a PNG"},
      {"--picture short.bmp", 65,
       "zolvo: short.bmp: not a BMP the centre can use: cut short: 5 of its 10 rows are in the file; give an "
       "uncompressed 8-bit BMP, or a PNG"},
      {"-i missing.txt", 66, "zolvo: missing.txt: cannot read the seal text: No such file or directory"},
      {"-i .", 66, "zolvo: .: cannot read the seal text: Is a directory"},
      {"--picture missing.png", 66, "zolvo: missing.png: cannot read the picture: No such file or directory"},
      {"-o no/such/dir/seal.png", 73,
       "zolvo: no/such/dir/seal.png: cannot create the image: No such file or directory"},
  };
  for (const Failure &c : cases) {
    // A fresh directory for each case, holding all the fixtures whether the case uses them or not,
    // so nothing left by one case can help or hurt the next.
    TempDir dir;
    dir.Write("notutf8.txt", "1\nAB\xC3"
                             "C\n");
    dir.Write("six.txt", "6\nA\nB\nC\nD\nE\nF\n");
    dir.Write("count.txt", "1\nA\ntwo\n");
    // Four lines are fine on their own; the case adds two by --line, and the total of six passes
    // the limit of five.
    dir.Write("four.txt", "4\nA\nB\nC\nD\n");
    // 255 letters A and one Cyrillic letter make 256 characters but 257 bytes in UTF-8. The
    // message says 256, so it is characters that are counted.
    dir.Write("long.txt", "1\n" + std::string(255, 'A') + "Ж\n");
    dir.Write("text.bmp", "just some text");
    // The PNG signature is whole, so the file is taken for a PNG and fails as a broken one, while
    // text.bmp, with no known signature, fails as no picture at all.
    dir.Write("broken.png", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR broken");
    std::string negative = Bmp(10, 10, [](int, int) { return 0; });
    // Byte 21 is the top byte of the width. With 0xFF there the width of 10 becomes 0xFF00000A,
    // which is negative as a signed number.
    negative[21] = '\xFF';
    dir.Write("negative.bmp", negative);
    std::string deep = Bmp(10, 10, [](int, int) { return 0; });
    // Changes the bits per pixel from 8 to 24 and leaves the rest as it was, so the depth is the
    // one thing wrong.
    deep[28] = 24;
    dir.Write("deep.bmp", deep);
    // Keeps five of the ten rows, each 12 bytes with padding, while the header still says 10. The
    // message quotes both numbers.
    dir.Write("short.bmp", Bmp(10, 10, [](int, int) { return 0; }).substr(0, 1078 + 5 * 12));
    // Stands where the image is to go. Its survival shows that a failing run does not empty or
    // replace an existing file on its way to the error.
    dir.Write("seal.png", "the old image");
    const std::vector<std::string> before = Files(dir);
    // The arguments of the case come after the common -o, so a case that has its own -o gives the
    // option a second time, and its message names that later file.
    const Outcome r = ZolvoRun(dir, "-o seal.png " + std::string(c.args));
    EXPECT_EQ(r.code, c.code) << c.args;
    // Compares only as much of the line as the case spells out. This lets a message stop early
    // where the rest is not pinned, as broken.png does after its last colon.
    EXPECT_EQ(r.err.substr(0, std::strlen(c.message)), c.message) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
    // Nothing new, and the old image as it was.
    EXPECT_EQ(Files(dir), before) << c.args;
    const std::vector<uint8_t> old = ReadBytes(dir.path / "seal.png");
    EXPECT_EQ(std::string(old.begin(), old.end()), "the old image") << c.args;
  }
}

// The ground truth and the labels beside the image: what cannot be made at
// all is 73, as for the image.
TEST(ModernCli, SideFilesThatCannotBeMadeAreCode73) {
  const Failure cases[] = {
      {"--json-out no/dir/s.json", 73,
       "zolvo: no/dir/s.json: cannot create the ground truth: No such file or directory"},
      {"--json-out .", 73, "zolvo: .: cannot create the ground truth: Is a directory"},
      {"--labels no/dir/l.txt", 73,
       "zolvo: no/dir/l.txt: cannot append the labels: No such file or directory"},
      {"--labels .", 73, "zolvo: .: cannot append the labels: Is a directory"},
  };
  // The seal itself is good in these cases, so the side file is the sole reason to fail. Here the
  // whole of standard error is compared, newline included.
  for (const Failure &c : cases) {
    TempDir dir;
    dir.Write("seal.png", "the old image");
    const Outcome r = ZolvoRun(dir, "--line AB -o seal.png " + std::string(c.args));
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_EQ(r.err, std::string(c.message) + "\n") << c.args;
    // A ground truth that cannot be made leaves the image as it was.
    if (std::string(c.args).find("--json-out") != std::string::npos) {
      const std::vector<uint8_t> old = ReadBytes(dir.path / "seal.png");
      EXPECT_EQ(std::string(old.begin(), old.end()), "the old image") << c.args;
    }
  }
}

TEST(ModernCli, StandardOutputTakesThePngAndAFullDiskIsAWriteError) {
  TempDir dir;
  ASSERT_EQ(ZolvoRun(dir, "--line PIPE -o file.png").code, 0);
  const Outcome piped = ZolvoRun(dir, "--line PIPE -o -");
  ASSERT_EQ(piped.code, 0) << piped.err;
  const std::vector<uint8_t> file = ReadBytes(dir.path / "file.png");
  // Byte equality also shows that nothing else, such as a message, is mixed into standard output
  // with the image.
  EXPECT_EQ(std::vector<uint8_t>(piped.out.begin(), piped.out.end()), file);
  // /dev/full can be opened but refuses each write for lack of space. The output exists and the
  // write fails, hence 74, an input/output error, and not 73. The redirection works because the
  // arguments pass through a shell.
  const Outcome full = ZolvoRun(dir, "--line PIPE -o - >/dev/full");
  EXPECT_EQ(full.code, 74);
  EXPECT_EQ(full.err, "zolvo: standard output: cannot write the image: No space left on device\n");
}

// The ground truth or the labels go to standard output under the name -, as
// the image does; two of them there at once is refused.
TEST(ModernCli, GroundTruthAndLabelsToStandardOutput) {
  TempDir dir;
  // Writes both side files once as the reference. The runs below repeat -o file.png because the
  // image's name is part of the label line, so another name would change the bytes.
  ASSERT_EQ(ZolvoRun(dir, "--line PIPE -o file.png --json-out file.json --labels file.txt").code, 0);
  const Outcome json = ZolvoRun(dir, "--line PIPE -o file.png --json-out -");
  ASSERT_EQ(json.code, 0) << json.err;
  const std::vector<uint8_t> truth = ReadBytes(dir.path / "file.json");
  EXPECT_EQ(json.out, std::string(truth.begin(), truth.end()));
  const Outcome labels = ZolvoRun(dir, "--line PIPE -o file.png --labels -");
  ASSERT_EQ(labels.code, 0) << labels.err;
  const std::vector<uint8_t> line = ReadBytes(dir.path / "file.txt");
  EXPECT_EQ(labels.out, std::string(line.begin(), line.end()));
  // A dash taken for a file name would have left a file called - in the directory.
  EXPECT_FALSE(fs::exists(dir.path / "-"));
  // Each pair that can be made of the three outputs. The refusal is a usage error, 64, and
  // standard output stays empty, so the clash is found before anything is written there.
  for (const char *both : {"-o - --json-out -", "-o - --labels -", "-o a.png --json-out - --labels -"}) {
    const Outcome r = ZolvoRun(dir, std::string("--line PIPE ") + both);
    EXPECT_EQ(r.code, 64) << both;
    EXPECT_EQ(r.err, "zolvo: -o, --json-out and --labels: only one of them can be - (standard output)\n");
    EXPECT_TRUE(r.out.empty()) << both;
  }
  // The same full device as for the image: the message differs in naming the ground truth, and the
  // code is again 74.
  const Outcome full = ZolvoRun(dir, "--line PIPE -o a.png --json-out - >/dev/full");
  EXPECT_EQ(full.code, 74);
  EXPECT_EQ(full.err, "zolvo: standard output: cannot write the ground truth: No space left on device\n");
  EXPECT_FALSE(fs::exists(dir.path / "-"));
}

// Runs zolvo with one of its descriptors (1 or 2) on a pseudo-terminal;
// returns what reached the terminal.
std::string AtTerminal(const TempDir &dir, const std::string &args, int fd, Outcome &outcome) {
  int master = -1, slave = -1;
  // The text returned here is not empty and holds no progress line, so the checks in the test fail
  // visibly if no terminal could be opened.
  if (!zolvo::test::OpenPseudoTerminal(master, slave))
    return "no terminal";
  // ptsname returns a pointer to static storage, so the name is copied into a string before the
  // other thread uses it.
  const std::string terminal = ptsname(master);
  // Tells the reading loop that the program has ended. It is atomic because one thread sets it and
  // the other polls it; outcome needs no such care, as the caller looks at it only after the join.
  std::atomic<bool> done = false;
  // ZolvoRun returns when the program has ended, so it runs in a thread of its own while this one
  // empties the terminal. The last argument is a shell redirection such as 2>/dev/pts/5, which
  // sends just the chosen descriptor to the terminal.
  std::thread run([&] {
    outcome = ZolvoRun(dir, args, "LC_ALL=C.UTF-8", "</dev/null", std::to_string(fd) + ">" + terminal);
    done = true;
  });
  // Read while it runs, so that it never waits for the terminal; what is
  // still on its way when it has ended comes before a mark written after.
  std::string seen;
  char buffer[4096];
  while (!done) {
    pollfd p{master, POLLIN, 0};
    // Waits at most 20 milliseconds, so the loop comes back to look at done even when the program
    // prints nothing, as with -q.
    if (poll(&p, 1, 20) > 0)
      if (const ssize_t n = read(master, buffer, sizeof buffer); n > 0)
        seen.append(buffer, static_cast<size_t>(n));
  }
  run.join();
  seen += zolvo::test::SentToTerminal(master, slave);
  // The slave side is kept open until all has been read. With no slave open the master would
  // report a hang-up, and the last output could no longer be fetched in this way.
  close(slave);
  close(master);
  return seen;
}

TEST(ModernCli, ProgressOnlyAtATerminalAndNoImageOnOne) {
  TempDir dir;
  Outcome r;
  // --knock-out is here for the last stage as well as the first three: without an effect there
  // would be no effect progress to find. Each stage text starts with a carriage return, so it
  // overwrites the one before it on the same line.
  const std::string progress = AtTerminal(dir, "--line 'A LINE OF LETTERS' --knock-out 500 -o a.png", 2, r);
  ASSERT_EQ(r.code, 0);
  for (const char *stage :
       {"\rzolvo: rings 100%", "\rzolvo: centre 100%", "\rzolvo: lettering 100%", "\rzolvo: effect 100%"})
    EXPECT_NE(progress.find(stage), std::string::npos) << stage << " in " << progress;
  // The line is wiped at the end: blanks, and the cursor back at its start.
  EXPECT_EQ(progress.back(), '\r');
  EXPECT_TRUE(AtTerminal(dir, "-q --line QUIET -o q.png", 2, r).empty());
  // Not a terminal: nothing at all.
  const Outcome plain = ZolvoRun(dir, "--line 'A LINE' --smear 50 -o b.png");
  EXPECT_EQ(plain.code, 0);
  EXPECT_TRUE(plain.err.empty()) << plain.err;

  // Only descriptor 1 is the terminal this time, so the message on standard error is still
  // captured in the outcome, and an empty screen shows that no image bytes got out.
  const std::string screen = AtTerminal(dir, "--line X -o -", 1, r);
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err.rfind("zolvo: -o -: standard output is a terminal", 0), 0u) << r.err;
  EXPECT_TRUE(screen.empty());
}

TEST(ModernCli, TheLookOptionsReachTheFile) {
  TempDir dir;
  ASSERT_EQ(ZolvoRun(dir, "--line LOOK --ink '#102030' --background '#F0E0D0' --dpi 300 -o look.png").code,
            0);
  // The two points lie on the vertical centre line, x = 384, near the top edge, where lettering
  // cannot interfere: one meets ring ink, the other bare paper.
  const Rgba png = DecodePng(ReadBytes(dir.path / "look.png"));
  ASSERT_TRUE(png.ok);
  // (384, 7) lies on the outer ring; (384, 2) outside it.
  EXPECT_EQ((std::vector<int>{png.At(384, 7, 0), png.At(384, 7, 1), png.At(384, 7, 2), png.At(384, 7, 3)}),
            (std::vector<int>{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ((std::vector<int>{png.At(384, 2, 0), png.At(384, 2, 1), png.At(384, 2, 2), png.At(384, 2, 3)}),
            (std::vector<int>{0xF0, 0xE0, 0xD0, 255}));
  ASSERT_EQ(ZolvoRun(dir, "--line LOOK -o clear.png").code, 0);
  const Rgba clear = DecodePng(ReadBytes(dir.path / "clear.png"));
  // Without options the paper is fully transparent and the ink has blue 212, the value InkOfPng
  // depends on.
  EXPECT_EQ(clear.At(384, 2, 3), 0);
  EXPECT_EQ(clear.At(384, 7, 2), 212);

  // Colours as CSS writes them, an ink's opacity, none for no paper.
  struct Colours {
    std::string ink, background;
    std::vector<int> inkPixel, paperPixel; // red, green, blue, alpha (the paper's colour unseen at alpha 0)
  };
  // The -1 entries stand for a paper colour that is not compared. A fourth pair of digits is the
  // opacity, 80 being 128 of 255, and in the short form each digit is doubled, so #fff8 has alpha
  // 0x88. The last ink is written without a #. Values with a # are quoted, or the shell would take
  // the rest for a comment.
  const Colours colours[] = {
      {"red", "none", {255, 0, 0, 255}, {-1, -1, -1, 0}},
      {"'#f00'", "white", {255, 0, 0, 255}, {255, 255, 255, 255}},
      {"'#0000ff80'", "'#F0E0D0'", {0, 0, 255, 128}, {240, 224, 208, 255}},
      {"RebeccaPurple", "transparent", {0x66, 0x33, 0x99, 255}, {-1, -1, -1, 0}},
      {"0404D4", "'#fff8'", {4, 4, 212, 255}, {255, 255, 255, 0x88}},
  };
  for (const Colours &c : colours) {
    const Outcome r =
        ZolvoRun(dir, "--line LOOK --ink " + c.ink + " --background " + c.background + " -o c.png");
    ASSERT_EQ(r.code, 0) << c.ink << " " << c.background << ": " << r.err;
    const Rgba p = DecodePng(ReadBytes(dir.path / "c.png"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ((std::vector<int>{p.At(384, 7, 0), p.At(384, 7, 1), p.At(384, 7, 2), p.At(384, 7, 3)}),
              c.inkPixel)
        << c.ink;
    std::vector<int> paper{p.At(384, 2, 0), p.At(384, 2, 1), p.At(384, 2, 2), p.At(384, 2, 3)};
    // What colour is stored under alpha 0 is no part of the promise, so it is replaced by the -1
    // marks before the comparison.
    if (paper[3] == 0)
      paper = {-1, -1, -1, 0};
    EXPECT_EQ(paper, c.paperPixel) << c.background;
  }
  // A BMP has no transparency: the ink is laid over the paper; an SVG's
  // ink is laid on as a whole at its opacity.
  ASSERT_EQ(ZolvoRun(dir, "--line LOOK --ink '#0000ff80' --background white -o c.bmp").code, 0);
  const std::vector<uint8_t> bmp = ReadBytes(dir.path / "c.bmp");
  // Bytes 54 to 56 are palette entry 0, the ink, in the order blue, green, red. Blue ink at
  // 128/255 over white keeps blue at 255 and leaves 255 - 128 = 127 of the paper in green and red.
  EXPECT_EQ((std::vector<int>(bmp.begin() + 54, bmp.begin() + 57)), (std::vector<int>{255, 127, 127}));
  ASSERT_EQ(ZolvoRun(dir, "--line LOOK --ink '#0000ff80' --background '#ffffff40' -o c.svg").code, 0);
  const std::vector<uint8_t> svg = ReadBytes(dir.path / "c.svg");
  const std::string text(svg.begin(), svg.end());
  // The opacities are the alpha bytes as fractions of 255 to three places: 0x80 is 128 / 255 =
  // 0.502 and, in the next check, 0x40 is 64 / 255 = 0.251.
  EXPECT_NE(text.find("<g opacity=\"0.502\">"), std::string::npos) << text.substr(0, 600);
  EXPECT_NE(text.find("fill=\"#ffffff\" fill-opacity=\"0.251\""), std::string::npos) << text.substr(0, 600);
  EXPECT_EQ(zolvo::test::SvgInvalidity(dir.path / "c.svg"), "");

  // These checks need ImageMagick's identify and are passed over where it is absent; the rest of
  // the test has run by then.
  if (Shell("command -v identify >/dev/null").code == 0) {
    ASSERT_EQ(ZolvoRun(dir, "--line LOOK --diameter 40 -o mm.png").code, 0);
    ASSERT_EQ(ZolvoRun(dir, "--line LOOK --diameter 40 -o mm.bmp").code, 0);
    for (const char *name : {"look.png", "mm.png", "mm.bmp"}) {
      const double dpi =
          std::stod(Shell("identify -units PixelsPerInch -format %x " + (dir.path / name).string()).out);
      // 479.1 dots per inch over 40 mm is 479.1 * 40 / 25.4, about 754.5 pixels, less than the
      // image's 768: the diameter is measured on the seal, not on the image with its margin. The
      // tolerance leaves room for the files storing whole pixels per metre.
      EXPECT_NEAR(dpi, std::string(name) == "look.png" ? 300.0 : 479.1, 0.05) << name;
    }
  }
}

TEST(ModernCli, EveryPngPassesPngcheck) {
  if (Shell("command -v pngcheck >/dev/null").code != 0)
    GTEST_SKIP() << "pngcheck is not installed";
  TempDir dir;
  WritePicture(dir);
  // The runs differ in paper, picture, print size, ink and wear, so the optional parts of the file
  // are checked along with the plain one.
  const char *runs[] = {"--line A", "--centre none --background white", "--picture picture.bmp --dpi 600",
                        "--double-frame --diameter 42.5 --ink '#000000' --knock-out 9000"};
  for (const char *args : runs) {
    ASSERT_EQ(ZolvoRun(dir, std::string(args) + " -o check.png").code, 0) << args;
    const zolvo::test::ShellResult check =
        Shell("pngcheck -v " + (dir.path / "check.png").string() + " 2>&1");
    EXPECT_EQ(check.code, 0) << args << "\n" << check.out;
    // The words are checked as well as the exit code, so a pngcheck that ran without examining the
    // file would not pass.
    EXPECT_NE(check.out.find("No errors detected"), std::string::npos) << check.out;
  }
}

// Realistic impressions: the same seed the same bytes, another seed other
// bytes, --realism none exactly the flat seal; the ground truth and labels
// follow, a knocked-out line is ### or dropped; bad inputs are one line
// each with their code, and write nothing.
TEST(ModernCli, RealisticImpressions) {
  TempDir dir;
  const std::string seal = "--line 'ACME TRADING LIMITED * LONDON *' ";
  ASSERT_EQ(ZolvoRun(dir, seal + "-o flat.png").code, 0);
  ASSERT_EQ(ZolvoRun(dir, seal + "--realism none -o none.png").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "flat.png"), ReadBytes(dir.path / "none.png"));
  // Two runs with one seed must agree and a third with another seed must not. The second half
  // matters as much: an effect that ignored its seed would pass the first.
  for (const char *level : {"light", "medium", "heavy"}) {
    SCOPED_TRACE(level);
    const std::string args = seal + "--realism " + level;
    ASSERT_EQ(ZolvoRun(dir, args + " --seed 7 -o a.png").code, 0);
    ASSERT_EQ(ZolvoRun(dir, args + " --seed 7 -o b.png").code, 0);
    ASSERT_EQ(ZolvoRun(dir, args + " --seed 8 -o c.png").code, 0);
    EXPECT_EQ(ReadBytes(dir.path / "a.png"), ReadBytes(dir.path / "b.png"));
    EXPECT_NE(ReadBytes(dir.path / "a.png"), ReadBytes(dir.path / "c.png"));
  }
  const Outcome truth =
      ZolvoRun(dir, seal + "--realism medium --rotate 30 --seed 2 -o t.jpg --json-out t.json --labels t.txt");
  ASSERT_EQ(truth.code, 0) << truth.err;
  const nlohmann::json doc = nlohmann::json::parse(ReadBytes(dir.path / "t.json"));
  // Wider than the flat seal's 768 pixels, so the ground truth must describe the impression as
  // made and not the flat seal.
  EXPECT_EQ(doc["image"]["width"], 960);
  // --rotate fixes the value: the ground truth gives exactly the 30 asked for, not an angle drawn
  // from the level's range.
  EXPECT_EQ(doc["realism"]["values"]["rotation"], 30);
  // The counterpart of the knocked-out case below: a legible line is labelled with its text, not
  // with the don't-care mark.
  EXPECT_TRUE(doc["lines"][0]["legible"]);
  const std::vector<uint8_t> label = ReadBytes(dir.path / "t.txt");
  EXPECT_NE(std::string(label.begin(), label.end()).find("ACME TRADING LIMITED"), std::string::npos);
  // Ink knocked out: the line is the don't-care mark, or left out.
  ASSERT_EQ(ZolvoRun(dir, seal + "--knock-out 60000 --realism light --seed 2 -o k.png --labels k.txt").code,
            0);
  const std::vector<uint8_t> marked = ReadBytes(dir.path / "k.txt");
  EXPECT_NE(std::string(marked.begin(), marked.end()).find("\"transcription\":\"###\""), std::string::npos);
  ASSERT_EQ(
      ZolvoRun(dir,
               seal + "--knock-out 60000 --realism light --illegible drop --seed 2 -o d.png --labels d.txt")
          .code,
      0);
  const std::vector<uint8_t> dropped = ReadBytes(dir.path / "d.txt");
  // Dropping the line leaves an empty list but keeps the record: the image's name, a tab and [].
  EXPECT_EQ(std::string(dropped.begin(), dropped.end()), "d.png\t[]\n");

  // A directory of its own, so that the listings before and after each failing run hold only the
  // fixtures.
  TempDir bad;
  bad.Write("form.txt", "not an image\n");
  std::vector<uint8_t> jpeg = ReadBytes(dir.path / "t.jpg");
  // A third of a real JPEG: its headers are whole and its data stops early, so the error comes
  // from decoding and not from recognising the format.
  jpeg.resize(jpeg.size() / 3);
  bad.Write("cut.jpg", std::string(jpeg.begin(), jpeg.end()));
  // Begins with a JPEG's first bytes and goes on as rubbish, so it is taken for a JPEG and then
  // fails, unlike form.txt, which is refused as no image.
  bad.Write("garbage.jpg", std::string("\xFF\xD8\xFF\xE0garbage garbage garbage"));
  struct Case {
    const char *args;
    int code;
    const char *message;
  };
  // The parameter name rotaton is misspelt on purpose, to reach the message for unknown names. In
  // ink_density=0..2 the low end is fine and the message names the 2 that is not. Messages that
  // end in a colon and a space leave the reason after them open.
  const Case cases[] = {
      {"--realism medium --paper form.txt -o x.png", 65,
       "zolvo: form.txt: the paper cannot be used: not a PNG or JPEG image; give a PNG or JPEG image, or "
       "--paper "
       "generated"},
      {"--realism medium --paper cut.jpg -o x.png", 65,
       "zolvo: cut.jpg: the paper cannot be used: the JPEG data is damaged or cut short"},
      {"--realism medium --paper garbage.jpg -o x.png", 65, "zolvo: garbage.jpg: the paper cannot be used: "},
      {"--realism medium --paper none.png -o x.png", 66, "zolvo: none.png: cannot read the paper: "},
      {"--realism extreme -o x.png", 64,
       "zolvo: --realism: 'extreme' is not one of none, light, medium or heavy"},
      {"--ink-strength 1.5 -o x.png", 64, "zolvo: --ink-strength: '1.5' is not a number from 0 to 1"},
      {"--capture-strength -0.1 -o x.png", 64,
       "zolvo: --capture-strength: '-0.1' is not a number from 0 to 1"},
      {"--realism-set rotaton=4 -o x.png", 64,
       "zolvo: --realism-set: rotaton=4: no realism parameter is named rotaton (the README lists them)"},
      {"--realism-set rotation=a..b -o x.png", 64,
       "zolvo: --realism-set: rotation=a..b: a..b is not a number or a range LOW..HIGH"},
      {"--realism-set ink_density=0..2 -o x.png", 64,
       "zolvo: --realism-set: ink_density 2 lies outside 0 to 1"},
      {"--realism-set rotation -o x.png", 64, "zolvo: --realism-set: 'rotation' is not NAME=VALUE"},
      {"--realism light -o x.bmp", 64,
       "zolvo: x.bmp: a realistic impression is a photograph of the seal on paper, which a BMP image does "
       "not "
       "hold; write a .png or a .jpg"},
      {"--rotate 10 -o x.svg", 64, "zolvo: x.svg: a realistic impression is a photograph"},
      {"--jpeg-quality 0 -o x.jpg", 64, "zolvo: --jpeg-quality: '0' is not a whole number from 1 to 100"},
      {"--png-compression best -o x.png", 64,
       "zolvo: --png-compression: 'best' is not one of fast, default or small"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    const std::vector<std::string> before = Files(bad);
    const Outcome r = ZolvoRun(bad, std::string("--line A ") + c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err.substr(0, std::strlen(c.message)), c.message) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Files(bad), before);
  }
}

// --dataset: images under DIR/images, each format's label files in DIR
// naming them relative to themselves, read back as the formats describe;
// --append adds no record twice; a split keeps both parts; bad data-set
// options are one line each.
TEST(ModernCli, DataSets) {
  TempDir dir;
  // Used twice: as it stands to make the set, and with --append to show that the same records are
  // not added again. Four seals from seed 20 on, each with one line in either direction, are
  // written in six label formats at once.
  const std::string make =
      "--line 'ACME TRADING * LONDON' --ccw-line 'No 12345' --realism light --dataset ds "
      "--format paddleocr-det --format paddleocr-rec --format total-text --format ctw1500 "
      "--format coco --format icdar2023 --count 4 --seed 20 --quiet";
  ASSERT_EQ(ZolvoRun(dir, make).code, 0);
  const fs::path ds = dir.path / "ds";
  auto text = [](const fs::path &p) {
    const std::vector<uint8_t> b = ReadBytes(p);
    return std::string(b.begin(), b.end());
  };
  // One line an image: its path relative to the data set's directory, a tab and a JSON list of its
  // text regions.
  const std::vector<std::string> det = zolvo::test::Lines(text(ds / "det_train.txt"));
  ASSERT_EQ(det.size(), 4u);
  for (const std::string &line : det) {
    const std::string path = line.substr(0, line.find('\t'));
    EXPECT_TRUE(fs::exists(ds / path)) << path;
    // A realistic seal's image is a JPEG unless asked otherwise.
    EXPECT_EQ(fs::path(path).extension(), ".jpg");
    const std::vector<uint8_t> image = ReadBytes(ds / path);
    ASSERT_GT(image.size(), 3u);
    EXPECT_TRUE(image[0] == 0xFF && image[1] == 0xD8 && image[2] == 0xFF) << path;
    EXPECT_EQ(LumaSampling(image), 0x22) << path; // saved as a camera saves a photograph
    const nlohmann::json regions = nlohmann::json::parse(line.substr(line.find('\t') + 1));
    // One region for --line and one for --ccw-line, in that order.
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0]["transcription"], "ACME TRADING * LONDON");
  }
  // Its crops are JPEG too.
  const std::vector<std::string> rec = zolvo::test::Lines(text(ds / "rec_train.txt"));
  EXPECT_FALSE(rec.empty());
  for (const std::string &line : rec) {
    const std::string path = line.substr(0, line.find('\t'));
    EXPECT_EQ(fs::path(path).extension(), ".jpg");
    const std::vector<uint8_t> crop = ReadBytes(ds / path);
    ASSERT_GT(crop.size(), 3u) << line;
    EXPECT_TRUE(crop[0] == 0xFF && crop[1] == 0xD8 && crop[2] == 0xFF) << path;
    EXPECT_EQ(LumaSampling(crop), 0x22) << path;
  }
  // The colour whole when the quality asked for is that high; a single
  // seal's JPEG keeps it whole from the default quality on.
  ASSERT_EQ(
      ZolvoRun(
          dir,
          "--line Q --realism light --dataset fine --jpeg-quality 95 --format paddleocr-rec --seed 3 --quiet")
          .code,
      0);
  // (A seed whose Q survives: another may wear it away, and its crop with it.)
  ASSERT_FALSE(zolvo::test::Lines(text(dir.path / "fine" / "rec_train.txt")).empty());
  for (const std::string &line : zolvo::test::Lines(text(dir.path / "fine" / "rec_train.txt")))
    EXPECT_EQ(LumaSampling(ReadBytes(dir.path / "fine" / line.substr(0, line.find('\t')))), 0x11) << line;
  // The whole images follow the quality asked for just as the crops do.
  for (const auto &e : fs::directory_iterator(dir.path / "fine" / "images"))
    EXPECT_EQ(LumaSampling(ReadBytes(e.path())), 0x11) << e.path();
  ASSERT_EQ(ZolvoRun(dir, "--line Q --realism light -o one.jpg --quiet").code, 0);
  EXPECT_EQ(LumaSampling(ReadBytes(dir.path / "one.jpg")), 0x11);
  const nlohmann::json coco = nlohmann::json::parse(text(ds / "coco_train.json"));
  ASSERT_EQ(coco["images"].size(), 4u);
  for (const nlohmann::json &image : coco["images"])
    EXPECT_TRUE(fs::exists(ds / image["file_name"].get<std::string>()));
  // The ICDAR 2023 seal document: a key gt_ID an image of the set, each
  // line's polygon clockwise as the image is seen.
  const nlohmann::json icdar = nlohmann::json::parse(text(ds / "icdar2023_train.json"));
  EXPECT_EQ(icdar.size(), 4u);
  for (const std::string &line : det) {
    // The key is gt_ and the image's file name without directory or extension, so images/a.jpg
    // would be looked up as gt_a.
    const std::string path = line.substr(0, line.find('\t'));
    const std::string key = "gt_" + fs::path(path).stem().string();
    ASSERT_TRUE(icdar.contains(key)) << key;
    ASSERT_EQ(icdar[key].size(), 2u);
    for (const nlohmann::json &region : icdar[key]) {
      EXPECT_EQ(region.size(), 2u);
      // Sums up twice the signed area of the polygon. With y growing downwards a positive sum
      // means clockwise as seen: the points (0,0), (1,0), (1,1) go right and then down and give 0
      // + 1 + 0 = 1. The reverse order would give -1.
      double area = 0;
      const nlohmann::json &p = region["points"];
      // The modulo joins the last point back to the first; without that edge the sum would not be
      // the area.
      for (size_t k = 0; k < p.size(); ++k)
        area += p[k][0].get<double>() * p[(k + 1) % p.size()][1].get<double>() -
                p[(k + 1) % p.size()][0].get<double>() * p[k][1].get<double>();
      EXPECT_GT(area, 0) << p;
    }
  }
  // Total-Text files are counted by their poly_gt_ prefix and CTW1500 files simply by being there;
  // both formats have one file an image.
  size_t totalText = 0, ctw = 0;
  for (const auto &e : fs::directory_iterator(ds / "total-text" / "train"))
    totalText += e.path().filename().string().rfind("poly_gt_", 0) == 0;
  for ([[maybe_unused]] const auto &e : fs::directory_iterator(ds / "ctw1500" / "train"))
    ++ctw;
  EXPECT_EQ(totalText, 4u);
  EXPECT_EQ(ctw, 4u);

  // The same run again with --append adds nothing; more seeds add theirs.
  const std::string before = text(ds / "det_train.txt");
  ASSERT_EQ(ZolvoRun(dir, make + " --append").code, 0);
  EXPECT_EQ(text(ds / "det_train.txt"), before);
  EXPECT_EQ(nlohmann::json::parse(text(ds / "coco_train.json"))["images"].size(), 4u);
  // Seeds 90 and 91 do not overlap the 20 to 23 already there, so both are new and the list grows
  // from 4 to 6.
  ASSERT_EQ(ZolvoRun(dir, "--line B --dataset ds --count 2 --seed 90 --append --format coco --quiet").code,
            0);
  EXPECT_EQ(nlohmann::json::parse(text(ds / "coco_train.json"))["images"].size(), 6u);
  // PNG when asked for, and for flat seals.
  for (const char *kind : {"--realism light --dataset-image png", "", "--dataset-image jpeg"}) {
    SCOPED_TRACE(kind);
    const fs::path where = dir.path / "kind";
    // The three kinds reuse one directory name, and the set made by the kind before has to go
    // first.
    fs::remove_all(where);
    ASSERT_EQ(
        ZolvoRun(dir, std::string("--line K --dataset kind --format paddleocr-det --format paddleocr-rec "
                                  "--seed 3 --quiet ") +
                          kind)
            .code,
        0);
    // The empty kind is a flat seal with no image option, whose default is PNG. The third shows
    // that a flat seal can be asked for as JPEG.
    const std::string suffix = std::string(kind) == "--dataset-image jpeg" ? ".jpg" : ".png";
    for (const char *labels : {"det_train.txt", "rec_train.txt"}) {
      const std::string line = text(where / labels);
      const std::string path = line.substr(0, line.find('\t'));
      EXPECT_EQ(fs::path(path).extension(), suffix) << labels;
      EXPECT_TRUE(fs::exists(where / path)) << path;
    }
  }
  // A realistic set made as PNG and added to in the default JPEG keeps its
  // seals once: only the new seeds are made, as JPEG.
  ASSERT_EQ(
      ZolvoRun(dir, "--line M --realism light --dataset mixed --count 2 --seed 5 --dataset-image png --quiet")
          .code,
      0);
  // Seeds 5 and 6 are already in the set as PNG. Asking for three from seed 5 therefore makes just
  // seed 7, in the default JPEG, which is why the first line below ends in .png and the third in
  // .jpg.
  ASSERT_EQ(
      ZolvoRun(dir, "--line M --realism light --dataset mixed --count 3 --seed 5 --append --quiet").code, 0);
  const std::vector<std::string> mixed = zolvo::test::Lines(text(dir.path / "mixed" / "det_train.txt"));
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(fs::path(mixed[0].substr(0, mixed[0].find('\t'))).extension(), ".png");
  EXPECT_EQ(fs::path(mixed[2].substr(0, mixed[2].find('\t'))).extension(), ".jpg");
  // A split: both parts, together the count, the same again.
  ASSERT_EQ(ZolvoRun(dir, "--line C --dataset sp --count 20 --split 0.5 --seed 1 --quiet").code, 0);
  // Each part has a label file of its own. Together they must hold the 20 records; the bounds of
  // more than two each are wide, so the division need not be exactly ten and ten.
  const size_t train = zolvo::test::Lines(text(dir.path / "sp" / "det_train.txt")).size();
  const size_t val = zolvo::test::Lines(text(dir.path / "sp" / "det_val.txt")).size();
  EXPECT_EQ(train + val, 20u);
  EXPECT_GT(train, 2u);
  EXPECT_GT(val, 2u);

  // Shards: three machines' parts, put together, are the one run.
  const std::string whole =
      "--line S --realism light --dataset WHERE --count 7 --split 0.6 --seed 40 --quiet";
  // Fills in the directory and leaves the rest of the command the same, so the runs compared
  // differ in nothing but where they write and how the work is shared.
  auto in = [&](const std::string &where) { return std::regex_replace(whole, std::regex("WHERE"), where); };
  ASSERT_EQ(ZolvoRun(dir, in("one")).code, 0);
  // Shards 0/3, 1/3 and 2/3 of the seven records go into the same directory, so each needs
  // --append, and the first one must also cope with a directory that is not there yet.
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(ZolvoRun(dir, in("parts") + " --append --shard " + std::to_string(k) + "/3").code, 0);
  for (const char *labels : {"det_train.txt", "det_val.txt"}) {
    std::vector<std::string> a = zolvo::test::Lines(text(dir.path / "one" / labels));
    std::vector<std::string> b = zolvo::test::Lines(text(dir.path / "parts" / labels));
    // The shards append one after another, so their lines come in another order than in the single
    // run; sorting compares them as sets of records.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << labels;
  }
  for (const auto &e : fs::directory_iterator(dir.path / "one" / "images"))
    EXPECT_EQ(ReadBytes(e.path()), ReadBytes(dir.path / "parts" / "images" / e.path().filename()));
  // Several jobs make the same files, their labels in the same order, as one.
  const std::string jobs =
      "--line S --ccw-line 'No {digits:4}' --realism light --dataset WHERE --count 9 "
      "--split 0.6 --seed 41 --format paddleocr-det --format paddleocr-rec --format coco "
      "--quiet --jobs ";
  // Every regular file under a directory, by relative path and with its bytes, so that two whole
  // data sets can be compared at once.
  auto listing = [&](const fs::path &root) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto &e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file())
        files.emplace_back(fs::relative(e.path(), root).string(), ReadBytes(e.path()));
    // Directory iteration promises no order, so without this two equal sets could list
    // differently.
    std::sort(files.begin(), files.end());
    return files;
  };
  ASSERT_EQ(ZolvoRun(dir, std::regex_replace(jobs, std::regex("WHERE"), "j1") + "1").code, 0);
  ASSERT_EQ(ZolvoRun(dir, std::regex_replace(jobs, std::regex("WHERE"), "j4") + "4").code, 0);
  EXPECT_GT(listing(dir.path / "j1").size(), 9u + 9u + 4u); // images, crops, label files
  // The label files are compared as bytes, unsorted, so this also demands that four jobs write
  // their lines in the order one job does.
  EXPECT_TRUE(listing(dir.path / "j1") == listing(dir.path / "j4"));
  for (const auto &[name, bytes] : listing(dir.path / "j4")) // the label files grown beside them are gone
    EXPECT_EQ(name.find(".growing"), std::string::npos) << name;

  // Three fixtures for the failures below: a file where a directory is wanted, a corpus of blank
  // lines only, and one whose second line ends in the Latin-1 byte E9, which is not UTF-8.
  dir.Write("file", "x");
  dir.Write("empty.txt", "\n\n");
  dir.Write("latin1.txt", "ok\nCaf\xE9\n");
  // Templates: each seal its own texts from the corpus.
  dir.Write("names.txt", "ACME LIMITED\nZETA LLC\n");
  ASSERT_EQ(ZolvoRun(dir,
                     "--line '{corpus} * {city}' --ccw-line 'No {digits:6}' --dataset tp --corpus names.txt "
                     "--count 6 --seed 3 --quiet")
                .code,
            0);
  // What a drawn label must look like, for instance "ACME LIMITED * LONDON" and "No 482913": one
  // of the two corpus lines, a city in capitals and six digits of which the first is not 0. The
  // whole text has to match, hence the .* at the end for the rest of the JSON.
  const std::regex drawn(
      R"(\[\{"transcription":"(ACME LIMITED|ZETA LLC) \* [A-Z]+",.*"transcription":"No [1-9][0-9]{5}",.*)");
  for (const std::string &line : zolvo::test::Lines(text(dir.path / "tp" / "det_train.txt")))
    EXPECT_TRUE(std::regex_match(line.substr(line.find('\t') + 1), drawn)) << line;
  struct Case {
    const char *args;
    int code;
    const char *message;
  };
  // The same codes as for single seals: an unusable option or placeholder is 64, a corpus that
  // cannot be read is 66 and one that can be read but not used is 65.
  const Case cases[] = {
      {"--dataset file", 73, "zolvo: file: a file, not a directory; --dataset names the directory"},
      {"--dataset d --count 0", 64, "zolvo: --count: '0' is not a whole number from 1 to 1000000"},
      {"--dataset d --count 1000001", 64,
       "zolvo: --count: '1000001' is not a whole number from 1 to 1000000"},
      {"--dataset d --format yolo", 64, "zolvo: --format: yolo is not a data-set format"},
      {"--dataset d --split 1.5", 64, "zolvo: --split: '1.5' is not a number from 0 to 1"},
      {"--dataset d --line '{company}'", 64,
       "zolvo: --line: {company}: unknown placeholder {company}; known: {corpus}, {city}, {digits:N}, "
       "{date}"},
      {"--dataset d --line '{corpus}'", 64,
       "zolvo: {corpus} in a line draws from --corpus FILE, which is not given"},
      {"--dataset d --line '{corpus}' --corpus none.txt", 66, "zolvo: none.txt: cannot read the corpus: "},
      {"--dataset d --line '{corpus}' --corpus empty.txt", 65,
       "zolvo: empty.txt: the corpus cannot be used: it holds no text (one text a line)"},
      {"--dataset d --line '{corpus}' --corpus latin1.txt", 65,
       "zolvo: latin1.txt: the corpus cannot be used: line 2 is not UTF-8 text"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    // The good --line A comes first, so a placeholder in the case's own line is found in the
    // second line.
    const Outcome r = ZolvoRun(dir, std::string("--line A ") + c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err.substr(0, std::strlen(c.message)), c.message) << r.err;
    // The cases that name d are refused before the data set's directory is made, so even an error
    // in the corpus leaves nothing behind.
    EXPECT_FALSE(fs::exists(dir.path / "d"));
  }
}

// -o x.jpg: a JPEG of the seal's ink on its paper (white for transparent
// paper), its print size in the JFIF header; ImageMagick reads it.
TEST(ModernCli, JpegOutput) {
  TempDir dir;
  // 254 dots an inch is 254 / 2.54 = 100 a centimetre, a whole number that the JFIF header can
  // hold exactly.
  ASSERT_EQ(ZolvoRun(dir, "--line JPEG --dpi 254 -o seal.jpg").code, 0);
  // The format is told from the name without regard to case.
  ASSERT_EQ(ZolvoRun(dir, "--line JPEG -o seal.JPEG").code, 0);
  const std::vector<uint8_t> jpeg = ReadBytes(dir.path / "seal.jpg");
  ASSERT_GT(jpeg.size(), 20u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // JFIF: density unit 2 (dots per centimetre), 100 a centimetre.
  EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 10), "JFIF");
  // After the marker, the length and the five bytes of "JFIF" with its zero come a two-byte
  // version, the density unit at 13 and the horizontal density at 14 and 15, high byte first.
  EXPECT_EQ(jpeg[13], 2);
  EXPECT_EQ(jpeg[14] * 256 + jpeg[15], 100);
  EXPECT_FALSE(ReadBytes(dir.path / "seal.JPEG").empty());
  if (Shell("command -v identify >/dev/null").code == 0) {
    EXPECT_EQ(Shell("identify -format %m:%wx%h " + (dir.path / "seal.jpg").string()).out, "JPEG:768x768");
  }
}

TEST(ModernCli, ChromiumAndImageMagickOpenThePngAndTheBmp) {
  const bool chromium = Shell("command -v chromium >/dev/null").code == 0;
  const bool identify = Shell("command -v identify >/dev/null").code == 0;
  // Either program is enough for the test to be worth running; each block below checks for its
  // own.
  if (!chromium && !identify)
    GTEST_SKIP() << "neither chromium nor identify is installed";
  TempDir dir;
  ASSERT_EQ(ZolvoRun(dir, "--line OPENED --diameter 40 -o seal.png").code, 0);
  ASSERT_EQ(ZolvoRun(dir, "--line OPENED --background white --dpi 300 -o seal.bmp").code, 0);
  ASSERT_EQ(ZolvoRun(dir, "--line OPENED -o classic.bmp").code, 0);
  if (identify) {
    for (const char *name : {"seal.png", "seal.bmp", "classic.bmp"})
      EXPECT_EQ(Shell("identify -format %wx%h " + (dir.path / name).string()).out, "768x768") << name;
  }
  if (chromium) {
    // The page's title becomes the images' sizes at its load event, which
    // comes once every image has loaded or failed; the DOM is dumped after it,
    // however long that takes.
    dir.Write("view.html", "<!doctype html><title>waiting</title><script>addEventListener('load', () => {"
                           "const bad = [...document.images].find(i => !i.naturalWidth);"
                           "document.title = bad ? 'cannot open ' + bad.src : [...document.images].map("
                           "i => i.naturalWidth + 'x' + i.naturalHeight).join(' '); });</script>"
                           "<img src=seal.png><img src=seal.bmp><img src=classic.bmp>");
    // Chromium gets a profile inside the temporary directory, so it neither reads nor leaves
    // settings elsewhere, and timeout ends it after 100 seconds if it hangs.
    const std::string dom =
        Shell("timeout 100 chromium --headless=new --no-sandbox --disable-gpu --no-first-run "
              "--disable-background-networking --disable-component-update --disable-sync --user-data-dir=" +
              (dir.path / "profile").string() + " --dump-dom file://" + (dir.path / "view.html").string() +
              " 2>/dev/null")
            .out;
    // The title lists three sizes only if every image opened. Otherwise it is still "waiting" or
    // names the image that failed, and the dumped page in the message shows which.
    EXPECT_NE(dom.find("<title>768x768 768x768 768x768</title>"), std::string::npos) << dom;
  }
}

TEST(ModernCli, HelpAndVersionOnStandardOutput) {
  TempDir dir;
  const Outcome help = ZolvoRun(dir, "--help");
  EXPECT_EQ(help.code, 0);
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the usage line.
  EXPECT_EQ(help.out.rfind("Usage: zolvo [OPTION]...\n", 0), 0u);
  EXPECT_NE(help.out.find("  -o, --output=FILE"), std::string::npos);
  EXPECT_TRUE(help.err.empty());
  EXPECT_EQ(ZolvoRun(dir, "-h --frobnicate-later").code, 64); // every option is read before any runs
  const Outcome version = ZolvoRun(dir, "--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("zolvo ", 0), 0u);
  EXPECT_EQ(Files(dir), std::vector<std::string>{}); // no image, no snapshot
}

// grep -x wants the whole line to match and -i ignores case, but the name must still be spelt as
// locale -a lists it: ru_RU.utf8, without the hyphen.
bool HaveLocale(const std::string &name) {
  return Shell("locale -a 2>/dev/null | grep -qix " + Quote(name)).code == 0;
}

TEST(ModernCli, MessagesInRussianUnderARussianLocale) {
  if (!HaveLocale("ru_RU.utf8"))
    GTEST_SKIP() << "no ru_RU.UTF-8 locale";
  TempDir dir;
  const Outcome r = ZolvoRun(dir, "-i missing.txt", "LC_ALL=ru_RU.UTF-8");
  EXPECT_EQ(r.code, 66);
  EXPECT_EQ(r.err, "zolvo: missing.txt: не читается текст печати: Нет такого файла или каталога\n");
  // An empty LC_ALL counts as not set, so the language comes from LANG here, where the run before
  // took it from LC_ALL.
  const Outcome count = ZolvoRun(dir, "--frame", "LANG=ru_RU.UTF-8 LC_ALL=");
  EXPECT_EQ(count.err, "zolvo: --frame: неизвестный параметр (список — zolvo --help)\n");
  const Outcome help = ZolvoRun(dir, "--help", "LC_ALL=ru_RU.UTF-8");
  EXPECT_EQ(help.out.rfind("Использование: zolvo", 0), 0u);
  // Measured in columns, not bytes: a Cyrillic letter takes two bytes in UTF-8, so a byte count
  // would refuse lines that fit in 80 columns.
  for (const std::string &line : zolvo::test::Lines(help.out))
    EXPECT_LE(zolvo::test::Columns(line), 80u) << line;
  // English without a translation.
  EXPECT_EQ(ZolvoRun(dir, "--frame", "LC_ALL=C.UTF-8").err,
            "zolvo: --frame: unknown option (zolvo --help lists them)\n");
}

TEST(ModernCli, OptionTextInTheLocalesCharacterSet) {
  if (!HaveLocale("ru_RU.ibm866"))
    GTEST_SKIP() << "no ru_RU.IBM866 locale";
  TempDir dir;
  // In this locale the bytes on the command line are code page 866, and no --encoding says so; the
  // program has to learn it from the locale to draw the same seal as from UTF-8.
  const Outcome cp866 =
      ZolvoRun(dir, "--line " + Quote(Cp866(kLine1)) + " -o cp866.bmp", "LC_ALL=ru_RU.IBM866");
  ASSERT_EQ(cp866.code, 0) << cp866.err;
  ASSERT_EQ(ZolvoRun(dir, "--line " + Quote(kLine1) + " -o utf8.bmp").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "cp866.bmp"), ReadBytes(dir.path / "utf8.bmp"));
  // Messages come in the locale's character set too.
  EXPECT_EQ(ZolvoRun(dir, "-i missing.txt", "LC_ALL=ru_RU.IBM866").err,
            Cp866("zolvo: missing.txt: не читается текст печати: Нет такого файла или каталога\n"));
}

TEST(ModernCli, TransliterationSaysWhatItWrote) {
  TempDir dir;
  // The é has to be rewritten, while the № stays as it is, since the font has it; so only one note
  // is expected. The column counts characters: é is the fourth.
  const Outcome r = ZolvoRun(dir, "--translit --line 'Café № 5' -o t.bmp");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "zolvo: --line 1, column 4: 'é' (U+00E9) written as 'e'\n");
  ASSERT_EQ(ZolvoRun(dir, "--line 'Cafe № 5' -o plain.bmp").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "t.bmp"), ReadBytes(dir.path / "plain.bmp"));
  // -q silences the note, though the text is still rewritten.
  EXPECT_TRUE(ZolvoRun(dir, "-q --translit --line 'Café' -o t.bmp").err.empty());
}

TEST(ModernCli, ACentreLineOverTheRingsIsToldAsAWarning) {
  TempDir dir;
  dir.Write("seal.txt", "4\nA\nB\nC\nD\n0\n2\nFOR\nDOCUMENTS\n");
  const Outcome r = ZolvoRun(dir, "-i seal.txt -o s.png");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "zolvo: warning: seal.txt:9: the centre line is 360 px wide, the space inside the inner ring "
            "270 px at its height, so it runs over the rings; shorten it or give fewer lines round the "
            "circle\n");
  EXPECT_TRUE(fs::exists(dir.path / "s.png"));
  EXPECT_EQ(ZolvoRun(dir, "-q -i seal.txt -o s.png").err, "");
  // Three lines round the circle leave it room.
  EXPECT_EQ(
      ZolvoRun(dir, "--line A --line B --line C --centre-line FOR --centre-line DOCUMENTS -o s.png").err, "");
}

TEST(ModernCli, AllowMissingDrawsWhatTheCodePageLacksBlank) {
  TempDir dir;
  // Without --allow-missing these characters would end the run with 65. The columns count
  // characters: « follows three letters and a space, and » comes after the seven letters from
  // column 6 to 12.
  const Outcome r = ZolvoRun(dir, "--allow-missing --line 'ООО «РОМАШКА»' --line 'x 日' -o m.bmp");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "zolvo: warning: --line 1, column 5: '«' (U+00AB): not in the font, drawn blank\n"
                   "zolvo: warning: --line 1, column 13: '»' (U+00BB): not in the font, drawn blank\n"
                   "zolvo: warning: --line 2, column 3: '日' (U+65E5): not in the font, drawn blank\n");
  // A blank cell in its place, as a space would leave.
  ASSERT_EQ(ZolvoRun(dir, "--line 'ООО  РОМАШКА ' --line 'x  ' -o spaces.bmp").code, 0);
  // Each missing character keeps its place as a blank, so the reference has spaces there, also at
  // the ends of its lines; leaving those out would make the lines shorter.
  EXPECT_EQ(ReadBytes(dir.path / "m.bmp"), ReadBytes(dir.path / "spaces.bmp"));
  // With --translit only what has no transliteration is left blank.
  const Outcome t = ZolvoRun(dir, "--allow-missing --translit --line 'Café 日' -o t.bmp");
  EXPECT_EQ(t.code, 0);
  EXPECT_EQ(t.err, "zolvo: --line 1, column 4: 'é' (U+00E9) written as 'e'\n"
                   "zolvo: warning: --line 1, column 6: '日' (U+65E5): not in the font, drawn blank\n");
  // The é became an e, and the last character, which has no transliteration, became a blank after
  // the space, hence two spaces at the end.
  ASSERT_EQ(ZolvoRun(dir, "--line 'Cafe  ' -o cafe.bmp").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "t.bmp"), ReadBytes(dir.path / "cafe.bmp"));
}

// The examples of the README and the manual page, run as they are written
// (the program found on PATH), each in a fresh directory.
std::vector<std::string> ExampleCommands(const std::string &text, const std::string &begin,
                                         const std::string &end, bool roff) {
  // Walks the text line by line. The flag in marks the wanted section, pending collects a command
  // that runs over several lines, and prefix gathers variable settings for the commands that
  // follow them.
  std::vector<std::string> commands;
  bool in = false;
  std::string pending;
  std::string prefix;
  for (std::string line : zolvo::test::Lines(text)) {
    // The heading's own line is passed over before the end mark is looked for. This matters
    // because "## Quick start" itself begins with "## ", its section's end mark, and would close
    // the section at once.
    if (line.find(begin) != std::string::npos) {
      in = true;
      continue;
    }
    if (in && !end.empty() && line.find(end) == 0)
      break;
    if (!in)
      continue;
    // Undoes the manual page's escapes: \- is a minus and \e a backslash, so \-\-line becomes
    // --line and a \e at the end of a line is again a shell continuation.
    if (roff) {
      for (size_t at; (at = line.find("\\-")) != std::string::npos;)
        line.replace(at, 2, "-");
      for (size_t at; (at = line.find("\\e")) != std::string::npos;)
        line.replace(at, 2, "\\");
    } else {
      // In the README a command stands in a block indented by four spaces; anything less is prose
      // and is skipped.
      if (line.rfind("    ", 0) != 0)
        continue;
      line = line.substr(4);
    }
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
      continue;
    // A variable set on a line of its own (D=/usr/share/...) holds for the
    // commands after it.
    if (pending.empty() && first == 0 && line.find('=') != std::string::npos &&
        line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == line.find('=') &&
        line.find(' ') == std::string::npos) {
      // Settings pile up in front of later commands, because each command is run in a shell of its
      // own and would not see a variable set by another: D=/x followed by a command becomes "D=/x;
      // " and the command.
      prefix += line + "; ";
      continue;
    }
    // The program as the build tree holds it is the one on PATH.
    if (pending.empty() && line.compare(first, 16, "build/bin/zolvo ") == 0)
      line.erase(first, 10);
    // Only lines that start with zolvo, printf or mkdir count as commands, so sample output and
    // other programs are left out. The test applies to a command's first line; a continuation is
    // taken whatever it starts with.
    if (pending.empty() && line.compare(first, 6, "zolvo ") != 0 && line.compare(first, 7, "printf ") != 0 &&
        line.compare(first, 6, "mkdir ") != 0)
      continue;
    // The first piece loses its indentation; later pieces keep theirs, which separates the words
    // where lines are joined.
    pending += line.substr(pending.empty() ? first : 0);
    // A backslash at the end is taken off and the next line is awaited, so "zolvo --line A \" and
    // "  -o a.png" make one command.
    if (!pending.empty() && pending.back() == '\\') {
      pending.pop_back();
      continue;
    }
    commands.push_back(prefix + pending);
    pending.clear();
  }
  return commands;
}

TEST(ModernCli, TheExamplesRunAsWritten) {
  // The directory of the program under test. It is put at the front of PATH below, so the plain
  // word zolvo in an example runs this build.
  const std::string bin = fs::path(ZOLVO_BINARY).parent_path().string();
  const std::vector<uint8_t> readme = ReadBytes(ZOLVO_SOURCE_DIR "/README.md");
  const std::vector<uint8_t> manual = ReadBytes(ZOLVO_SOURCE_DIR "/doc/zolvo.1");
  struct Source {
    std::vector<std::string> commands;
    const char *name;
  } sources[] = {
      {ExampleCommands(std::string(readme.begin(), readme.end()), "## Quick start", "## ", false), "README"},
      {ExampleCommands(std::string(manual.begin(), manual.end()), ".SH EXAMPLES", ".SH", true), "zolvo.1"},
      {ExampleCommands(std::string(readme.begin(), readme.end()), "## Fonts and scripts", "## Batches",
                       false),
       "README fonts"},
      {ExampleCommands(std::string(readme.begin(), readme.end()), "## Batches", "`--shard", false),
       "README batches"},
  };
  const bool fonts = fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf") &&
                     fs::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc");
  for (const Source &source : sources) {
    // A lower bound on what was found: if a heading were renamed, the section would come back
    // empty and the loop below would pass without running anything.
    EXPECT_GE(source.commands.size(), std::string(source.name) == "README batches" ? 2u : 3u) << source.name;
    // A space in the name is what marks the sources that need installed fonts, "README fonts" and
    // "README batches"; a new source must be named with this in mind.
    if (!fonts && std::string(source.name).find(' ') != std::string::npos)
      continue; // the fonts of these examples are not installed
    TempDir dir;
    fs::create_directory(dir.path / "examples");
    fs::copy_file(ZOLVO_SOURCE_DIR "/examples/seal.txt", dir.path / "examples/seal.txt");
    // The batch file is the records the README shows.
    std::string records;
    // The records are picked out of the whole README by how their lines begin, with the four
    // spaces of the block removed.
    for (const std::string &line : zolvo::test::Lines(std::string(readme.begin(), readme.end())))
      if (line.rfind("    {\"line\"", 0) == 0)
        records += line.substr(4) + "\n";
    dir.Write("seals.jsonl", records);
    // The commands of one source share a directory and run in order, so an example may use what an
    // earlier one made.
    for (const std::string &command : source.commands) {
      // bash runs the command as it would be typed, with quotes and variables working. Standard
      // input is empty, so no example can wait for an answer.
      const zolvo::test::ShellResult r =
          Shell("cd " + Quote(dir.path.string()) + " && PATH=" + Quote(bin) +
                ":$PATH LC_ALL=C.UTF-8 bash -c " + Quote(command) + " </dev/null >/dev/null 2>&1");
      EXPECT_EQ(r.code, 0) << source.name << ": " << command;
    }
    // Every image named by -o was written.
    for (const std::string &command : source.commands) {
      const size_t o = command.find(" -o ");
      if (o == std::string::npos)
        continue;
      // The name runs to the next space. Where there is none, the length comes out larger than the
      // rest of the command, and substr stops at its end.
      const std::string name = command.substr(o + 4, command.find(' ', o + 4) - o - 4);
      EXPECT_TRUE(fs::exists(dir.path / name)) << source.name << ": " << name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".svg") {
        EXPECT_EQ(zolvo::test::SvgInvalidity(dir.path / name), "") << source.name << ": " << name;
      }
    }
  }
}

// Each example's seal as a spec: --print-spec gives a spec the schema
// accepts, and --spec of it makes the same files, byte for byte.
TEST(ModernCli, TheExamplesAsSpecsMakeTheSameFiles) {
  const std::string bin = fs::path(ZOLVO_BINARY).parent_path().string();
  const std::vector<uint8_t> readme = ReadBytes(ZOLVO_SOURCE_DIR "/README.md");
  const std::vector<uint8_t> manual = ReadBytes(ZOLVO_SOURCE_DIR "/doc/zolvo.1");
  const std::string text(readme.begin(), readme.end()), roff(manual.begin(), manual.end());
  std::vector<std::string> commands;
  for (const auto &part : {ExampleCommands(text, "## Quick start", "## ", false),
                           ExampleCommands(roff, ".SH EXAMPLES", ".SH", true),
                           ExampleCommands(text, "## Fonts and scripts", "## Batches", false)})
    commands.insert(commands.end(), part.begin(), part.end());
  const bool fonts = fs::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc");
  // Two directories side by side: in one the examples run as written, in the other through their
  // specs. At the end both must hold the same files.
  TempDir asOptions, asSpecs;
  for (const TempDir *dir : {&asOptions, &asSpecs}) {
    fs::create_directory(dir->path / "examples");
    fs::copy_file(ZOLVO_SOURCE_DIR "/examples/seal.txt", dir->path / "examples/seal.txt");
  }
  auto run = [&](const TempDir &dir, const std::string &command) {
    return Shell("cd " + Quote(dir.path.string()) + " && PATH=" + Quote(bin) +
                 ":$PATH LC_ALL=C.UTF-8 bash -c " + Quote(command) + " </dev/null >/dev/null 2>&1")
        .code;
  };
  int specs = 0;
  for (const std::string &command : commands) {
    // Passed over in both directories alike: examples whose fonts are not installed, and those in
    // the classic form, which begin with a switch such as /f.
    if ((!fonts && command.find("--font") != std::string::npos) ||
        command.find("zolvo /") != std::string::npos)
      continue;
    // Finds a call in the modern form with options. Just whether there is one matters; the
    // position itself is not used.
    const size_t zolvo =
        command.find("zolvo --") != std::string::npos ? command.find("zolvo --") : command.find("zolvo -i");
    // Commands without such a call, batches, and examples that use --spec or --print-spec
    // themselves are run unchanged in both directories, so that files they prepare are there for
    // later examples on either side.
    if (zolvo == std::string::npos || command.find("--batch") != std::string::npos ||
        command.find("-spec") != std::string::npos) {
      EXPECT_EQ(run(asOptions, command), 0) << command;
      EXPECT_EQ(run(asSpecs, command), 0) << command;
      continue;
    }
    const std::string spec = "spec" + std::to_string(++specs) + ".json";
    EXPECT_EQ(run(asOptions, command), 0) << command;
    // --print-spec is added to the end of the command and its output becomes spec1.json,
    // spec2.json and so on; the second zolvo is given nothing but that file. The && makes a
    // failure of either half show in the exit code.
    EXPECT_EQ(run(asSpecs, command + " --print-spec > " + spec + " && zolvo --spec " + spec), 0) << command;
    // Checks the spec against the published schema with Python's jsonschema package, so both
    // python3 and that package have to be installed for this test to pass.
    const zolvo::test::ShellResult valid =
        Shell("python3 -c 'import json, sys, jsonschema; "
              "jsonschema.Draft202012Validator(json.load(open(sys.argv[1]))"
              ").validate(json.load(open(sys.argv[2])))' " ZOLVO_SOURCE_DIR "/docs/seal.schema.json " +
              Quote((asSpecs.path / spec).string()) + " 2>&1");
    EXPECT_EQ(valid.code, 0) << command << "\n" << valid.out;
  }
  // Guards against the conditions above sending every example the unchanged way, which would make
  // the comparison below say nothing about specs.
  EXPECT_GE(specs, 8);
  std::vector<std::string> made = zolvo::test::Files(asSpecs);
  // The spec files exist on one side only and are taken off the list by their prefix. An example
  // whose own output began with "spec" would be dropped here too and then be missed in the
  // comparison.
  std::erase_if(made, [](const std::string &name) { return name.rfind("spec", 0) == 0; });
  EXPECT_EQ(made, zolvo::test::Files(asOptions));
  // The names agree by now; this compares the contents. Directories such as examples are listed as
  // well but have no bytes to read.
  for (const std::string &name : zolvo::test::Files(asOptions))
    if (!fs::is_directory(asOptions.path / name)) {
      EXPECT_EQ(ReadBytes(asOptions.path / name), ReadBytes(asSpecs.path / name)) << name;
    }
}

} // namespace
