// The modern front-end's pieces on their own: the option table, the seal
// text file, the code page conversion, the PNG encoder and the PNG picture.
#include <gtest/gtest.h>

#include "support.h"

#include <cstring>
#include <functional>
#include <map>
#include <png.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "cli/modern_options.h"
#include "cli/modern_text.h"
#include "engine/code_page.h"
#include "engine/picture_png.h"
#include "formats/encode.h"
#include "formats/encode_png.h"

namespace {

using namespace zolvo;

// Tests the modern front-end's pieces inside the test process. Command lines go through Parse,
// which puts a program name in front and hands the real parser a writable argv ending in a null
// pointer. The option and field tables are then held against the help, the manual page and the
// README, the last two read from the source tree. The text tests work on literal strings in
// memory. The image tests draw on a Canvas or build a tiny PNG, encode or convert it and check the
// bytes, with ReadPngHeader reading encoded PNGs back through libpng.
ParseResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "zolvo");
  std::vector<char *> argv;
  // The pointers lead into args, the by-value copy, so args must not grow after this loop; it
  // lives until the parser has returned.
  for (std::string &a : args)
    argv.push_back(a.data());
  // argv[argc] is null, as for a real main; args.size() leaves this extra entry out of the count.
  argv.push_back(nullptr);
  return ParseModernCommandLine(static_cast<int>(args.size()), argv.data());
}

// A row pairs the arguments after the program name with a predicate on the parsed record, so one
// row can check several fields together.
struct OptionCase {
  std::vector<std::string> args;
  std::function<bool(const ModernOptions &)> holds;
};

