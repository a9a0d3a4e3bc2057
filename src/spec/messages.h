// The modern front-end's messages: English in the source, translated
// through gettext by the locale (po/ru.po).
#pragma once

#include <libintl.h>
#include <string>

namespace zolvo {

inline constexpr const char *kTextDomain = "zolvo";

// The translation of an English message.
__attribute__((format_arg(1))) inline const char *Tr(const char *english) {
  return dgettext(kTextDomain, english);
}
// The translation of a message about n things, in the form for n (one and
// more in English; the Russian catalogue has three forms).
__attribute__((format_arg(1), format_arg(2))) inline const char *TrN(const char *one, const char *more,
                                                                     unsigned long n) {
  return dngettext(kTextDomain, one, more, n);
}
// Marks a message for translation where it is defined; Tr() at use.
#define N_(text) text

// printf into a string.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace zolvo
