// Real numbers as text for image files: fixed decimals, a point whatever the
// user's locale is.
#pragma once

#include <string>

namespace zolvo {

// v rounded to `decimals` places ("12.346"), as printf's "%.*f" in the C
// locale writes it.
std::string FixedDecimal(double v, int decimals);

} // namespace zolvo
