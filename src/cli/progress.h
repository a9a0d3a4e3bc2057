// The progress line of the modern form: one line of standard error
// ("zolvo: " and a text), rewritten in place and wiped when the work is
// done. A single seal shows its stages and percentages on it, a batch its
// bar and its count of seals.
#pragma once

#include <cstddef>
#include <string>

namespace zolvo {

class ProgressPrinter {
public:
  // Nothing is written unless shown (standard error is a terminal and the
  // run is not quiet).
  ProgressPrinter(int fd, bool shown) : fd_(fd), shown_(shown) {}
  ~ProgressPrinter() { Clear(); }
  ProgressPrinter(const ProgressPrinter &) = delete;
  ProgressPrinter &operator=(const ProgressPrinter &) = delete;

  bool shown() const { return shown_; }
  // The line as "zolvo: " and text, padded over a longer line before it;
  // the same text again writes nothing.
  void Show(const std::string &text);
  // Wipes the line (before a message goes out, and at the end).
  void Clear();

private:
  int fd_;
  bool shown_;
  std::string last_; // as written, "" when the line is clear
  size_t width_ = 0;
};

} // namespace zolvo
