/*
 * Takes the kernel's window size only when both counts are positive, otherwise keeping both
 * defaults.
 */
#include "platform/terminal_size.h"

#include <sys/ioctl.h>

namespace zolvo {

TerminalCells TerminalSize(int fd) {
  TerminalCells cells;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    cells.rows = ws.ws_row;
    cells.columns = ws.ws_col;
  }
  return cells;
}

} // namespace zolvo
