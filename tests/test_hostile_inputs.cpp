// Inputs made to hurt: pictures that never end, claim huge sizes or lie in
// their headers. Each is refused with its line and code, within a small
// address space (ulimit -v), or drawn as a well-formed one would be.
#include <gtest/gtest.h>

#include "support.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/picture_png.h"

namespace {

using zolvo::test::Outcome;
using zolvo::test::Put32;
using zolvo::test::Quote;
using zolvo::test::TempDir;
using zolvo::test::ZolvoRun;

// The address space every hostile run gets, in KiB: the program needs about
// 20 MiB, a picture at the limit about 50 MiB more.
constexpr int kAddressSpaceKiB = 160 * 1024;

// The words before the program that run it within that address space.
// AddressSanitizer reserves terabytes of address space for its shadow memory
// as the program starts, so a program built with it runs without the limit
// (the refusals and the pictures are checked all the same).
std::string Limited() {
#ifdef ZOLVO_SANITIZED
  return "LC_ALL=C.UTF-8";
#else
  return "LC_ALL=C.UTF-8 sh -c " +
         Quote("ulimit -v " + std::to_string(kAddressSpaceKiB) + "; exec \"$0\" \"$@\"");
#endif
}

std::string BigEndian32(uint32_t v) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8)
    s += static_cast<char>(v >> shift);
  return s;
}

std::string Chunk(const std::string &type, const std::string &data) {
  std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()));
  return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(static_cast<uint32_t>(crc));
}

// A PNG written by hand, so that it holds exactly the chunks given (no gAMA
// or sRGB unless asked): IHDR of width x height, the colour type and depth,
// and an IDAT of the rows (each with its filter byte 0) when rowBytes is not
// 0, every row the same.
std::string RawPng(uint32_t width, uint32_t height, int depth, int colourType, const std::string &row,
                   const std::string &extraChunks = "") {
  std::string ihdr = BigEndian32(width) + BigEndian32(height);
  ihdr += static_cast<char>(depth);
  ihdr += static_cast<char>(colourType);
  ihdr += std::string(3, '\0');
  std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr) + extraChunks;
  if (!row.empty()) {
    std::string raw;
    raw.reserve((row.size() + 1) * height);
    for (uint32_t y = 0; y < height; ++y)
      raw += '\0' + row;
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    png += Chunk("IDAT", packed);
  }
  return png + Chunk("IEND", "");
}

// A white 1-bit grey PNG of width x height.
std::string WhitePng(uint32_t width, uint32_t height) {
  return RawPng(width, height, 1, 0, std::string((width + 7) / 8, '\xff'));
}

struct Hostile {
  const char *what;
  std::string args; // after the program's name, in the scratch directory
  int code;
  std::string line; // what standard error (or, classic, standard output) holds
  std::string input = "</dev/null";
};

