// Colours as the options, the batch records and the page take them: the
// CSS named colours (the same as a browser's), #RGB, #RGBA, #RRGGBB,
// #RRGGBBAA, and none for no colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "engine/colour.h"
#include "support.h"

namespace zolvo {
namespace {

TEST(Colour, EveryFormOfAColourAndNothingElse) {
  struct Case {
    const char *text;
    std::optional<Rgba> colour;
  };
  // A short form doubles each digit, so #F08 is FF 00 88 and the last digit of #f008 an alpha of
  // 0x88. none is a valid colour with alpha 0, while text that is no colour gives nullopt. Blanks
  // around a name are not trimmed.
  const Case cases[] = {
      {"red", Rgba{255, 0, 0, 255}},
      {"RebeccaPurple", Rgba{0x66, 0x33, 0x99, 255}},
      {"GREY", Rgba{128, 128, 128, 255}},
      {"none", Rgba{0, 0, 0, 0}},
      {"Transparent", Rgba{0, 0, 0, 0}},
      {"#f00", Rgba{255, 0, 0, 255}},
      {"#F08", Rgba{255, 0, 0x88, 255}},
      {"#f008", Rgba{255, 0, 0, 0x88}},
      {"#0404D4", Rgba{4, 4, 212, 255}},
      {"#0000ff80", Rgba{0, 0, 255, 128}},
      {"#00000000", Rgba{0, 0, 0, 0}},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#ff", std::nullopt},
      {"#fffff", std::nullopt},
      {"#fffffff", std::nullopt},
      {"#fffffffff", std::nullopt},
      {"#ggg", std::nullopt},
      {"#12345g", std::nullopt},
      {"0404D4", Rgba{4, 4, 212, 255}}, // six or eight digits may stand without their "#"
      {"0000ff80", Rgba{0, 0, 255, 128}},
      {"f00", std::nullopt},
      {"0404D", std::nullopt},
      {" red", std::nullopt},
      {"red ", std::nullopt},
      {"reds", std::nullopt},
      {"rgb(1,2,3)", std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseColour(c.text), c.colour) << "'" << c.text << "'";
  // An alpha of 255 is left out of the text, while 128 is written as a fourth pair, 80.
  EXPECT_EQ(ColourText(Rgba{4, 4, 212, 255}), "#0404D4");
  EXPECT_EQ(ColourText(Rgba{0, 0, 255, 128}), "#0000FF80");
  // The table is sorted by name, every name lower case, each once.
  const std::span<const NamedColour> named = CssNamedColours();
  ASSERT_EQ(named.size(), 148u);
  for (size_t i = 1; i < named.size(); ++i)
    EXPECT_LT(named[i - 1].name, named[i].name);
}

// Each named colour is the one Chromium's CSS parser gives for the name.
TEST(Colour, TheNamedColoursAreTheBrowsersOwn) {
  if (test::Shell("command -v chromium >/dev/null").code != 0)
    GTEST_SKIP() << "chromium is not installed";
  test::TempDir dir;
  std::string names;
  for (const NamedColour &c : CssNamedColours())
    names += std::string(names.empty() ? "" : ",") + "'" + std::string(c.name) + "'";
  // The colour is emptied before each name, so a name the browser refuses falls back to the
  // inherited colour instead of keeping the one before. The array is worked out while d is still
  // in the page, as computed styles need; only then does innerText replace the body.
  dir.Write("colours.html",
            "<html><body><script>const d = document.createElement('div'); document.body.appendChild(d);"
            "document.body.innerText = [" +
                names +
                "].map(n => { d.style.color = ''; d.style.color = n; return n + ' ' + "
                "getComputedStyle(d).color; }).join(' ');</script></body></html>");
  // A profile inside the temporary directory keeps the run apart from the user's own browser
  // profile.
  const std::string flags = "--headless --disable-gpu --no-first-run --disable-background-networking "
                            "--disable-component-update --disable-sync --no-sandbox "
                            "--user-data-dir=" +
                            test::Quote((dir.path / "profile").string());
  // timeout ends a hung browser with a code other than 0, which the check below turns into a
  // failure.
  const test::ShellResult r =
      test::Shell("timeout 120 chromium " + flags + " --dump-dom " +
                  test::Quote("file://" + (dir.path / "colours.html").string()) + " 2>/dev/null");
  ASSERT_EQ(r.code, 0) << r.out;
  // The dump also holds the script, but the names there stand in quotes with no rgb( after them,
  // so only the results match.
  const std::regex one(R"((\w+) rgb\((\d+), (\d+), (\d+)\))");
  size_t seen = 0;
  for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), one); m != std::sregex_iterator(); ++m) {
    const std::optional<Rgba> ours = ParseColour((*m)[1].str());
    // ASSERT rather than EXPECT, since ours is dereferenced next.
    ASSERT_TRUE(ours) << (*m)[1];
    EXPECT_EQ((Rgba{static_cast<uint8_t>(std::stoi((*m)[2])), static_cast<uint8_t>(std::stoi((*m)[3])),
                    static_cast<uint8_t>(std::stoi((*m)[4])), 255}),
              *ours)
        << (*m)[1];
    ++seen;
  }
  // The loop checks just the names it finds, so without this count a page with few results, or
  // none, would pass.
  EXPECT_EQ(seen, CssNamedColours().size()) << r.out;
}

} // namespace
} // namespace zolvo
