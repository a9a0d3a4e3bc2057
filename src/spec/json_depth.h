// How deep a JSON text nests, told before it is parsed: a value nested a
// hundred thousand levels deep is parsed, copied and freed by recursion,
// which would overflow the stack.
#pragma once

#include <string_view>

namespace zolvo {

// The deepest nesting a seal spec or a batch record may have; a spec
// nests 4 levels deep, a designed seal's a few more.
inline constexpr int kMaxJsonDepth = 64;

// Whether the JSON text opens more than limit arrays and objects inside one
// another (brackets inside strings do not count). Text that is not JSON is
// judged all the same, as far as it goes.
bool JsonNestsDeeperThan(std::string_view text, int limit = kMaxJsonDepth);

} // namespace zolvo
