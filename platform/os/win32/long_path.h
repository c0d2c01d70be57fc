// Names of files as the W functions take them beyond 260 characters on Windows 7 to 11 (no
// manifest switch needed): the full path with \\?\, or \\?\UNC\ for a share. Plain types only.
#pragma once

#include <string>
#include <string_view>

namespace quindo::win32 {

// The prefixed form of a full path as GetFullPathNameW gives it: `C:\a` as `\\?\C:\a`,
// `\\server\share\a` as `\\?\UNC\server\share\a`; one already in the \\?\ or the device (\\.\)
// namespace, or of any other form, as it is.
std::wstring WithLongPathPrefix(std::wstring_view fullPath);

// The prefixed full path of a name as the user gave it (UTF-8, relative or full; `/` or `\`);
// empty when the system cannot make a full path of it.
std::wstring LongPathOf(std::string_view name);

}  // namespace quindo::win32
