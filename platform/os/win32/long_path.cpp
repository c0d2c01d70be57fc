// The long-path form of a file name: GetFullPathNameW (which resolves `.`, `..`, `/` and the
// current folder, as a prefixed name no longer is), then the prefix. <windows.h> and plain types.
#include "platform/os/win32/long_path.h"

#include <windows.h>

#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
namespace {

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::wstring WithLongPathPrefix(std::wstring_view fullPath) {
  if (StartsWith(fullPath, L"\\\\?\\") || StartsWith(fullPath, L"\\\\.\\")) {
    return std::wstring(fullPath);
  }
  if (StartsWith(fullPath, L"\\\\")) return L"\\\\?\\UNC\\" + std::wstring(fullPath.substr(2));
  if (fullPath.size() >= 3 && fullPath[1] == L':' && fullPath[2] == L'\\') {
    return L"\\\\?\\" + std::wstring(fullPath);
  }
  return std::wstring(fullPath);
}

std::wstring LongPathOf(std::string_view name) {
  const std::wstring wide = Utf8ToUtf16(name);
  if (wide.empty()) return {};
  if (StartsWith(wide, L"\\\\?\\")) return wide;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return {};
    // Too small, the buffer gets the length the path needs with its terminator.
    if (length < full.size()) {
      full.resize(length);
      return WithLongPathPrefix(full);
    }
    full.resize(length);
  }
}

}  // namespace quindo::win32