TEST(HostilePictures, RefusedEarlyWithinASmallAddressSpace) {
  TempDir dir;
  // A 2 GiB file that holds nothing: sparse, so it costs no disk.
  const auto sparse = [&](const std::string &name, const std::string &start) {
    const std::string path = dir.Write(name, start);
    EXPECT_EQ(truncate(path.c_str(), off_t{2} << 30), 0);
  };
  sparse("huge.bmp", "BM");
  sparse("huge.txt", "just text");
  dir.Write("header.png", RawPng(16384, 16384, 8, 0, "", Chunk("IDAT", "")));
  dir.Write("flat.png", WhitePng(16384, 16384));
  dir.Write("wide.png", WhitePng(100000, 200));
  dir.Write("esc\x1b]0;PWNED\a.png", "not a picture");
  const std::string modernText = " -o seal.png --line x";
  const Hostile cases[] = {
      {"a device without end", "--picture /dev/zero" + modernText, 65,
       "zolvo: /dev/zero: not a BMP or PNG picture"},
      {"standard input without end", "--picture -" + modernText, 65,
       "zolvo: standard input: not a BMP or PNG picture", "</dev/zero"},
      {"2 GiB that start as a BMP", "--picture huge.bmp" + modernText, 65,
       "zolvo: huge.bmp: the picture file is over the limit of 32 MiB; give a smaller picture (at most 4096 "
       "x "
       "4096 pixels)"},
      {"2 GiB of text", "--picture huge.txt" + modernText, 65, "zolvo: huge.txt: not a BMP or PNG picture"},
      {"a PNG header of 16384 x 16384 and no pixels", "--picture header.png" + modernText, 65,
       "zolvo: header.png: a picture of 16384 x 16384 pixels is over the limit of 16777216 pixels (4096 x "
       "4096); "
       "give a smaller one"},
      {"a small PNG of 16384 x 16384", "--picture flat.png" + modernText, 65,
       "zolvo: flat.png: a picture of 16384 x 16384 pixels is over the limit of 16777216 pixels (4096 x "
       "4096); "
       "give a smaller one"},
      {"a PNG 100000 pixels wide", "--picture wide.png" + modernText, 65,
       "zolvo: wide.png: a picture of 100000 x 200 pixels is over the limit of 16777216 pixels (4096 x "
       "4096); "
       "give a smaller one"},
      {"a name with terminal controls", "--picture 'esc\x1b]0;PWNED\a.png'" + modernText, 65,
       "zolvo: esc\\x1b]0;PWNED\\a.png: not a BMP or PNG picture"},
  };
  for (const Hostile &c : cases) {
    const Outcome r = ZolvoRun(dir, c.args, Limited(), c.input);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.err, c.line + "\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "seal.png")) << c.what;
  }
}

TEST(HostilePictures, TheClassicFormRefusesThemToo) {
  TempDir dir;
  dir.Write("seal.txt", "1\r\nX\r\n");
  const std::string huge = dir.Write("huge.bmp", "BM");
  ASSERT_EQ(truncate(huge.c_str(), off_t{2} << 30), 0);
  const Hostile cases[] = {
      {"a device without end", "/p/dev/zero /fseal.txt", 1,
       "Файл картинки /dev/zero не является BMP-файлом!"},
      {"2 GiB that start as a BMP", "/phuge.bmp /fseal.txt", 1,
       "Файл картинки huge.bmp больше 32 Мбайт, картинка не рисуется!"},
      {"a name with terminal controls", "/p'x\x1b[2J' /fseal.txt", 1,
       "Файл картинки x\\x1b[2J не прочитан: "},
  };
  for (const Hostile &c : cases) {
    const Outcome r = ZolvoRun(dir, c.args, Limited(), c.input);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find('\x1b' + std::string("[2J")), std::string::npos) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "zolvo.bmp")) << c.what;
  }
}

// At the limit a picture is drawn, within the same address space.
TEST(HostilePictures, APictureAtTheLimitIsDrawn) {
  TempDir dir;
  dir.Write("limit.png", WhitePng(4096, 4096));
  dir.Write("over.png", WhitePng(4097, 4096));
  Outcome r = ZolvoRun(dir, "--picture limit.png -o seal.png", Limited());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path / "seal.png"));
  r = ZolvoRun(dir, "--picture over.png -o over.png.png", Limited());
  EXPECT_EQ(r.code, 65) << r.err;
}

} // namespace

