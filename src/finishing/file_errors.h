// Why a file operation failed, in words for the user.
#pragma once

#include <string>

namespace zolvo {

enum class FileAccess { Read, Write };

// A short Russian reason for errno error (code page 866), never a bare
// number: "нет места на диске", "это каталог", ...
std::string FileErrorText(int error, FileAccess access = FileAccess::Write);

} // namespace zolvo
