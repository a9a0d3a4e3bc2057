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
// Marks a message for translation where it is defined; Tr() at use.
#define N_(text) text

// printf into a string.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace zolvo