namespace zolvo {
namespace {

// The palette indices of a one-row picture made from a PNG.
std::vector<uint8_t> InkRow(const std::string &png) {
  const PngPicture picture =
      PngToPictureBmp(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(png.data()), png.size()));
  EXPECT_TRUE(picture.ok) << picture.error;
  if (!picture.ok)
    return {};
  return {picture.bmp.begin() + 62, picture.bmp.begin() + 62 + picture.width};
}

// Two bytes, most significant first, as 16-bit PNG samples are stored.
std::string Sample16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

TEST(PngDepths, AGreyIsTheSameInkAtEightAndSixteenBits) {
  // 37.6 % grey is ink, 60 % grey paper, at either depth, with no gAMA or
  // sRGB chunk to say how the samples are meant.
  const uint8_t greys[] = {96, 153, 0, 255};
  std::string row8, row16;
  for (uint8_t g : greys) {
    row8 += static_cast<char>(g);
    row16 += Sample16(static_cast<uint16_t>(g * 257));
  }
  const std::vector<uint8_t> ink = {0, 1, 0, 1};
  EXPECT_EQ(InkRow(RawPng(4, 1, 8, 0, row8)), ink);
  EXPECT_EQ(InkRow(RawPng(4, 1, 16, 0, row16)), ink);
  // Colour too: 16-bit RGB of the same greys.
  std::string rgb16;
  for (uint8_t g : greys)
    for (int i = 0; i < 3; ++i)
      rgb16 += Sample16(static_cast<uint16_t>(g * 257));
  EXPECT_EQ(InkRow(RawPng(4, 1, 16, 2, rgb16)), ink);
}

} // namespace
} // namespace zolvo

namespace {

std::string ReadText(const std::filesystem::path &path) {
  const std::vector<uint8_t> bytes = zolvo::test::ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// With its standard descriptors closed, the program gets /dev/null there:
// a file it makes never takes number 2, so no message lands inside one.
TEST(ClosedDescriptors, MessagesNeverLandInTheFilesMade) {
  TempDir dir;
  std::string records;
  for (int i = 0; i < 400; ++i)
    records += i % 2 ? "{\"line\": [\"X\"], \"output\": \"s" + std::to_string(i) +
                           ".png\", \"json_out\": \"s" + std::to_string(i) + ".json\"}\n"
                     : "{\"picture\": \"missing.png\", \"output\": \"b" + std::to_string(i) + ".png\"}\n";
  dir.Write("seals.jsonl", records);
  // The records from standard input, so the batch file does not hold
  // number 2 itself.
  for (const char *closed : {"2>&-", "2>&- >&-"}) {
    const Outcome r = ZolvoRun(dir, "--batch - --jobs 4 --seed 1", "LC_ALL=C.UTF-8", "<seals.jsonl", closed);
    EXPECT_EQ(r.code, 66) << closed; // every failure a picture that is not there
    for (int i = 1; i < 400; i += 2) {
      const std::string png = ReadText(dir.path / ("s" + std::to_string(i) + ".png"));
      EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << closed << " " << i;
      EXPECT_EQ(png.find("zolvo:"), std::string::npos) << closed << " " << i;
      const std::string json = ReadText(dir.path / ("s" + std::to_string(i) + ".json"));
      EXPECT_TRUE(nlohmann::json::accept(json)) << closed << " " << i;
    }
  }
}

} // namespace

namespace {

struct Escaped {
  const char *what;
  std::string args;
  int code;
  std::string shows; // a part of standard error, the controls escaped
};

// No control character of a name, a text or a field reaches standard error
// raw, and a huge one is shown as an excerpt.
TEST(HostileMessages, ControlsAreEscapedAndExcerptsShort) {
  TempDir dir;
  const std::string esc = "\x1b]0;PWNED\a\x1b[2J";
  dir.Write("esc.txt", "1\n" + esc + "\n");
  dir.Write("count.txt", "\x1b[2J" + std::string(900000, '9') + "\n");
  dir.Write("huge.txt", std::string((1 << 20) + 1, '\n'));
  // A field name with a control (escaped as JSON writes it), a string that
  // never ends, a text file that is no seal text.
  const std::string fieldName = "\\u001b[2J" + std::string(500000, 'f');
  const std::string unterminated = std::string(500000, 'x');
  dir.Write("field.jsonl", "{\"" + fieldName +
                               "\": 1, \"output\": \"a.png\"}\n{\"output\": \"a.png\", \"line\": [\"" +
                               unterminated + "\n{\"input\": \"/etc/passwd\", \"output\": \"b.png\"}\n");
  const Escaped cases[] = {
      {"a text line", "-i esc.txt -o s.png --font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 65,
       "'\\x1b' (U+001B, esc.txt:2:1)"},
      {"an output name", "-o 'none/" + esc + ".png' --line x", 73, "none/\\x1b]0;PWNED\\a\\x1b[2J.png"},
      {"a text file name", "-i 'n" + esc + "'", 66, "n\\x1b]0;PWNED\\a\\x1b[2J: cannot read"},
      {"a font name", "--font 'f" + esc + "' --line x -o s.png", 66, "f\\x1b]0;PWNED\\a\\x1b[2J"},
      {"a font's own name",
       "--font '" ZOLVO_SOURCE_DIR "/fuzz/corpus/font/name-escapes.ttf' --line 'Z' -o s.png", 65,
       "no glyph in ?]0;PWNED??[2J Regular for"},
      {"a batch name", "--batch 'b" + esc + "'", 66, "b\\x1b]0;PWNED\\a\\x1b[2J: cannot read the batch"},
      {"an option value", "--ink '" + esc + "' --line x -o s.png", 64, "\\x1b]0;PWNED"},
      {"an unknown option of 100000 letters", "--" + std::string(100000, 'z'), 64,
       "zolvo: --" + std::string(58, 'z') + "…: unknown option"},
      {"a count line of 900000 digits", "-i count.txt -o s.png", 65,
       "not '\\x1b[2J" + std::string(56, '9') + "…'\n"},
      {"a text over the limit", "-i huge.txt -o s.png", 65,
       "huge.txt: the seal text is over the limit of 1 MiB\n"},
      {"batch: a field name of 500000 letters", "--batch field.jsonl", 65,
       "field.jsonl:1: unknown field \"\\x1b[2J" + std::string(56, 'f') + "…\"\n"},
      {"batch: an unterminated record", "--batch field.jsonl", 65,
       "field.jsonl:2: not JSON (column 500031: syntax error while parsing value - invalid string: missing "
       "closing "
       "quote; last read: '\"" +
           std::string(59, 'x') + "…')\n"},
      {"batch: a text that is no seal text", "--batch field.jsonl", 65,
       "field.jsonl:3: /etc/passwd:1: not a seal text: the count of clockwise lines must be a whole number "
       "from 0 "
       "to 5\n"},
  };
  for (const Escaped &c : cases) {
    const Outcome r = ZolvoRun(dir, c.args);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.shows), std::string::npos) << c.what << "\n" << r.err.substr(0, 2000);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.what;
    EXPECT_EQ(r.err.find('\a'), std::string::npos) << c.what;
    EXPECT_LT(r.err.size(), 1000u) << c.what;
  }
}

} // namespace