// Rows mix the separate and the = spelling, a short option with its value attached, bundled short
// options, and the abbreviation --dia, which getopt_long completes to --diameter.
TEST(ModernOptions, EachOptionTakesItsValue) {
  // A value may begin with a dash: --line -x takes -x as its text. Where two options set the same
  // field the last one wins, so -qv ends as verbose.
  const OptionCase cases[] = {
      {{"-i", "seal.txt"}, [](auto &o) { return o.inputFile == "seal.txt"; }},
      {{"--input=-"}, [](auto &o) { return o.inputFile == "-"; }},
      {{"--encoding", "CP866"}, [](auto &o) { return o.encoding == TextEncoding::Cp866; }},
      {{"--encoding=utf-8"}, [](auto &o) { return o.encoding == TextEncoding::Utf8; }},
      {{"--line", "A", "--line=B"},
       [](auto &o) {
         // Repeated options append, in command-line order, whichever way the value is attached.
         return o.clockwise == std::vector<std::string>{"A", "B"};
       }},
      {{"--ccw-line", "C"}, [](auto &o) { return o.counterClockwise == std::vector<std::string>{"C"}; }},
      {{"--centre-line", "D", "--center-line", "E"},
       [](auto &o) {
         // Both spellings feed one list, so D and E keep their order.
         return o.centre == std::vector<std::string>{"D", "E"};
       }},
      {{"--line", "-x"}, [](auto &o) { return o.clockwise == std::vector<std::string>{"-x"}; }},
      {{"--translit"}, [](auto &o) { return o.transliterate; }},
      {{"--centre", "none"}, [](auto &o) { return o.centreChoice == CentreChoice::None; }},
      {{"--center=emblem"}, [](auto &o) { return o.centreChoice == CentreChoice::Emblem; }},
      {{"--picture", "p.png"}, [](auto &o) { return o.pictureFile == "p.png"; }},
      {{"--threshold", "40", "--picture", "p.png"}, [](auto &o) { return o.threshold == 40; }},
      {{"--double-frame"}, [](auto &o) { return o.doubleFrame; }},
      {{"--glyph-star"}, [](auto &o) { return o.glyphStar; }},
      {{"--smear", "100"},
       [](auto &o) {
         // With no --pattern before it an effect gets pattern 9, and with no :N after the line
         // count it gets the default tolerance.
         return o.effects.size() == 1 && o.effects[0].kind == EffectKind::Smear &&
                o.effects[0].lineCount == 100 && o.effects[0].tolerance == kDefaultSmearTolerance &&
                o.effects[0].pattern == 9;
       }},
      {{"--smear=65535:0"},
       [](auto &o) { return o.effects[0].lineCount == 65535 && o.effects[0].tolerance == 0; }},
      {{"--pattern", "2", "--knock-out", "5", "--smear", "6:1", "--pattern", "0", "--knock-out", "7"},
       [](auto &o) {
         // --pattern holds for the effects that come after it: 2 for the knock-out and the smear,
         // 0 for the last knock-out. Effects stay in command-line order.
         return o.effects.size() == 3 && o.effects[0].kind == EffectKind::KnockOut &&
                o.effects[0].pattern == 2 && o.effects[1].kind == EffectKind::Smear &&
                o.effects[1].pattern == 2 && o.effects[1].tolerance == 1 && o.effects[2].pattern == 0 &&
                o.effects[2].lineCount == 7;
       }},
      {{"--seed", "4294967295"}, [](auto &o) { return o.seed == 4294967295u; }},
      {{"--seed=0x10"}, [](auto &o) { return o.seed == 16u; }},
      {{"-o", "x.bmp"}, [](auto &o) { return o.output == "x.bmp"; }},
      {{"-ox.png"}, [](auto &o) { return o.output == "x.png"; }},
      {{},
       [](auto &o) {
         // The empty command line shows the defaults. Background, dpi and diameter test as false,
         // so an option that was not given can be told from one that was.
         return o.output == "seal.png" && o.ink == kClassicInk && !o.background && !o.dpi && !o.diameterMm;
       }},
      {{"--background", "white"}, [](auto &o) { return o.background == kWhite; }},
      {{"--background", "#102030"},
       [](auto &o) {
         // Two hex digits a channel, red first.
         return o.background == Rgb{0x10, 0x20, 0x30};
       }},
      {{"--background", "#102030", "--background", "transparent"}, [](auto &o) { return !o.background; }},
      {{"--ink", "#aBcDeF"},
       [](auto &o) {
         return o.ink == Rgb{0xAB, 0xCD, 0xEF};
       }},
      {{"--dpi", "300"}, [](auto &o) { return o.dpi == 300.0; }},
      {{"--diameter", "40.5"}, [](auto &o) { return o.diameterMm == 40.5; }},
      {{"--dia", "38"}, [](auto &o) { return o.diameterMm == 38.0; }},
      {{"-h"}, [](auto &o) { return o.action == Action::Help; }},
      {{"--help"}, [](auto &o) { return o.action == Action::Help; }},
      {{"--version"}, [](auto &o) { return o.action == Action::Version; }},
      {{"-q"}, [](auto &o) { return o.verbosity == Verbosity::Quiet; }},
      {{"-qv"}, [](auto &o) { return o.verbosity == Verbosity::Verbose; }},
      {{"--verbose", "--"}, [](auto &o) { return o.verbosity == Verbosity::Verbose; }},
  };
  for (const OptionCase &c : cases) {
    const ParseResult r = Parse(c.args);
    std::string shown;
    for (const std::string &a : c.args)
      shown += a + " ";
    // ASSERT ends the test at a refused command line, since the predicates presume a filled
    // record; the smear row even reads effects[0] without checking the size. A false predicate
    // lets the later rows run.
    ASSERT_TRUE(r.ok) << shown << ": " << r.error;
    EXPECT_TRUE(c.holds(r.options)) << shown;
  }
}

