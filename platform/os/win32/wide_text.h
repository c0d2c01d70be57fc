// UTF-16 text of the Windows W functions to and from the program's cp932 and UTF-8; what cp932
// cannot hold becomes "?" as everywhere else. Plain types only: either side of the seam may use it.
#pragma once

#include <string>
#include <string_view>

namespace quindo::win32 {

std::wstring Utf8ToUtf16(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::wstring_view wide);
// Through the program's one cp932 walk: an invalid sequence gives "?".
std::wstring Cp932ToUtf16(std::string_view cp932);
std::string Utf16ToCp932(std::wstring_view wide);

}  // namespace quindo::win32