namespace {

// A NUL is refused wherever a text comes from, never cut at.
TEST(HostileText, ANulIsAnErrorNeverACut) {
  TempDir dir;
  dir.Write("nul.txt", std::string("1\nA\0B\n", 6));
  dir.Write("nul866.txt", std::string("1\r\nA\0B\r\n", 8));
  dir.Write("nul.jsonl", "{\"line\": [\"A\\u0000B\"], \"output\": \"a.png\"}\n");
  dir.Write("nul.csv", std::string("line1,output\nA\0B,a.png\n", 23));
  const Hostile cases[] = {
      {"a UTF-8 file", "-i nul.txt -o a.png", 65,
       "zolvo: nul.txt:2:2: a NUL character (U+0000); a seal's text cannot hold one"},
      {"a code page 866 file", "-i nul866.txt --encoding cp866 -o a.png", 65,
       "zolvo: nul866.txt:2:2: a NUL character (U+0000); a seal's text cannot hold one"},
      {"a JSON record", "--batch nul.jsonl", 65,
       "zolvo: nul.jsonl:1: --line 1, column 2: a NUL character (U+0000); a seal's text cannot hold one"},
      {"a CSV record", "--batch nul.csv", 65,
       "zolvo: nul.csv:2: --line 1, column 2: a NUL character (U+0000); a seal's text cannot hold one"},
  };
  for (const Hostile &c : cases) {
    const Outcome r = ZolvoRun(dir, c.args);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "a.png")) << c.what;
  }
}