TEST(ModernOptions, ParsingTwiceGivesTheSameRecord) {
  // getopt_long keeps its place between calls; every parse starts afresh.
  for (int i = 0; i < 2; ++i) {
    const ParseResult r = Parse({"--line", "A", "-o", "b.png"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.options.output, "b.png");
    // A list carried over from the first round would hold two lines here.
    EXPECT_EQ(r.options.clockwise.size(), 1u);
  }
}

TEST(ModernOptions, EveryOptionIsInTheHelpAndTheManualPage) {
  const std::string help = ModernUsage();
  const std::vector<uint8_t> page = test::ReadBytes(ZOLVO_SOURCE_DIR "/doc/zolvo.1");
  std::string manual(page.begin(), page.end());
  // roff writes a plain minus as backslash and hyphen; turned into a hyphen, names read as they do
  // in the help. A replacement shortens the text by one character, so the loop ends.
  for (size_t at; (at = manual.find("\\-")) != std::string::npos;)
    manual.replace(at, 2, "-");
  // One shape for the rows of both tables, so a single loop can check them.
  struct Named {
    const char *name, *help;
    char shortName;
  };
  std::vector<Named> rows;
  for (const ModernOption &row : ModernOptionTable())
    rows.push_back({row.name, row.help, row.shortName});
  // A field without an option has no name to search for, and its null pointer must not reach the
  // string built below.
  for (const Field &row : SealFields())
    if (row.option)
      rows.push_back({row.option, row.help, row.shortName});
  for (const Named &row : rows) {
    const std::string name = std::string("--") + row.name;
    if (!row.help)
      continue; // another spelling of a listed option
    EXPECT_NE(help.find(name), std::string::npos) << name;
    EXPECT_NE(manual.find(name), std::string::npos) << name;
    // The help has to show the short name directly before the long one, in the form "-x, --name".
    if (row.shortName) {
      EXPECT_NE(help.find(std::string("-") + row.shortName + ", " + name), std::string::npos) << name;
    }
  }
  for (const std::string &line : test::Lines(help))
    EXPECT_LE(test::Columns(line), 80u) << line;
}

// The manual page's options and exit codes are the table's: the same
// options, the limits and defaults --help gives (from the table), and the
// exit codes --help and the README list.
TEST(ModernOptions, TheManualPageAndTheReadmeAgreeWithTheTables) {
  const std::vector<uint8_t> page = test::ReadBytes(ZOLVO_SOURCE_DIR "/doc/zolvo.1");
  std::string manual(page.begin(), page.end());
  for (size_t at; (at = manual.find("\\-")) != std::string::npos;)
    manual.replace(at, 2, "-");
  // Entries are taken from between these two headings, so the options section must stand before
  // the classic one.
  const size_t options = manual.find(".SH MODERN OPTIONS"), classic = manual.find(".SH CLASSIC FORM");
  ASSERT_NE(options, std::string::npos);
  // Each option's entry: from its ".TP" to the next.
  std::map<std::string, std::string> entries;
  const std::regex name("--([a-z][a-z-]*)");
  // When no .TP is left, find gives npos, which is not below classic, and the loop ends.
  for (size_t at = manual.find(".TP\n", options); at < classic;) {
    // The search starts four characters on, past the current .TP and its newline. The last entry
    // has no .TP before the next heading and is cut at classic.
    const size_t next = std::min(manual.find(".TP\n", at + 4), classic);
    const std::string raw = manual.substr(at + 4, next - at - 4);
    // The line after .TP is the tag; option names mentioned further down in an entry do not become
    // keys.
    const std::string first = raw.substr(0, raw.find('\n'));
    // The entry's words without the requests and font changes of roff.
    const std::string entry = std::regex_replace(
        std::regex_replace(raw, std::regex("\n\\.[A-Z]+ ?|\n|\\f[BIRP]"), " "), std::regex(" +"), " ");
    // Names that share a tag line are all given the same entry.
    for (std::sregex_iterator m(first.begin(), first.end(), name), end; m != end; ++m)
      entries[(*m)[1]] = entry;
    at = next;
  }
  // What the manual has to document: rows with help. A row without help is another spelling, and a
  // tag for it in the manual would make the two sets differ.
  std::set<std::string> listed;
  for (const ModernOption &row : ModernOptionTable())
    if (row.help)
      listed.insert(row.name);
  for (const Field &f : SealFields()) {
    if (!f.option || !f.help)
      continue;
    listed.insert(f.option);
    // Asserted before the lookup, because entries[] would insert a missing key with empty text,
    // and that key would then count as documented.
    ASSERT_TRUE(entries.count(f.option)) << f.option;
    const std::string &entry = entries[f.option];
    // The limits the help states are the table's, and the manual states them.
    const std::string help = FieldHelp(f);
    // A range written 1..8 in the help must read "1 to 8" in the manual.
    const std::regex range("([0-9]+)\\.\\.([0-9]+)");
    for (std::sregex_iterator m(help.begin(), help.end(), range), end; m != end; ++m) {
      EXPECT_NE(entry.find((*m)[1].str() + " to " + (*m)[2].str()), std::string::npos) << f.option;
      // For an integer field the first range in the help is its limits and must equal the table's;
      // later ranges are compared with the manual alone.
      if (m == std::sregex_iterator(help.begin(), help.end(), range) && f.type == FieldType::Integer) {
        // The cast makes to_string print whole digits; a floating-point 8 would come out as
        // 8.000000 and not match.
        EXPECT_EQ((*m)[1].str(), std::to_string(static_cast<long long>(f.minimum))) << f.option;
        EXPECT_EQ((*m)[2].str(), std::to_string(static_cast<long long>(f.maximum))) << f.option;
      }
    }
    // The value runs up to a space, comma, semicolon or closing parenthesis, so "default 40)"
    // yields 40.
    const std::regex stated("default ([^ ,;)]+)");
    for (std::sregex_iterator m(help.begin(), help.end(), stated), end; m != end; ++m)
      EXPECT_NE(entry.find("default " + (*m)[1].str()), std::string::npos) << f.option << ": " << (*m)[0];
    const Json value = DefaultOf(f);
    // The table's default is looked for in the help where it is a non-empty string and the help
    // speaks of a default at all.
    if (f.scope == FieldScope::Spec && value.is_string() && !value.get<std::string>().empty() &&
        help.find("default") != std::string::npos) {
      EXPECT_NE(help.find(value.get<std::string>()), std::string::npos) << f.option;
    }
  }
  std::set<std::string> documented;
  for (const auto &[option, entry] : entries)
    documented.insert(option);
  // Equality works both ways: an option the manual omits fails, and so does a manual entry the
  // tables do not know.
  EXPECT_EQ(documented, listed);

  // The exit codes: --help's, the manual page's and the README's.
  std::set<int> codes;
  for (const ExitCodeWords &code : ModernExitCodes())
    codes.insert(code.code);
  std::set<int> inHelp, inManual, inReadme;
  const std::string help = ModernUsage();
  // Takes the rest of the help from this heading on, so any number followed by a space and a
  // lower-case letter after it counts as an exit code.
  const std::string status = help.substr(help.find("Exit status:"));
  const std::regex number("([0-9]+) [a-z]");
  for (std::sregex_iterator m(status.begin(), status.end(), number), end; m != end; ++m)
    inHelp.insert(std::stoi((*m)[1]));
  const size_t exit = manual.find(".SH EXIT STATUS");
  // The modern codes end at the first .PP after the heading; a .PP put between them would hide the
  // later ones.
  const std::string modern = manual.substr(exit, manual.find(".PP", exit) - exit);
  // A line holding just .B and a number. The match takes the newlines on both sides, so some text
  // must stand between two codes.
  const std::regex bold("\n\\.B ([0-9]+)\n");
  for (std::sregex_iterator m(modern.begin(), modern.end(), bold), end; m != end; ++m)
    inManual.insert(std::stoi((*m)[1]));
  const std::vector<uint8_t> readmeBytes = test::ReadBytes(ZOLVO_SOURCE_DIR "/README.md");
  const std::string readme(readmeBytes.begin(), readmeBytes.end());
  // Searching from the heading skips earlier mentions of the modern form; the next mention of the
  // classic form ends the part examined.
  const size_t table = readme.find("The modern form", readme.find("## Exit codes"));
  const std::string rows = readme.substr(table, readme.find("The classic form", table) - table);
  // A row counts when its first cell is a number, which leaves out a header and the dashes under
  // it.
  const std::regex row("\n\\| ([0-9]+) \\|");
  for (std::sregex_iterator m(rows.begin(), rows.end(), row), end; m != end; ++m)
    inReadme.insert(std::stoi((*m)[1]));
  // As sets, the order and repetition of codes do not matter, but one missing or added in any of
  // the texts fails.
  EXPECT_EQ(inHelp, codes);
  EXPECT_EQ(inManual, codes);
  EXPECT_EQ(inReadme, codes);
}

TEST(ModernText, LinesEndAsTheirEncodingSays) {
  auto split = [](const std::string &s, TextEncoding e) {
    return SplitTextLines(std::span(reinterpret_cast<const uint8_t *>(s.data()), s.size()), e);
  };
  using V = std::vector<std::string>;
  // In UTF-8 the byte order mark is dropped, and LF, CR LF and CR alike end a line; the last line
  // needs no ending. The literal is split after \xBF because the escape would take in the digit 1.
  EXPECT_EQ(split("\xEF\xBB\xBF"
                  "1\nA\r\nB\rC",
                  TextEncoding::Utf8),
            (V{"1", "A", "B", "C"}));
  // A blank line between others is kept, but the closing newline starts no further line.
  EXPECT_EQ(split("1\n\nA\n", TextEncoding::Utf8), (V{"1", "", "A"}));
  // In code page 866 a CR ends a line and an LF right after it is swallowed, while a lone LF stays
  // inside the line. The byte 0x1A ends the text, so D is dropped.
  EXPECT_EQ(split("1\r\nA\nB\rC\x1A"
                  "D\r\n",
                  TextEncoding::Cp866),
            (V{"1", "A\nB", "C"}));
  // The three bytes of the mark are ordinary characters in code page 866 and stay.
  EXPECT_EQ(split("\xEF\xBB\xBF"
                  "1",
                  TextEncoding::Cp866),
            (V{"\xEF\xBB\xBF"
               "1"}));
}

TEST(ModernText, GroupsInTheirOrderAndEmptyWhenTheFileEnds) {
  struct Case {
    std::vector<std::string> file;
    std::vector<size_t> sizes; // clockwise, counter-clockwise, centre
  };
  // A group is a count line and then that many text lines. In the second case the file ends early:
  // the missing line is there but empty, and the groups after it have none. A count may have
  // spaces, a plus or a $ before it, an empty line counts as 0, and lines after the third group
  // are ignored.
  const Case cases[] = {
      {{"2", "A", "B"}, {2, 0, 0}},
      {{"2", "A"}, {2, 0, 0}},
      {{"1", "A", "0", "2", "C", "D"}, {1, 0, 2}},
      {{"  +1", "A", "$2", "B", "C", "", "E"}, {1, 2, 0}},
      {{"", "1", "B", "1", "C"}, {0, 1, 1}},
      {{"0 ", "0", "1", "C", "rest", "ignored"}, {0, 0, 1}},
  };
  for (const Case &c : cases) {
    SealLines lines;
    const TextOutcome r = ReadTextGroups(c.file, TextEncoding::Utf8, "f", lines);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ((std::vector<size_t>{lines[0].size(), lines[1].size(), lines[2].size()}), c.sizes) << c.file[0];
  }
  SealLines lines;
  ASSERT_TRUE(ReadTextGroups({"1", "A", "1", "B"}, TextEncoding::Utf8, "seal.txt", lines).ok);
  EXPECT_EQ(lines[kCounterClockwise][0].where, "seal.txt:4");
  EXPECT_EQ(lines[kCounterClockwise][0].bytes, "B");
}

TEST(CodePage, ConvertsOrNamesTheColumn) {
  const CodePageText ok = Utf8ToCodePage("Ёж №1", false);
  EXPECT_FALSE(ok.problem);
  // The literal is split before the 1, or the escape would run on as \xFC1.
  EXPECT_EQ(ok.bytes, "\xF0\xA6 \xFC"
                      "1");
  const CodePageText missing = Utf8ToCodePage("Ёж é", false);
  ASSERT_TRUE(missing.problem);
  EXPECT_EQ(missing.problem->kind, CodePageProblem::Missing);
  // Columns count characters from 1, not bytes: é starts at the sixth byte but is the fourth
  // character.
  EXPECT_EQ(missing.problem->column, 4);
  EXPECT_EQ(missing.problem->character, U'é');
  const CodePageText mapped = Utf8ToCodePage("Ёж é€", true);
  EXPECT_FALSE(mapped.problem);
  EXPECT_EQ(mapped.bytes, "\xF0\xA6 eEUR");
  ASSERT_EQ(mapped.mapped.size(), 2u);
  // The column is the source's: € is the fifth character there, and its replacement is three
  // letters long.
  EXPECT_EQ(mapped.mapped[1].column, 5);
  EXPECT_EQ(mapped.mapped[1].replacement, "EUR");
  // Nothing to transliterate to: still refused.
  EXPECT_TRUE(Utf8ToCodePage("日", true).problem);
  // The byte 0xFF occurs nowhere in UTF-8, so the third place is named.
  const CodePageText broken = Utf8ToCodePage("ab\xFF", false);
  ASSERT_TRUE(broken.problem);
  EXPECT_EQ(broken.problem->kind, CodePageProblem::NotUtf8);
  EXPECT_EQ(broken.problem->column, 3);
}

// unit starts at -1, a value libpng does not use for a unit, so -1 afterwards means that the PNG
// has no pHYs chunk.
struct DecodedPng {
  png_uint_32 width = 0, height = 0, ppmX = 0, ppmY = 0;
  int bitDepth = 0, colourType = 0, unit = -1;
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
};

DecodedPng ReadPngHeader(const std::vector<uint8_t> &bytes) {
  DecodedPng d;
  // Null handlers select libpng's own, which on an error jump to the setjmp below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Has to come before the first read: libpng reports an error by a longjmp to this point, and the
  // structs are released here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return d;
  }
  struct Reader {
    const std::vector<uint8_t> *bytes;
    size_t at = 0;
  } reader{&bytes};
  // The lambda captures nothing, so it converts to the C function pointer libpng wants; the Reader
  // comes back through png_get_io_ptr.
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
    auto *r = static_cast<Reader *>(png_get_io_ptr(p));
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
  });
  // Reads the chunks before the first IDAT, which is where the palette, its alpha and the print
  // size stand; no pixel is decoded.
  png_read_info(png, info);
  int interlace = 0, compression = 0, filter = 0;
  png_get_IHDR(png, info, &d.width, &d.height, &d.bitDepth, &d.colourType, &interlace, &compression, &filter);
  png_colorp palette = nullptr;
  int n = 0;
  // The array belongs to libpng and goes with the structs, so it is copied. The same holds for the
  // alpha below.
  if (png_get_PLTE(png, info, &palette, &n))
    d.palette.assign(palette, palette + n);
  png_bytep alpha = nullptr;
  int na = 0;
  if (png_get_tRNS(png, info, &alpha, &na, nullptr))
    d.alpha.assign(alpha, alpha + na);
  png_get_pHYs(png, info, &d.ppmX, &d.ppmY, &d.unit);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

