// Names and texts as messages show them: what a file name, an option's
// value, a line of text or a field name holds may not reach a terminal raw.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zolvo {

// The most characters of a name or text a message shows; the rest is cut
// and "…" stands for it.
inline constexpr std::size_t kQuoteLimit = 60;

// A file name is shown whole up to the longest path the system takes, so
// that a long but real path can still be found from the message.
inline constexpr std::size_t kFileNameQuoteLimit = 4096;

// The text as a message may show it: control characters escaped as C
// writes them (\t, \n, \r, \a, \b, \f, \v, \e as \x1b, others as \xHH),
// also DEL, the C1 controls U+0080..U+009F and the marks that turn the
// writing direction (U+202A..U+202E, U+2066..U+2069, as \u202e), and bytes that are not
// UTF-8 as \xHH; at most limit characters of the text, then "…". Anything
// else, including a backslash, stands as it is. limit 0: no cut.
std::string QuoteForMessage(std::string_view text, std::size_t limit = kQuoteLimit);

// A file name as a message shows it: QuoteForMessage with kFileNameQuoteLimit.
inline std::string QuoteFileName(std::string_view name) { return QuoteForMessage(name, kFileNameQuoteLimit); }

// A whole message as it may reach a terminal in any character set: only the
// C0 controls and DEL escaped (as QuoteForMessage writes them), every other
// byte as it is. The last guard for a line the program writes, should a
// name reach it unquoted.
std::string EscapeControls(std::string_view message);

} // namespace zolvo