// A letter and its combining accent are the one composed letter: the same
// image as the letter written composed, and the same transcription.
TEST(HostileText, CombiningMarksStandOnTheirLetter) {
  TempDir dir;
  const std::string dejavu = "--font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const struct {
    const char *what;
    std::string decomposed, composed, font;
  } cases[] = {
      {"E and an acute, outline font", "CAF\u0045\u0301 E\u0301", "CAF\u00c9 \u00c9", dejavu},
      {"и and a breve, the classic font", "\u0438\u0306\u0410", "\u0439\u0410", ""},
      {"two marks in canonical order", "a\u0323\u0302", "\u1ead", dejavu},
  };
  for (const auto &c : cases) {
    dir.Write("d.txt", "1\n" + c.decomposed + "\n");
    dir.Write("c.txt", "1\n" + c.composed + "\n");
    ASSERT_EQ(ZolvoRun(dir, "-i d.txt -o d.png --json-out d.json " + c.font).code, 0) << c.what;
    ASSERT_EQ(ZolvoRun(dir, "-i c.txt -o c.png --json-out c.json " + c.font).code, 0) << c.what;
    EXPECT_EQ(zolvo::test::ReadBytes(dir.path / "d.png"), zolvo::test::ReadBytes(dir.path / "c.png"))
        << c.what;
    const auto text = [&](const char *name) {
      return nlohmann::json::parse(ReadText(dir.path / name))["lines"][0]["text"].get<std::string>();
    };
    EXPECT_EQ(text("d.json"), c.composed) << c.what;
  }
}

} // namespace

namespace {

// Records that are too deep or too long are bad records, told with their
// line, and the records after them are still made; within a small address
// space, so that none can take memory without bound.
TEST(HostileBatches, DeepAndLongRecordsAreBadRecordsAndTheRestRun) {
  TempDir dir;
  const std::string good = "{\"line\": [\"X\"], \"output\": \"good.png\"}\n";
  const std::string deep =
      "{\"line\": " + std::string(200000, '[') + std::string(200000, ']') + ", \"output\": \"deep.png\"}\n";
  dir.Write("deep.jsonl", deep + good);
  dir.Write("long.jsonl",
            "{\"line\": [\"" + std::string(3 << 20, 'x') + "\"], \"output\": \"long.png\"}\n" + good);
  dir.Write("long.csv", "line1,output\n\"" + std::string(1 << 20, 'x') + "\n" + std::string(1 << 20, 'y') +
                            "\",long.png\nX,good.png\n");
  dir.Write("deep.json",
            "{\"version\": 1, \"lines\": " + std::string(200000, '[') + std::string(200000, ']') + "}");
  const Hostile cases[] = {
      {"a record nested 200000 levels deep", "--batch deep.jsonl --labels l.txt", 65,
       "zolvo: deep.jsonl:1: nested more than 64 levels deep; a record nests a few"},
      {"a line of 3 MiB", "--batch long.jsonl --labels l.txt", 65,
       "zolvo: long.jsonl:1: a record of more than 1 MiB; a record holds at most that"},
      {"a CSV record of 2 MiB over two lines", "--batch long.csv --labels l.txt", 65,
       "zolvo: long.csv:2: a record of more than 1 MiB; a record holds at most that"},
  };
  for (const Hostile &c : cases) {
    std::filesystem::remove(dir.path / "good.png");
    std::filesystem::remove(dir.path / "l.txt");
    const Outcome r = ZolvoRun(dir, c.args, Limited());
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err.substr(0, 1000);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line) << c.what;
    EXPECT_TRUE(std::filesystem::exists(dir.path / "good.png")) << c.what;
    EXPECT_EQ(ReadText(dir.path / "l.txt").find("good.png"), 0u) << c.what;
  }
  // 50 MB of NUL bytes through a pipe, without a line end: one bad record.
  const zolvo::test::ShellResult zeros =
      zolvo::test::Shell("cd " + Quote(dir.path.string()) + " && head -c 50000000 /dev/zero | " + Limited() +
                         " '" ZOLVO_BINARY "' --batch - 2>err; echo $?");
  EXPECT_EQ(zeros.out, "65\n");
  const std::string told = ReadText(dir.path / "err");
  EXPECT_EQ(told.substr(0, told.find('\n')),
            "zolvo: standard input:1: a record of more than 1 MiB; a record holds at most that");
  // A seal spec as deep.
  const Outcome spec = ZolvoRun(dir, "--spec deep.json -o s.png", Limited());
  EXPECT_EQ(spec.code, 65);
  EXPECT_EQ(spec.err, "zolvo: deep.json: nested more than 64 levels deep; a seal spec nests a few\n");
}

} // namespace