TEST(EncodePng, TwoColoursOneBitAndThePrintSize) {
  Canvas canvas;
  ClearCanvas(canvas);
  SetPixel(canvas, 0, 1);
  ImageLook look;
  DecodedPng d = ReadPngHeader(EncodePng(canvas, look));
  EXPECT_EQ(d.width, 768u);
  EXPECT_EQ(d.height, 768u);
  EXPECT_EQ(d.bitDepth, 1);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(d.palette.size(), 2u);
  EXPECT_EQ(d.palette[0].blue, 212);
  // Entry 0 is the ink, opaque, and entry 1 the paper, transparent by default.
  EXPECT_EQ(d.alpha, (std::vector<png_byte>{255, 0}));
  EXPECT_EQ(d.unit, -1); // no pHYs

  look.transparentPaper = false;
  look.paper = Rgb{1, 2, 3};
  look.pixelsPerMetre = PixelsPerMetreForDiameter(ClassicGeometry(false, 0), 40);
  d = ReadPngHeader(EncodePng(canvas, look));
  // With ink and paper both opaque there is no tRNS chunk.
  EXPECT_TRUE(d.alpha.empty());
  EXPECT_EQ(d.palette[1].red, 1);
  EXPECT_EQ(d.palette[1].blue, 3);
  EXPECT_EQ(d.unit, PNG_RESOLUTION_METER);
  // 754.5 / 0.040 m = 18862.5, rounded up.
  EXPECT_EQ(d.ppmX, 18863u); // 754.5 pixels in 40 mm
  EXPECT_EQ(d.ppmY, 18863u);
  // 300 / 0.0254 m = 11811.02.
  EXPECT_EQ(PixelsPerMetreForDpi(300), 11811u);
  EXPECT_EQ(PixelsPerMetreForDiameter(ClassicGeometry(true, 0), 40), 19163u);

  // An ink or a paper not opaque: their opacities in the palette's alpha.
  look.inkAlpha = 128;
  EXPECT_EQ(ReadPngHeader(EncodePng(canvas, look)).alpha, (std::vector<png_byte>{128, 255}));
  look.paperAlpha = 64;
  EXPECT_EQ(ReadPngHeader(EncodePng(canvas, look)).alpha, (std::vector<png_byte>{128, 64}));
  // transparentPaper goes before paperAlpha: the 64 gives way to 0.
  look.transparentPaper = true;
  EXPECT_EQ(ReadPngHeader(EncodePng(canvas, look)).alpha, (std::vector<png_byte>{128, 0}));
}

