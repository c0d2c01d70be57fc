// UTF-16 to and from UTF-8 with the system's CP_UTF8 tables; cp932 through the portable walk of
// platform/text_encoding.cpp. May include <windows.h> and plain-type headers only.
#include "platform/os/win32/wide_text.h"

#include <windows.h>

#include <climits>

#include "platform/text_encoding.h"

namespace quindo::win32 {

std::wstring Utf8ToUtf16(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), count);
  return wide;
}

std::string Utf16ToUtf8(std::wstring_view wide) {
  if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX / 4)) return {};
  const int length = static_cast<int>(wide.size());
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string utf8(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), count, nullptr, nullptr);
  return utf8;
}

// Through UTF-8, so that a caption reads the same on every display language whatever the
// system code page is, with the same "?" rules as on Linux.
std::wstring Cp932ToUtf16(std::string_view cp932) { return Utf8ToUtf16(Cp932ToUtf8(cp932)); }

std::string Utf16ToCp932(std::wstring_view wide) { return Utf8ToCp932(Utf16ToUtf8(wide)); }

}  // namespace quindo::win32