namespace {

// Two outputs of a run on one file, or an output on a file the run reads,
// are refused before anything is written; two records of a batch writing
// one file, the second of them.
TEST(HostileOutputs, OneFileIsNeverWrittenTwice) {
  TempDir dir;
  dir.Write("seal.txt", "1\nX\n");
  const Hostile cases[] = {
      {"image and ground truth", "--line X -o s.png --json-out s.png", 64,
       "zolvo: -o and --json-out both name s.png; give each its own file"},
      {"image and labels", "--line X -o s.png --labels ./s.png", 64,
       "zolvo: -o and --labels both name ./s.png; give each its own file"},
      {"ground truth and labels", "--line X -o s.png --json-out d/../l.txt --labels l.txt", 64,
       "zolvo: --json-out and --labels both name l.txt; give each its own file"},
      {"an output on the text", "-i seal.txt -o s.png --json-out seal.txt", 64,
       "zolvo: --json-out and -i both name seal.txt; give each its own file"},
      {"labels on the batch file", "--batch seal.txt --labels seal.txt", 64,
       "zolvo: --labels and --batch both name seal.txt; give each its own file"},
  };
  std::filesystem::create_directory(dir.path / "d");
  for (const Hostile &c : cases) {
    const Outcome r = ZolvoRun(dir, c.args);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.err, c.line + "\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "s.png")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "l.txt")) << c.what;
    EXPECT_EQ(ReadText(dir.path / "seal.txt"), "1\nX\n") << c.what;
  }

  dir.Write("seals.jsonl", "{\"line\": [\"A\"], \"output\": \"a.png\", \"json_out\": \"a.json\"}\n"
                           "{\"line\": [\"B\"], \"output\": \"b.png\", \"json_out\": \"./a.json\"}\n"
                           "{\"line\": [\"C\"], \"output\": \"a.png\"}\n"
                           "{\"line\": [\"D\"], \"output\": \"d.png\", \"json_out\": \"seals.jsonl\"}\n"
                           "{\"line\": [\"E\"], \"output\": \"e.png\", \"json_out\": \"e.png\"}\n");
  const std::string before = ReadText(dir.path / "seals.jsonl");
  const Outcome r = ZolvoRun(dir, "--batch seals.jsonl --jobs 4");
  EXPECT_EQ(r.code, 65);
  const std::vector<std::string> expected = {
      "zolvo: seals.jsonl:2: ./a.json is written by the record of line 1 already; give each record files of "
      "its "
      "own",
      "zolvo: seals.jsonl:3: a.png is written by the record of line 1 already; give each record files of its "
      "own",
      "zolvo: seals.jsonl:4: json_out and the batch file both name seals.jsonl; give each its own file",
      "zolvo: seals.jsonl:5: output and json_out both name e.png; give each its own file",
  };
  const std::vector<std::string> lines = zolvo::test::Lines(r.err);
  ASSERT_GE(lines.size(), expected.size()) << r.err;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
  EXPECT_EQ(ReadText(dir.path / "seals.jsonl"), before);
  EXPECT_EQ(nlohmann::json::parse(ReadText(dir.path / "a.json"))["lines"][0]["text"], "A");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "b.png"));
}