TEST(EncodeBmp, ClassicBytesUnlessTheLookChanges) {
  Canvas canvas;
  ClearCanvas(canvas);
  SetPixel(canvas, 100, 200);
  const std::vector<uint8_t> classic = EncodeOutputBmp(canvas);
  EXPECT_EQ(EncodeBmp(canvas, ImageLook{}), classic);
  ImageLook look;
  look.ink = Rgb{10, 20, 30};
  look.transparentPaper = false;
  look.paper = kWhite;
  look.pixelsPerMetre = 11811;
  const std::vector<uint8_t> bmp = EncodeBmp(canvas, look);
  // Equal sizes are asserted first, as the comparisons below use fixed offsets in both files.
  ASSERT_EQ(bmp.size(), classic.size());
  // The palette follows 14 + 40 header bytes, and its entries are stored blue, green, red, 0.
  EXPECT_EQ((std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 62)),
            (std::vector<uint8_t>{30, 20, 10, 0, 255, 255, 255, 0}));
  // Pixels per metre across and down, low byte first: 11811 is 0x2E23.
  EXPECT_EQ((std::vector<uint8_t>(bmp.begin() + 38, bmp.begin() + 46)),
            (std::vector<uint8_t>{0x23, 0x2E, 0, 0, 0x23, 0x2E, 0, 0}));
  // Pixels start at 54 + 256 * 4 = 1078. A look changes the header and palette, not the pixel
  // indices.
  EXPECT_TRUE(std::equal(bmp.begin() + 1078, bmp.end(), classic.begin() + 1078));
  // A BMP has no transparency: an ink not opaque is laid over the paper.
  look.inkAlpha = 128;
  const std::vector<uint8_t> faint = EncodeBmp(canvas, look);
  // Blue, for one: (30 * 128 + 255 * 127) / 255 = 142.
  EXPECT_EQ((std::vector<uint8_t>(faint.begin() + 54, faint.begin() + 62)),
            (std::vector<uint8_t>{142, 137, 132, 0, 255, 255, 255, 0}));
  EXPECT_EQ(InkOverPaper(Rgb{0, 0, 255}, 0, Rgb{1, 2, 3}), (Rgb{1, 2, 3}));
  EXPECT_EQ(InkOverPaper(Rgb{0, 0, 255}, 255, Rgb{1, 2, 3}), (Rgb{0, 0, 255}));
}

