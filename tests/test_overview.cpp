// The whole seal scaled into braille cells.
#include <gtest/gtest.h>

#include "finishing/overview.h"

namespace zolvo {
namespace {

TEST(Overview, TheLargestRoundPictureThatFits) {
  const struct {
    int columns, rows;
    int dots, cellColumns, cellRows;
  } cases[] = {
      {80, 24, 96, 48, 24},      // the rows decide
      {100, 29, 116, 58, 29},    //
      {60, 100, 120, 60, 30},    // the columns decide
      {500, 300, 768, 384, 192}, // never more than a dot a pixel
      {0, 10, 0, 0, 0},
  };
  const Canvas blank;
  for (const auto &c : cases) {
    const OverviewPicture o = OverviewOfCanvas(blank, c.columns, c.rows);
    EXPECT_EQ(o.dots, c.dots) << c.columns << "x" << c.rows;
    EXPECT_EQ(o.columns, c.cellColumns) << c.columns << "x" << c.rows;
    EXPECT_EQ(o.rows, c.cellRows) << c.columns << "x" << c.rows;
    EXPECT_EQ(o.cells, std::vector<uint8_t>(static_cast<size_t>(o.columns * o.rows), 0));
  }
}

TEST(Overview, EachDotIsInkWhenAnyPixelItCoversIs) {
  // 96 dots: each covers 8 x 8 canvas pixels, a cell 16 x 32.
  const struct {
    int x, y;
    int cell;     // index in the 48 x 24 cells
    uint8_t bits; // braille dot bits
  } cases[] = {
      {0, 1, 0, 0x01},               // top left dot
      {7, 8, 0, 0x01},               // still inside it
      {8, 1, 0, 0x08},               // the dot to its right
      {0, 25, 0, 0x40},              // the lowest dot of the first cell
      {767, 768, 24 * 48 - 1, 0x80}, // bottom right
      {383, 384, 11 * 48 + 23, 0x80},
  };
  for (const auto &c : cases) {
    Canvas canvas;
    SetPixel(canvas, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
    const OverviewPicture o = OverviewOfCanvas(canvas, 80, 24);
    std::vector<uint8_t> expected(o.cells.size(), 0);
    expected[static_cast<size_t>(c.cell)] = c.bits;
    EXPECT_EQ(o.cells, expected) << c.x << "," << c.y;
  }
  Canvas full;
  full.upper.fill(0xFF);
  full.lower.fill(0xFF);
  const OverviewPicture o = OverviewOfCanvas(full, 80, 24);
  EXPECT_EQ(o.cells, std::vector<uint8_t>(o.cells.size(), 0xFF));
}

} // namespace
} // namespace zolvo