// A batch whose every failure is a file that cannot be written ends as a
// single seal would: 74, not 65.
TEST(HostileOutputs, ABatchOfWriteErrorsIsCode74) {
  TempDir dir;
  dir.Write("seals.jsonl",
            "{\"line\": [\"A\"], \"output\": \"a.png\"}\n{\"line\": [\"B\"], \"output\": \"b.png\"}\n");
  // Files of at most 1 KiB, and the signal of a larger one ignored: each
  // image's write fails (EFBIG).
  const Outcome r =
      ZolvoRun(dir, "--batch seals.jsonl",
               "LC_ALL=C.UTF-8 bash -c " + Quote("ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\""));
  EXPECT_EQ(r.code, 74) << r.err;
  EXPECT_NE(r.err.find("a.png: cannot write the image"), std::string::npos) << r.err;
}

} // namespace

namespace {

// A ground truth or a label line never lands on a file of another kind
// that is there already (a record may name any path).
TEST(HostileOutputs, GroundTruthAndLabelsOnlyOnFilesOfTheirKind) {
  TempDir dir;
  const std::string profile = "export PATH=$HOME/bin:$PATH\n";
  dir.Write("profile", profile);
  dir.Write("seals.jsonl", "{\"line\": [\"A\"], \"output\": \"a.png\", \"json_out\": \"profile\"}\n");
  const Hostile cases[] = {
      {"ground truth", "--line X -o s.png --json-out profile", 73,
       "zolvo: profile: the ground truth replaces only a .json file, and this one is there with other "
       "contents; "
       "name a .json file"},
      {"labels", "--line X -o s.png --labels profile", 73,
       "zolvo: profile: labels are appended only to a .txt file, and this one is there with other contents; "
       "name "
       "a .txt file"},
      {"a batch record's ground truth", "--batch seals.jsonl", 73,
       "zolvo: seals.jsonl:1: profile: the ground truth replaces only a .json file, and this one is there "
       "with "
       "other contents; name a .json file"},
      {"a batch's labels", "--batch seals.jsonl --labels profile", 73,
       "zolvo: profile: labels are appended only to a .txt file, and this one is there with other contents; "
       "name "
       "a .txt file"},
  };
  for (const Hostile &c : cases) {
    const Outcome r = ZolvoRun(dir, c.args);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line) << c.what;
    EXPECT_EQ(ReadText(dir.path / "profile"), profile) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "s.png")) << c.what;
  }
  // A new file of any name is made.
  EXPECT_EQ(ZolvoRun(dir, "--line X -o s.png --json-out truth.data --labels labels.tsv").code, 0);
  EXPECT_TRUE(nlohmann::json::accept(ReadText(dir.path / "truth.data")));
}

} // namespace

namespace {

// A batch ended by a signal says which records were told whole, so that no
// image without its ground truth or label line goes unnoticed.
TEST(HostileBatches, AnInterruptedBatchSaysWhichRecordsAreWhole) {
  TempDir dir;
  int feed[2];
  ASSERT_EQ(pipe(feed), 0);
  const std::string err = (dir.path / "err").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(feed[0], 0);
    close(feed[0]);
    close(feed[1]);
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    if (chdir(dir.path.c_str()) != 0)
      _exit(127);
    execl(ZOLVO_BINARY, "zolvo", "--batch", "-", "--labels", "l.txt", nullptr);
    _exit(127);
  }
  close(feed[0]);
  const std::string record = "{\"line\": [\"A\"], \"output\": \"a.png\", \"json_out\": \"a.json\"}\n";
  ASSERT_EQ(write(feed[1], record.data(), record.size()), static_cast<ssize_t>(record.size()));
  // The first record's label line is the sign that it is told.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadText(dir.path / "l.txt").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(feed[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  const std::string told = ReadText(err);
  EXPECT_NE(told.find("zolvo: standard input: interrupted: the records up to line 1 are told"),
            std::string::npos)
      << told;
}

} // namespace
