// Small pixel windows as terminal cell text: braille dots, half blocks in
// their colours, only the cells that changed, the note of a terminal too
// small and the hint row; braille cells of an overview centred.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_render.h"

namespace zolvo {
namespace {

constexpr uint8_t kInk = 1, kPaper = 15;
const std::string kClear = "\x1b[0m\x1b[2J", kBlueOnWhite = "\x1b[38;5;19;48;5;231m", kReset = "\x1b[0m";

struct Window {
  int width, height;
  std::vector<uint8_t> pixels;
  Window(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), kPaper) {}
  void Ink(int x, int y, uint8_t colour = kInk) { pixels[static_cast<size_t>(y * width + x)] = colour; }
  PixelWindow View() const { return {pixels.data(), width, height, width}; }
  // The size is taken as columns, rows but passed on as {rows, columns}. A hint that is not empty
  // reserves one row. shown carries what the terminal holds from call to call, so successive
  // frames must pass the same one.
  std::string Render(ShownCells &shown, int columns, int rows, bool changed = true,
                     const OutputCharset *charset = nullptr, std::string_view hint = {}) const {
    return RenderCells(View(), LayOutCells(width, height, {rows, columns}, hint.empty() ? 0 : 1), changed,
                       shown, hint, charset);
  }
};

TEST(RenderCells, BrailleDotsFollowThePixels) {
  Window w(4, 4);
  w.Ink(0, 0);
  w.Ink(1, 3);
  w.Ink(2, 1);
  w.Ink(3, 2, 0); // any colour but white is ink
  ShownCells shown;
  // A braille character is U+2800 plus one bit per dot, two dots wide and four tall. (0, 0) gives
  // 0x01 and (1, 3) 0x80, together U+2881; in the second cell (2, 1) gives 0x02 and (3, 2) 0x20,
  // together U+2822.
  EXPECT_EQ(w.Render(shown, 2, 1), kClear + kBlueOnWhite + "\x1b[1;1H" + "\u2881\u2822" + kReset);
}

TEST(RenderCells, OnlyChangedCellsAreSentAgain) {
  Window w(6, 4);
  ShownCells shown;
  EXPECT_EQ(w.Render(shown, 3, 1), kClear + kBlueOnWhite + "\x1b[1;1H" + "\u2800\u2800\u2800" + kReset);
  EXPECT_EQ(w.Render(shown, 3, 1, false), "") << "unchanged";
  EXPECT_EQ(w.Render(shown, 3, 1), kBlueOnWhite + kReset) << "marked as changed, no cell differs";
  // Column 5 is the right half of the third cell, so the cursor goes to column 3 and the top right
  // dot gives U+2808.
  w.Ink(5, 0);
  EXPECT_EQ(w.Render(shown, 3, 1), kBlueOnWhite + "\x1b[1;3H" + "\u2808" + kReset);
  // Two changed cells side by side share one cursor move.
  w.Ink(0, 0);
  w.Ink(2, 0);
  EXPECT_EQ(w.Render(shown, 3, 1), kBlueOnWhite + "\x1b[1;1H" + "\u2801\u2801" + kReset);
}

TEST(RenderCells, HalfBlocksWhereEveryPixelFits) {
  Window w(2, 4);
  w.Ink(0, 0);
  w.Ink(0, 3);
  w.Ink(1, 2);
  ShownCells shown;
  const std::string blueOnWhite = "\x1b[38;5;19;48;5;231m", whiteOnWhite = "\x1b[38;5;231;48;5;231m",
                    whiteOnBlue = "\x1b[38;5;231;48;5;19m";
  // The block shows the upper pixel in the foreground and the lower one in the background, so
  // colours are set cell by cell: the bottom left has paper above ink, hence white on blue.
  EXPECT_EQ(w.Render(shown, 2, 2), kClear + kReset + "\x1b[1;1H" + blueOnWhite + "▀" + whiteOnWhite + "▀" +
                                       "\x1b[2;1H" + whiteOnBlue + "▀" + blueOnWhite + "▀" + kReset);
  // The same ink in one braille cell is 0x01 + 0x40 + 0x20 = 0x61. shown still holds the half
  // block frame, so the new layout starts with a clear.
  EXPECT_EQ(w.Render(shown, 1, 2), kClear + kBlueOnWhite + "\x1b[1;1H" + "\u2861" + kReset)
      << "too narrow for half blocks: braille, everything again";
}

TEST(RenderCells, ATerminalTooSmallShowsWhatFitsAndSaysSo) {
  Window w(8, 8);
  OutputCharset utf8;
  OpenOutputCharset(utf8, "UTF-8");
  ShownCells shown;
  // 8 x 8 pixels need 4 x 2 braille cells. The note takes the last row, here the only one, so no
  // picture cells are sent.
  EXPECT_EQ(w.Render(shown, 50, 1, true, &utf8), kClear + kBlueOnWhite + kReset + "\x1b[1;1H" +
                                                     " Видна часть: нужно окно 4x2, сейчас 50x1." + "\x1b[K" +
                                                     kReset);
  // The cut counts characters, not bytes: a space and two Cyrillic letters fill three columns but
  // are five bytes in UTF-8.
  EXPECT_EQ(w.Render(shown, 3, 2, true, &utf8), kClear + kBlueOnWhite + "\x1b[1;1H" + "\u2800\u2800\u2800" +
                                                    kReset + "\x1b[2;1H" + " Ви" + "\x1b[K" + kReset)
      << "4 x 2 cells needed, 3 x 2 there: the note cut to the width";
}

TEST(RenderCells, AHintKeepsTheLastRow) {
  Window w(8, 8);
  OutputCharset utf8;
  OpenOutputCharset(utf8, "UTF-8");
  const std::string empty4 = "\u2800\u2800\u2800\u2800";
  ShownCells shown;
  EXPECT_EQ(w.Render(shown, 4, 3, true, &utf8, "Esc"), kClear + kBlueOnWhite + "\x1b[1;1H" + empty4 +
                                                           "\x1b[2;1H" + empty4 + kReset + "\x1b[3;1H" +
                                                           " Esc" + "\x1b[K" + kReset);
  // A fresh ShownCells knows of nothing on the screen, so the clear and the picture cells are
  // expected again.
  ShownCells again;
  EXPECT_EQ(w.Render(again, 4, 2, true, &utf8, "Esc"),
            kClear + kBlueOnWhite + "\x1b[1;1H" + empty4 + kReset + "\x1b[2;1H" + " Вид" + "\x1b[K" + kReset)
      << "too small with the hint row: the note comes first";
}

TEST(RenderBrailleCells, CentredAboveTheHint) {
  OutputCharset utf8;
  OpenOutputCharset(utf8, "UTF-8");
  const uint8_t cells[] = {0x01, 0xFF, 0x00, 0x80};
  // (6 - 2) / 2 = 2 columns stay free on the left, so the cells start at column 3. The bytes go
  // row by row, each added to U+2800.
  EXPECT_EQ(RenderBrailleCells(cells, 2, 2, {3, 6}, "Esc", &utf8),
            kClear + kBlueOnWhite + "\x1b[1;3H" + "\u2801\u28FF" + "\x1b[2;3H" + "\u2800\u2880" + kReset +
                "\x1b[3;1H" + " Esc" + "\x1b[K");
  EXPECT_EQ(RenderBrailleCells(cells, 2, 2, {2, 1}, "", &utf8),
            kClear + kBlueOnWhite + "\x1b[1;1H" + "\u2801" + kReset)
      << "cut to the terminal, no hint row";
}

TEST(LayOutCells, TheGraphicsScreenOnCommonTerminals) {
  struct Case {
    int columns, rows;
    bool half, small;
    int showColumns, showRows;
  };
  // 320 x 200 pixels need 320 x 100 cells as half blocks or 160 x 50 as braille. 319 columns are
  // one short for half blocks; 80 x 24 is too small for both and gives a row to the note, leaving
  // 23. A larger terminal still shows 320 x 100.
  const Case cases[] = {{80, 24, false, true, 80, 23},
                        {160, 50, false, false, 160, 50},
                        {319, 200, false, false, 160, 50},
                        {320, 100, true, false, 320, 100},
                        {400, 120, true, false, 320, 100}};
  for (const Case &c : cases) {
    const CellLayout l = LayOutCells(320, 200, {c.rows, c.columns});
    EXPECT_EQ(l.halfBlocks, c.half) << c.columns << "x" << c.rows;
    EXPECT_EQ(l.small, c.small) << c.columns << "x" << c.rows;
    EXPECT_EQ(l.showColumns, c.showColumns) << c.columns << "x" << c.rows;
    EXPECT_EQ(l.showRows, c.showRows) << c.columns << "x" << c.rows;
  }
}

} // namespace
} // namespace zolvo
