// The size of a terminal in character cells, asked of the terminal itself.
#pragma once

namespace zolvo {

struct TerminalCells {
  int rows = 25;
  int columns = 80;
};

// The window size of the terminal on fd; 80 x 25 when fd is no terminal or
// does not say.
TerminalCells TerminalSize(int fd);

} // namespace zolvo