TEST(PngPicture, InkIsOpaqueAndDarkerThanTheThresholdOrNotDarkerInverted) {
  // One row of four grey-and-alpha pixels.
  const uint8_t pixels[] = {0, 255, 127, 255, 128, 255, 0, 127};
  png_image image;
  // libpng's simplified interface wants the struct zeroed and the version set before use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 1;
  image.format = PNG_FORMAT_GA;
  std::vector<uint8_t> png(4096);
  // size goes in as the buffer's capacity and comes back as the bytes written, to which png is
  // then cut.
  png_alloc_size_t size = png.size();
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, nullptr));
  png.resize(size);
  ASSERT_TRUE(LooksLikePng(png));
  PngPicture picture = PngToPictureBmp(png);
  ASSERT_TRUE(picture.ok) << picture.error;
  // 62 is 54 header bytes and two palette entries of 4; then comes one byte a pixel, where 0 is
  // ink and 1 paper.
  ASSERT_EQ(picture.bmp.size(), 62u + 4u);
  EXPECT_EQ((std::vector<uint8_t>(picture.bmp.begin() + 62, picture.bmp.end())),
            (std::vector<uint8_t>{0, 0, 1, 1}));
  // Grey 127 is not darker than 127, so the second pixel turns from ink to paper.
  picture = PngToPictureBmp(png, 127);
  EXPECT_EQ((std::vector<uint8_t>(picture.bmp.begin() + 62, picture.bmp.end())),
            (std::vector<uint8_t>{0, 1, 1, 1}));
  // Inverted, the opaque pixels at least as light as the threshold are ink;
  // a pixel less than half opaque stays paper.
  picture = PngToPictureBmp(png, 127, true);
  EXPECT_EQ((std::vector<uint8_t>(picture.bmp.begin() + 62, picture.bmp.end())),
            (std::vector<uint8_t>{1, 0, 0, 1}));
  // 40 bytes hold the signature (8) and IHDR (25) and break off inside the next chunk.
  const std::vector<uint8_t> broken(png.begin(), png.begin() + 40);
  EXPECT_FALSE(PngToPictureBmp(broken).ok);
}

} // namespace
