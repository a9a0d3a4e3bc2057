#include "cli/progress.h"

#include <algorithm>

#include "platform/fd_write.h"

namespace zolvo {

void ProgressPrinter::Show(const std::string &text) {
  if (!shown_)
    return;
  std::string line = "\rzolvo: " + text;
  width_ = std::max(width_, line.size());
  line.resize(width_, ' ');
  if (line == last_)
    return;
  last_ = line;
  WriteAll(fd_, line.data(), line.size());
}

void ProgressPrinter::Clear() {
  if (!shown_ || last_.empty())
    return;
  const std::string blank = "\r" + std::string(width_ - 1, ' ') + "\r";
  WriteAll(fd_, blank.data(), blank.size());
  last_.clear();
}

} // namespace zolvo
